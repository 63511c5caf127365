// The user's temporary folder of this test process points into the build's
// scratch area, so that the library's temp work folder ("vuzevadiriv") can
// be inspected and never touches the real one.
#pragma once

#include <string>

namespace idmod::test {

// A file in the library's temp work folder.
std::wstring TempWorkFile(const std::wstring& name);

}  // namespace idmod::test
