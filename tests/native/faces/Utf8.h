// UTF-8 views of the faces' UTF-16 texts, so that failing expectations print readable Chinese.
#pragma once

#include <string>

#include "core/text/Utf8.h"

namespace idmod {

inline std::string Utf8(const std::u16string& text) { return Utf16ToUtf8(text); }

}  // namespace idmod
