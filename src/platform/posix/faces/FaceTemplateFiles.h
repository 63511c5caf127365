// The face templates and the templates for print, built into the library, so that it draws the
// faces with no template files beside it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace idmod {

// A face template as the pixels of the canvas it is drawn on: 4 bytes a pixel (blue, green, red,
// 255), top row first, rows `width` * 4 bytes apart.
struct FaceTemplatePixels {
  const unsigned char* rows;  // null for an id that names no template
  int width;
  int height;
};

FaceTemplatePixels FindFaceTemplatePixels(int templateId);

struct FaceTemplateFile {
  const unsigned char* bytes;  // null for an id that names no template
  size_t length;
};

// The JPEG bytes of a face's template for print, by its id (the face template's plus 100).
FaceTemplateFile FindPrintTemplateFile(int printTemplateId);

}  // namespace idmod
