// Saving a face: drawn, encoded into the caller's buffer and written as a bitmap file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace idmod {

// Returns 1 when the face was drawn and encoded, 0 otherwise. The file at `path` is replaced by
// the first `size` bytes of the buffer as the encoding leaves them, whether or not the face came
// out.
int SaveFaceImage(const std::function<HBITMAP()>& drawFace, uint8_t* buffer, int32_t& size,
                  const std::wstring& path);

}  // namespace idmod
