// Environment variables in the values of Idmod.ini, so that one file serves every user of a PC:
// %NAME% everywhere, and on Linux also $NAME, ${NAME} and a leading ~ for $HOME.
#pragma once

#include <string>

namespace idmod {

struct ExpandedValue {
  bool complete = true;  // false: a variable is not set, and `value` must not be used
  std::wstring value;
  std::wstring missing;  // the first variable that is not set
};

// A variable that is not set (or set to nothing) leaves the value incomplete: a folder named
// "%LOCALAPPDATA%" or "/hotel" in its place would be the wrong folder. "%%", a lone "%" and a "$"
// before anything but a name stay as written.
ExpandedValue ExpandEnvironmentVariables(const std::wstring& value);

}  // namespace idmod
