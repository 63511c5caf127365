// Card records of fictional holders, one per card kind, as the decoders would leave them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"
#include "platform/win/FaceDrawer.h"

namespace idmod {
namespace test {

std::unique_ptr<CardRecord> SampleResidentCard();
std::unique_ptr<CardRecord> SamplePermitCard();
std::unique_ptr<CardRecord> SampleForeignOldCard();
std::unique_ptr<CardRecord> SampleForeignNewCard();

using SampleCard = std::unique_ptr<CardRecord> (*)();
using CardChange = std::function<void(CardRecord&)>;

// A face drawer of the test executable's templates for a sample card after `change`, as the
// image pipeline makes one: the kind's faces from the record, and the photo from the bytes of its
// bitmap file (none when they are no photo).
class DrawerFactory {
 public:
  DrawerFactory(CardKind kind, SampleCard sample, CardChange change = {})
      : kind_(kind), sample_(sample), change_(std::move(change)) {}
  std::unique_ptr<FaceDrawer> operator()(const std::wstring& folder,
                                         const std::vector<uint8_t>& photoFile = {}) const;

 private:
  CardKind kind_;
  SampleCard sample_;
  CardChange change_;
};

inline DrawerFactory Filled(CardKind kind, SampleCard sample, CardChange change = {}) {
  return DrawerFactory(kind, sample, std::move(change));
}

}  // namespace test
}  // namespace idmod
