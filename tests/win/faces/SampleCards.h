// Card records of fictional holders, one per card kind, as the decoders would leave them.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "carddata/CardRecord.h"
#include "faces/FillFaceItems.h"

namespace idmod {
namespace test {

std::unique_ptr<CardRecord> SampleResidentCard();
std::unique_ptr<CardRecord> SamplePermitCard();
std::unique_ptr<CardRecord> SampleForeignOldCard();
std::unique_ptr<CardRecord> SampleForeignNewCard();

using RendererFactory = std::function<std::unique_ptr<FaceRenderer>(const std::wstring& folder)>;
using CardChange = std::function<void(CardRecord&)>;

// A renderer of the test executable's templates for `folder`, filled from a sample card after
// `change`.
template <typename Renderer>
RendererFactory Filled(std::unique_ptr<CardRecord> (*sample)(), CardChange change = {}) {
  return [sample, change](const std::wstring& folder) {
    auto renderer = std::make_unique<Renderer>(GetModuleHandleW(nullptr), folder);
    auto card = sample();
    if (change) change(*card);
    FillFaceItems(*renderer, *card);
    return std::unique_ptr<FaceRenderer>(std::move(renderer));
  };
}

}  // namespace test
}  // namespace idmod
