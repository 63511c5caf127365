#pragma once

#include <memory>
#include <string>

#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"

namespace idmod {

// The pipeline's work buffers (a face, its JPEG, the Base64 text), taken at
// the first mode-1 read and kept until the library is unloaded.
struct PipelineBuffers;
struct PipelineBuffersDelete {
  void operator()(PipelineBuffers* buffers) const;
};
using PipelineBuffersPtr = std::unique_ptr<PipelineBuffers, PipelineBuffersDelete>;
PipelineBuffersPtr MakePipelineBuffers();

// After a mode-1 read: draws the card kind's faces from the record on the
// templates of the library (`library`: the platform's handle of it, whose
// resources hold the templates on Windows), saves both as bitmap files,
// converts each to "front.jpg" and "back.jpg" in `folder`, and stores their
// Base64 texts in Base64Front and Base64Back and the bytes of both faces'
// files in FrontFace and BackFace. Always 0; nothing is reported.
int RunCardImagePipeline(PipelineBuffers& buffers, void* library, const std::wstring& folder,
                         CardRecord& record, CardKind kind);

}  // namespace idmod
