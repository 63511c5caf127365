#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "carddata/CardRecord.h"
#include "faces/ForeignNewFaceRenderer.h"
#include "faces/ForeignOldFaceRenderer.h"
#include "faces/PermitFaceRenderer.h"
#include "faces/ResidentFaceRenderer.h"

namespace idmod {

// The face renderers of the four card kinds, drawing on the templates among
// the library's resources and saving into the output folder.
struct PipelineBuffers;

// The face renderers of the four card kinds and the pipeline's work buffers,
// taken at the first mode-1 read and kept until the library is unloaded.
struct FaceRenderers {
  FaceRenderers(HMODULE resources, const std::wstring& folder);
  ~FaceRenderers();
  FaceRenderers(const FaceRenderers&) = delete;
  FaceRenderers& operator=(const FaceRenderers&) = delete;

  std::unique_ptr<PipelineBuffers> buffers;
  ResidentFaceRenderer resident;
  PermitFaceRenderer permit;
  ForeignOldFaceRenderer foreignOld;
  ForeignNewFaceRenderer foreignNew;
};

// After a mode-1 read: fills the card kind's face renderer from the record,
// saves both faces as bitmap files, converts each to "front.jpg" and
// "back.jpg" in `folder`, and stores their Base64 texts in Base64Front and
// Base64Back. Always 0; nothing is reported.
int RunCardImagePipeline(FaceRenderers& renderers, const std::wstring& folder, CardRecord& record,
                         int kind);

}  // namespace idmod
