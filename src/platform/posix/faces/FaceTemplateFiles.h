// The face templates' bitmap files, built into the library, so that it draws the faces with no
// template files beside it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace idmod {

struct FaceTemplateFile {
  const unsigned char* bytes;  // null for an id that names no template
  size_t length;
};

FaceTemplateFile FindFaceTemplateFile(int templateId);
// The JPEG bytes of a face's template for print, by its id (the face template's plus 100).
FaceTemplateFile FindPrintTemplateFile(int printTemplateId);

}  // namespace idmod
