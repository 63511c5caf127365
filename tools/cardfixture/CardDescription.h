// Card description files: UTF-8 text of "key = value" lines that say what one card fixture holds.
// Blank lines and lines starting with '#' are skipped; a value in double quotes keeps its spaces.
//
//   kind = resident | foreign-old | permit | foreign-new      (first key)
//   PeopleName = ..., SexCode = 1, NationCode = 01, ...        (text record fields by name)
//   EnglishName = ...       foreign cards: the whole English name; on the new card it is split
//                           into PeopleName (35 characters) and StandbyEName (the rest)
//   raw = 248 4A 00         exact bytes at a decimal offset, after the fields (may repeat)
//   photo = portrait:<seed> | portrait:<seed>:white | <picture file> | none
//   fingerprint = none | synthetic | file:<path>               (default none)
//   AppendedAddress = ...   appended-address message, stored as GBK
// Paths are relative to the description file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PortraitDrawer.h"
#include "TextRecordBuilder.h"

namespace idmod::cardfixture {

struct PhotoSource {
  enum class Type { kNone, kPortrait, kFile };
  Type type = Type::kNone;
  uint32_t seed = 0;
  PortraitBackground background = PortraitBackground::kTinted;
  std::string path;
};

struct FingerprintSource {
  enum class Type { kNone, kSynthetic, kFile };
  Type type = Type::kNone;
  std::string path;
};

struct RawBytes {
  size_t offset = 0;
  std::vector<uint8_t> bytes;
};

struct CardDescription {
  CardKind kind = CardKind::kResident;
  std::vector<std::pair<TextField, std::u16string>> fields;
  std::vector<RawBytes> raw;
  PhotoSource photo;
  FingerprintSource fingerprint;
  std::string appendedAddress;  // UTF-8; empty: the card holds no message
  std::string holderNumber;     // UTF-8 PeopleIDCode, the seed of a synthetic fingerprint
};

// False, with a message naming the line, on anything that is not a valid description of a card
// of its kind: unknown or repeated keys, fields the kind does not have, values longer than their
// field, malformed UTF-8, photo or fingerprint values of no known form.
bool ParseCardDescription(std::string_view text, CardDescription& out, std::string& error);

}  // namespace idmod::cardfixture
