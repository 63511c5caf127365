// Cards of every kind, built from field values with the text-record builder, each carrying a
// sample card's compressed photo (which the simulated decoder turns into a real portrait) and a
// fingerprint block of its own; beside each, what the library must make of it. Then the reads
// the cases make of them: a loaded folder with the port open, one per suite where a fresh folder
// per case would start the modules anew each time, and the files a read leaves beside the
// library.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CardFixtureFile.h"
#include "ExportsHost.h"
#include "TextRecordBuilder.h"

namespace idmod::exports {

using Bytes = std::vector<uint8_t>;

// What the text accessors deliver for a card: every field the card's kind does not carry is its
// reset value, one space.
struct ExpectedFields {
  std::u16string PeopleName = u" ";
  std::u16string PeopleSex = u" ";
  std::u16string PeopleNation = u" ";
  std::u16string PeopleBirthday = u" ";
  std::u16string PeopleAddress = u" ";
  std::u16string PeopleIDCode = u" ";
  std::u16string Department = u" ";
  std::u16string StartDate = u" ";
  std::u16string EndDate = u" ";
  std::u16string NewAppMsg = u" ";
  std::u16string ChineseName = u" ";
  std::u16string CertVersion = u" ";
  std::u16string PassCheckID = u" ";
  std::u16string OldIDCardNumber = u" ";
  std::u16string StandbyEName = u" ";
  // Not delivered as a text field, but a line of the foreign cards' export file.
  std::u16string NationalityCode = u" ";
};

// One text accessor pair: the 8-bit export's name (the "U" twin appends U) and the field it
// delivers.
struct TextAccessor {
  const char* name;
  std::u16string ExpectedFields::*field;
};
extern const TextAccessor kFieldAccessors[15];

enum class Kind { kResident = 0, kForeignOld = 1, kPermit = 2, kForeignNew = 3 };

struct TestCard {
  std::string label;
  Kind kind;
  std::vector<std::pair<cardfixture::TextField, std::u16string>> values;
  std::string photoSample;         // sample card whose compressed photo this card carries
  std::u16string appendedAddress;  // resident identity card only; empty: none on the card
  ExpectedFields expected;
  int sexCode = 1;
  int issuesNum = 0;
  // GetNationCode's 8-bit text; null when it must return 0.
  const char* nationCode = nullptr;
  std::u16string nationCodeU;
  std::string certType;
  // Raw bytes written over the record after the fields, at an offset.
  std::vector<std::pair<size_t, Bytes>> raw;
};

// Test parameters print as their label.
inline void PrintTo(const TestCard& card, std::ostream* os) { *os << card.label; }

// Resident card, old and new foreign cards, and the permits of Hong Kong, Macao and Taiwan
// residents.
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

// "wz.txt" as the library must write it for the card: one line per field in the host's 8-bit
// character set, each ended by CR LF, composed here from the expected field values.
Bytes ExpectedTextExport(const TestCard& card);

// The bytes an 8-bit accessor delivers: the text in the host's 8-bit character set and one zero
// byte; and those of a "U" accessor: UTF-16LE text and one zero character.
Bytes EightBitDelivery(const std::u16string& text);
Bytes WideDelivery(const std::u16string& text);

constexpr int kUsbPort = 1001;

// A host folder whose host has an 8-bit character set that carries every character of the cards,
// for as long as the folder lives.
class CardHost : private HostCharacterSet, public HostFolder {
 public:
  explicit CardHost(const HostSetup& setup) : HostFolder(setup) {}
};

// How every case of the reading and port-session suites starts: the module's calls traced and a
// minimal card on the reader.
void PrepareReader(HostFolder& lib);
// Loaded from a fresh folder, prepared so; the port is opened unless `openPort` is
// false.
std::unique_ptr<CardHost> LoadedFolder(const HostSetup& setup = HostSetup(), bool openPort = true);
// One loaded folder for every case of a test suite; each suite gets its own. A suite that needs a
// card read first declares its own static ReadFirstCard().
template <class Suite, class Base = ::testing::Test>
class SharedFolder : public Base {
 protected:
  static void SetUpTestSuite() {
    lib_ = LoadedFolder().release();
    Suite::ReadFirstCard();
  }
  static void TearDownTestSuite() {
    delete lib_;
    lib_ = nullptr;
  }
  static void ReadFirstCard() {}
  static inline CardHost* lib_ = nullptr;
};

// Puts the card on the reader and reads it in the mode.
int ReadCard(HostFolder& lib, const Bytes& fixture, int mode);

// The files a read writes in the library folder.
extern const char* const kReadFiles[4];
// Marks each of them with content no read can produce, so a test can tell which ones a read
// rewrote, deleted or left alone.
void PlaceMarkers(const HostFolder& lib);
bool HoldsMarker(const HostFolder& lib, const std::string& name);

// Calling the accessors the way a host does, with a buffer and an int holding its size, keeping
// every byte of the buffer for inspection.
constexpr uint8_t kFill = 0xCC;
// Room for the largest thing any accessor delivers (a face's Base64 text).
constexpr int kGenerous = 1 << 20;

struct Reply {
  int result = 0;
  int size = 0;  // the size int after the call
  Bytes buffer;  // the whole buffer, prefilled with kFill
  Bytes Delivered() const { return Bytes(buffer.begin(), buffer.begin() + size); }
  // No byte from `offset` on was written.
  bool UntouchedFrom(size_t offset) const;
};

Reply CallBufferExport(const HostFolder& lib, const std::string& name, int declared = kGenerous);
// The 8-bit text an accessor delivered, without its terminator.
std::string EightBitText(const Reply& reply);
// Every text field of the card through both text forms, with its byte count.
void ExpectFieldsDelivered(const HostFolder& lib, const TestCard& card);

// The sample resident card's name, as GetPeopleNameU delivers it.
extern const char16_t kSampleName[];

// A folder with the sample resident card on the reader and the module's calls traced, as the
// cases of the extension options start; loaded by the case.
class OptionFolder {
 public:
  explicit OptionFolder(const HostSetup& setup = HostSetup());

  HostFolder& Lib() { return lib_; }
  const HostFolder& Lib() const { return lib_; }
  int SetOption(const char* name, const char* value) const { return lib_.SetOption(name, value); }
  // The last error's text as UTF-8, "<none>" when it was not delivered.
  std::string LastError(int* moduleCode = nullptr) const { return lib_.LastError(moduleCode); }
  std::u16string PeopleName() const;
  std::u16string FrontFaceBase64() const;
  // Writes Idmod.ini beside the library (before Load).
  void WriteIni(const std::string& content);

 private:
  HostFolder lib_;
};

// The names of the files directly in `folder` (no folders), sorted.
std::vector<std::string> FilesIn(const fs::path& folder);

}  // namespace idmod::exports
