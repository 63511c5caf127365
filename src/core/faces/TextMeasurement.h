// Text extents in points in the font selected into a context, for the address wrapping.
#pragma once

#include <windows.h>

#include <string>

namespace idmod {

// Pixel extent times 72 over the context's dots per inch, truncated.
SIZE MeasureTextPoints(HDC dc, const std::u16string& text);

}  // namespace idmod
