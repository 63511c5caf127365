// GDI+'s JPEG encoder, found among the installed image encoders by its MIME type. GDI+ must be
// running.
#pragma once

#include <windows.h>

namespace idmod {

bool LookUpJpegEncoder(CLSID& clsid);

}  // namespace idmod
