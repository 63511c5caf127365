#include "core/faces/TextMeasurement.h"

#include "core/faces/WideText.h"

namespace idmod {

SIZE MeasureTextPoints(HDC dc, const std::u16string& text) {
  SIZE pixels{0, 0};
  GetTextExtentPoint32W(dc, WideText(text), static_cast<int>(text.size()), &pixels);
  const int dpiX = GetDeviceCaps(dc, LOGPIXELSX);
  const int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  SIZE points{0, 0};
  if (dpiX > 0) points.cx = pixels.cx * 72 / dpiX;
  if (dpiY > 0) points.cy = pixels.cy * 72 / dpiY;
  return points;
}

}  // namespace idmod
