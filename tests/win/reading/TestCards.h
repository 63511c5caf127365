// Cards of every kind, built from field values with the text-record builder,
// each carrying a sample card's compressed photo (which the simulated
// decoder turns into a real portrait) and a fingerprint block of its own;
// beside each, what the library must make of it.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CardFixtureFile.h"
#include "HostText.h"
#include "LibraryFolder.h"
#include "TextRecordBuilder.h"

namespace idmod::test {

// What the text accessors deliver for a card: every field the card's kind does
// not carry is its reset value, one space.
struct ExpectedFields {
  std::wstring PeopleName = L" ";
  std::wstring PeopleSex = L" ";
  std::wstring PeopleNation = L" ";
  std::wstring PeopleBirthday = L" ";
  std::wstring PeopleAddress = L" ";
  std::wstring PeopleIDCode = L" ";
  std::wstring Department = L" ";
  std::wstring StartDate = L" ";
  std::wstring EndDate = L" ";
  std::wstring NewAppMsg = L" ";
  std::wstring ChineseName = L" ";
  std::wstring CertVersion = L" ";
  std::wstring PassCheckID = L" ";
  std::wstring OldIDCardNumber = L" ";
  std::wstring StandbyEName = L" ";
  // Not delivered as a text field, but a line of the foreign cards' export file.
  std::wstring NationalityCode = L" ";
};

// One text accessor pair: the 8-bit export's name (the "U" twin appends U)
// and the field it delivers.
struct TextAccessor {
  const char* name;
  std::wstring ExpectedFields::*field;
};
extern const TextAccessor kTextAccessors[15];

enum class Kind { kResident = 0, kForeignOld = 1, kPermit = 2, kForeignNew = 3 };

struct TestCard {
  std::string label;
  Kind kind;
  std::vector<std::pair<cardfixture::TextField, std::wstring>> values;
  std::wstring photoSample;      // sample card whose compressed photo this card carries
  std::wstring appendedAddress;  // resident identity card only; empty: none on the card
  ExpectedFields expected;
  int sexCode = 1;
  int issuesNum = 0;
  // GetNationCode's 8-bit text; null when it must return 0.
  const char* nationCode = nullptr;
  std::wstring nationCodeU;
  std::string certType;
  // Raw bytes written over the record after the fields, at an offset.
  std::vector<std::pair<size_t, Bytes>> raw;
};

// Test parameters print as their label.
inline void PrintTo(const TestCard& card, std::ostream* os) { *os << card.label; }

// Resident card, old and new foreign cards, and the permits of Hong Kong,
// Macao and Taiwan residents.
const std::vector<TestCard>& CardsOfEveryKind();
const TestCard& CardOfKind(Kind kind);

Bytes TextRecordOf(const TestCard& card);
// The card's compressed photo as the module hands it over, zero-padded to 1024.
Bytes PhotoBlockOf(const TestCard& card);
Bytes FingerprintOf(const TestCard& card);
sim::CardFixture FixtureOf(const TestCard& card);
Bytes FixtureBytes(const TestCard& card);
// The same card with a photo block the decoder rejects.
Bytes FixtureWithGarbagePhoto(const TestCard& card);
// The same card without a fingerprint block.
Bytes FixtureWithoutFingerprint(const TestCard& card);

// "wz.txt" as the library must write it for the card: one GBK line per field,
// each ended by CR LF, composed here from the expected field values.
Bytes ExpectedTextExport(const TestCard& card);

}  // namespace idmod::test
