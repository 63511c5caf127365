// The sex table shared by every card kind's decoder.
#pragma once

#include <cstdint>
#include <string>

#include "core/kinds/CardRecord.h"

namespace idmod {

struct SexEntry {
  std::u16string PeopleSex;
  int32_t SexCode;  // 0 only for a card sex code of 2, 1 for every other code
};

SexEntry SexFromCode(int32_t code);

// Sets SexCode and PeopleSex of the record from the card's numeric sex code.
void AssignSex(CardRecord& record, int32_t code);

}  // namespace idmod
