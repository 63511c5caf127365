#include "core/kinds/SexTable.h"

namespace idmod {

SexEntry SexFromCode(int32_t code) {
  switch (code) {
    case 0:
      return {u"未知", 1};
    case 1:
      return {u"男", 1};
    case 2:
      return {u"女", 0};
    case 9:
      return {u"未说明", 1};
    default:
      return {u"不详", 1};
  }
}

void AssignSex(CardRecord& record, int32_t code) {
  SexEntry entry = SexFromCode(code);
  record.SexCode = entry.SexCode;
  record.PeopleSex = std::move(entry.PeopleSex);
}

}  // namespace idmod
