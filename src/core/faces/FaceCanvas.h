// The drawing frame shared by every face: the template loaded from the resources as the canvas,
// the text groups in their fonts, the photo on top.
#pragma once

#include <windows.h>

#include <string>

#include "core/kinds/FaceLayout.h"

namespace idmod {

// A new bitmap holding the drawn face, owned by the caller, or nullptr when the template, the
// memory context or the template's size is missing. `photo` may be nullptr.
HBITMAP DrawFace(HMODULE resourceModule, const FaceLayout& layout, const std::u16string* items,
                 size_t itemCount, HBITMAP photo);

}  // namespace idmod
