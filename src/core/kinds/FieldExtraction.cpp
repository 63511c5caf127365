#include "core/kinds/FieldExtraction.h"

#include <algorithm>
#include <cstring>

namespace idmod {

TextRecordBytes CopyTextRecord(const uint8_t* textRecord) {
  TextRecordBytes copy;
  std::memcpy(copy.data(), textRecord, copy.size());
  return copy;
}

std::u16string ExtractField(const TextRecordBytes& record, size_t byteOffset, size_t byteWidth) {
  std::u16string text;
  if (byteOffset >= record.size()) return text;
  const size_t end = byteOffset + std::min(byteWidth, record.size() - byteOffset);
  for (size_t at = byteOffset; at + 2 <= end; at += 2) {
    const char16_t unit = static_cast<char16_t>(record[at] | (record[at + 1] << 8));
    if (unit == u'\0') break;
    text.push_back(unit);
  }
  return text;
}

std::u16string TrimTrailingSpaces(std::u16string text) {
  const size_t last = text.find_last_not_of(u' ');
  text.erase(last == std::u16string::npos ? 0 : last + 1);
  return text;
}

}  // namespace idmod
