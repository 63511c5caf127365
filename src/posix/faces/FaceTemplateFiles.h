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

}  // namespace idmod
