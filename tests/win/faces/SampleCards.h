// Card records of fictional holders, one per card kind, as the decoders would leave them.
#pragma once

#include <memory>

#include "carddata/CardRecord.h"

namespace idmod {
namespace test {

std::unique_ptr<CardRecord> SampleResidentCard();
std::unique_ptr<CardRecord> SamplePermitCard();
std::unique_ptr<CardRecord> SampleForeignOldCard();
std::unique_ptr<CardRecord> SampleForeignNewCard();

}  // namespace test
}  // namespace idmod
