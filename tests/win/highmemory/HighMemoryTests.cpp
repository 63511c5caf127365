// A 64-bit host may hand the library memory anywhere in its address space. Every export gets its
// buffers, size ints and paths above 4 GiB and must give what it gives with the same arguments in
// low memory: a pointer or a size squeezed through 32 bits on the way would make an export write
// elsewhere, refuse a sound buffer or read a wrong path.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Idmod.h"
#include "LibraryFolder.h"

namespace idmod::test {
namespace {

// The first address that no longer fits in 32 bits. A pointer to offset 0x40 of an arena at 16 GiB
// is 0x400000040, and cut to 32 bits it would become 0x40.
constexpr uint64_t kFourGiB = uint64_t{1} << 32;
// Both sessions start from the same bytes, so whatever an export leaves alone compares equal,
// while a stray zero still shows as a difference.
constexpr uint8_t kFill = 0xCC;

// Committed memory either below 4 GiB or at the first free address from 16 GiB up, handed out in
// pieces that are filled with kFill.
class Arena {
 public:
  // When no memory can be had, base_ stays null and only Ready() tells. In the low case the system
  // picks the address, which may lie anywhere, so a test that depends on it must check
  // Below4GiB().
  Arena(bool high, size_t bytes) : size_(bytes) {
    if (high) {
      // Tries 16 GiB, 20 GiB and so on in steps of 4 GiB, stopping before 4 TiB. VirtualAlloc
      // gives null when the range at the wanted address is taken, so the loop goes on until the
      // first success.
      for (uint64_t base = 4 * kFourGiB; base < 1024 * kFourGiB && !base_; base += kFourGiB) {
        base_ = static_cast<uint8_t*>(VirtualAlloc(reinterpret_cast<void*>(base), bytes,
                                                   MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
      }
    } else {
      base_ = static_cast<uint8_t*>(
          VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    }
  }
  ~Arena() {
    // MEM_RELEASE demands a size of 0 and frees the whole reservation at once, so every piece
    // handed out dies with the arena.
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
  }
  // A copy would release the same reservation a second time.
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  bool Ready() const { return base_ != nullptr; }
  // Checking the base is enough here, as pieces lie only upward from it.
  bool Above4GiB() const { return reinterpret_cast<uint64_t>(base_) >= kFourGiB; }
  // Checks the end of the arena, so that the last piece fits as well. A null base passes this
  // test, which is why Ready() has to be checked beside it.
  bool Below4GiB() const { return reinterpret_cast<uint64_t>(base_) + size_ <= kFourGiB; }

  // Hands out pieces one after another and never takes one back. A request that does not fit
  // throws, which fails the test instead of letting an export write past the arena.
  uint8_t* Take(size_t bytes) {
    if (used_ + bytes > size_) throw std::runtime_error("arena exhausted");
    uint8_t* piece = base_ + used_;
    std::memset(piece, kFill, bytes);
    // Rounds up to a multiple of 16: a 4-byte int takes 16 bytes, a 17-byte text 32. As the base
    // is page-aligned, every piece starts 16-byte aligned, which TakeInt needs for its cast.
    used_ += (bytes + 15) & ~size_t{15};
    return piece;
  }
  // The size ints come from the arena too, so that their addresses are put to the test along with
  // the buffers'.
  int* TakeInt(int value) {
    int* slot = reinterpret_cast<int*>(Take(sizeof(int)));
    *slot = value;
    return slot;
  }
  char* TakeText(const std::string& text) {
    char* copy = reinterpret_cast<char*>(Take(text.size() + 1));
    // The extra byte carries the terminator over; without it the text would run on into the fill
    // bytes.
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
  }

 private:
  uint8_t* base_ = nullptr;
  size_t size_ = 0;
  size_t used_ = 0;
};

// What one export gave: its result, the size int after the call and the buffer bytes it
// delivered (the whole buffer where the export has no size int).
struct Outcome {
  int result = 0;
  int size = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const Outcome& other) const {
    // The vector comparison covers length and content, so two sessions agree only if they
    // delivered the same bytes.
    return result == other.result && size == other.size && bytes == other.bytes;
  }
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  // Prints the number of bytes, not the bytes. Two outcomes that differ only in content therefore
  // print alike in a failure message.
  return out << "result " << outcome.result << ", size " << outcome.size << ", "
             << outcome.bytes.size() << " bytes";
}

using Session = std::map<std::string, Outcome>;

// The exports by the arguments they take.
constexpr int kUsbPort = 1001;
struct IntArgument {
  const char* name;
  int value;
};
// In the order of the session: RDK_Read_Content comes after the card was found and selected.
const IntArgument kIntArgument[] = {{"RDK_OpenLog", 1},
                                    {"RDK_InitComm", kUsbPort},
                                    {"RDK_SetBaudRate", 115200},
                                    {"RDK_SwitchAntenna", 1}};
const char* const kNoArgument[] = {"RDK_GetStatus",    "RDK_CardInPosition",
                                   "RDK_FindCard",     "RDK_SelectCard",
                                   "RDK_Authenticate", "RDK_AuthenticateForNoJudge"};
const IntArgument kRead = {"RDK_Read_Content", IDMOD_READ_MODE_FULL};
const char* const kAfterRead[] = {"RDK_Read_FPContent", "RDK_CloseComm"};
// Exports that take a buffer and no size int. The whole of `bytes` is recorded, the part the
// export left unwritten included.
struct FixedBuffer {
  const char* name;
  size_t bytes;
};
const FixedBuffer kFixedBuffer[] = {{"RDK_GetSAMID", IDMOD_SAMID_SIZE},
                                    {"RDK_GetSAMIDU", IDMOD_SAMID_SIZE_U},
                                    {"GetEquipmentName", IDMOD_EQUIPMENT_NAME_SIZE + 2},
                                    {"GetIssuesNum", sizeof(int)},
                                    {"GetIssuesNumU", sizeof(int)}};
// Exports that take a buffer and an int holding its size. `declared` is both the size of the
// buffer and the value the int starts with; the export puts the delivered size there.
struct SizedBuffer {
  const char* name;
  int declared;
};
// GetWltData has to stay in this table: RunSession takes the input of DecodeWltData from its
// outcome.
const SizedBuffer kSizedBuffer[] = {
    {"GetPeopleName", IDMOD_FIELD_SIZE},
    {"GetPeopleNameU", IDMOD_FIELD_SIZE},
    {"GetPeopleSex", IDMOD_FIELD_SIZE},
    {"GetPeopleSexU", IDMOD_FIELD_SIZE},
    {"GetPeopleNation", IDMOD_FIELD_SIZE},
    {"GetPeopleNationU", IDMOD_FIELD_SIZE},
    {"GetPeopleBirthday", IDMOD_FIELD_SIZE},
    {"GetPeopleBirthdayU", IDMOD_FIELD_SIZE},
    {"GetPeopleAddress", IDMOD_FIELD_SIZE},
    {"GetPeopleAddressU", IDMOD_FIELD_SIZE},
    {"GetPeopleIDCode", IDMOD_FIELD_SIZE},
    {"GetPeopleIDCodeU", IDMOD_FIELD_SIZE},
    {"GetDepartment", IDMOD_FIELD_SIZE},
    {"GetDepartmentU", IDMOD_FIELD_SIZE},
    {"GetStartDate", IDMOD_FIELD_SIZE},
    {"GetStartDateU", IDMOD_FIELD_SIZE},
    {"GetEndDate", IDMOD_FIELD_SIZE},
    {"GetEndDateU", IDMOD_FIELD_SIZE},
    {"GetNationCode", IDMOD_FIELD_SIZE},
    {"GetNationCodeU", IDMOD_FIELD_SIZE},
    {"GetPeopleChineseName", IDMOD_FIELD_SIZE},
    {"GetPeopleChineseNameU", IDMOD_FIELD_SIZE},
    {"GetPeopleCertVersion", IDMOD_FIELD_SIZE},
    {"GetPeopleCertVersionU", IDMOD_FIELD_SIZE},
    {"GetNewAppMsg", IDMOD_FIELD_SIZE},
    {"GetNewAppMsgU", IDMOD_FIELD_SIZE},
    {"GetCertType", IDMOD_FIELD_SIZE},
    {"GetCertTypeU", IDMOD_FIELD_SIZE},
    {"GetPassCheckID", IDMOD_FIELD_SIZE},
    {"GetPassCheckIDU", IDMOD_FIELD_SIZE},
    {"GetOldIDCardNumber", IDMOD_FIELD_SIZE},
    {"GetOldIDCardNumberU", IDMOD_FIELD_SIZE},
    {"GetStandbyEName", IDMOD_FIELD_SIZE},
    {"GetStandbyENameU", IDMOD_FIELD_SIZE},
    {"GetSexCode", sizeof(int)},
    {"GetBMPData", IDMOD_BMP_SIZE},
    {"GetJpgData", IDMOD_JPG_SIZE},
    {"GetFPDate", IDMOD_FP_SIZE},
    {"GetWltData", IDMOD_WLT_SIZE},
    {"Getbase64BMPData", IDMOD_BASE64_PHOTO_SIZE},
    {"Getbase64BMPDataU", IDMOD_BASE64_PHOTO_SIZE_U},
    {"Getbase64JpgData", IDMOD_BASE64_PHOTO_SIZE},
    {"Getbase64JpgDataU", IDMOD_BASE64_PHOTO_SIZE_U},
    {"Getbase64FrontBMPDataU", IDMOD_BASE64_FACE_SIZE_U},
    {"Getbase64backBMPData", IDMOD_BASE64_FACE_SIZE},
    {"Getbase64backBMPDataU", IDMOD_BASE64_FACE_SIZE_U},
};
// RDK_Read_SDT and DecodeWltData take several buffers; they have cases of their own below.
const char* const kSeveralBuffers[] = {"RDK_Read_SDT", "DecodeWltData"};

// 8 MiB has to hold all the pieces of one session, since none is reused. Larger buffers in the
// tables may call for more, and Take throws when it runs out.
constexpr size_t kArenaBytes = 8u << 20;

std::string AnsiPath(const std::wstring& path) {
  // With a length of -1 the count includes the terminator: L"ab" gives 3, so the string gets 2
  // characters. A failed conversion gives 0 and an empty path.
  int n = WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  // Writes n bytes into a string of n - 1; the last one is the terminator and lands on the
  // string's own.
  if (n > 1) WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

// A host session on the card that lies on the reader, every pointer argument taken from `arena`.
// `tag` keeps the files that RDK_Read_SDT writes for each arena apart.
Session RunSession(const LibraryFolder& lib, Arena& arena, const std::wstring& tag) {
  // Keyed by export name, so a second call of the same export would replace the first outcome.
  Session session;
  auto record = [&](const std::string& name, int result, int size, const uint8_t* bytes,
                    size_t count) {
    // Copies the bytes at once. Calls without a buffer pass null and 0, which makes an empty
    // vector.
    session[name] = Outcome{result, size, std::vector<uint8_t>(bytes, bytes + count)};
  };
  auto call = [&](const char* name, auto... args) {
    // The function type is built from the types of the arguments as passed. Call sites must
    // therefore cast each pointer to the parameter type the export is to be called with; nothing
    // checks it against a declaration.
    auto fn = lib.Export<int(__stdcall*)(decltype(args)...)>(name);
    if (fn == nullptr) throw std::runtime_error(std::string("no export ") + name);
    return fn(args...);
  };
  // Open, find and read; the calls without pointers frame the ones with.
  for (const IntArgument& export_ : kIntArgument) {
    record(export_.name, call(export_.name, export_.value), 0, nullptr, 0);
  }
  for (const char* name : kNoArgument) {
    record(name, call(name), 0, nullptr, 0);
  }
  // Must come before the getters below, which fetch the content of this read.
  record(kRead.name, call(kRead.name, kRead.value), 0, nullptr, 0);

  for (const FixedBuffer& fixed : kFixedBuffer) {
    uint8_t* buffer = arena.Take(fixed.bytes);
    int result = call(fixed.name, static_cast<void*>(buffer));
    record(fixed.name, result, 0, buffer, fixed.bytes);
  }
  for (const SizedBuffer& sized : kSizedBuffer) {
    uint8_t* buffer = arena.Take(size_t(sized.declared));
    int* size = arena.TakeInt(sized.declared);
    int result = call(sized.name, static_cast<void*>(buffer), size);
    // Only the delivered part is kept, and a size of zero or less counts as no bytes.
    record(sized.name, result, *size, buffer, size_t(*size > 0 ? *size : 0));
  }

  const std::wstring bitmapFile = lib.File(L"sdt-" + tag + L".bmp");
  // The path is passed as ANSI text from the arena, so its address is high in the high session
  // too.
  char* bitmapPath = arena.TakeText(AnsiPath(bitmapFile));
  uint8_t* text = arena.Take(IDMOD_TEXT_RECORD_SIZE);
  int* textSize = arena.TakeInt(IDMOD_TEXT_RECORD_SIZE);
  uint8_t* fingerprint = arena.Take(IDMOD_FP_SIZE);
  int* fingerprintSize = arena.TakeInt(IDMOD_FP_SIZE);
  int result =
      call("RDK_Read_SDT", static_cast<const char*>(bitmapPath), static_cast<unsigned char*>(text),
           textSize, static_cast<unsigned char*>(fingerprint), fingerprintSize);
  // Both buffers are taken whole, past the delivered sizes, and the bitmap file's bytes are added
  // behind them. One outcome thus covers everything the call wrote, and a path read wrongly shows
  // as missing bitmap bytes.
  std::vector<uint8_t> delivered(text, text + IDMOD_TEXT_RECORD_SIZE);
  delivered.insert(delivered.end(), fingerprint, fingerprint + IDMOD_FP_SIZE);
  const std::vector<uint8_t> bitmap = ReadFileBytes(bitmapFile);
  delivered.insert(delivered.end(), bitmap.begin(), bitmap.end());
  // Outcome has a single size, so the two sizes are recorded as their sum.
  record("RDK_Read_SDT", result, *textSize + *fingerprintSize, delivered.data(), delivered.size());

  const Outcome& wlt = session.at("GetWltData");
  uint8_t* compressed = arena.Take(IDMOD_WLT_SIZE);
  // The copy puts the input in the arena as well. Its length is capped at the piece's size, and a
  // shorter record leaves the fill bytes behind it.
  std::memcpy(compressed, wlt.bytes.data(), std::min<size_t>(wlt.bytes.size(), IDMOD_WLT_SIZE));
  uint8_t* decoded = arena.Take(IDMOD_BMP_SIZE);
  result = call("DecodeWltData", static_cast<unsigned char*>(compressed),
                static_cast<unsigned char*>(decoded));
  record("DecodeWltData", result, 0, decoded, IDMOD_BMP_SIZE);

  // These come last because RDK_Read_FPContent is another read, which would change what the
  // getters deliver, and RDK_CloseComm ends the session before the same library runs the next one.
  for (const char* name : kAfterRead) {
    record(name, call(name), 0, nullptr, 0);
  }
  return session;
}

constexpr int kFirstExtensionOrdinal = 101;

// Reads lines of an ordinal and a name. A catalogue that cannot be opened gives an empty set,
// which the count in the test below catches.
std::set<std::string> CatalogueNames() {
  std::set<std::string> names;
  std::ifstream catalogue(IDMOD_EXPORT_CATALOGUE);
  std::string line;
  while (std::getline(catalogue, line)) {
    // Cuts a comment off. Without a '#', find gives npos and the line stays whole; a line left
    // blank fails the extraction below and is skipped.
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    int ordinal = 0;
    std::string name;
    // The extensions (ordinals 101 up) are not the catalogue.
    if (fields >> ordinal >> name && ordinal < kFirstExtensionOrdinal) names.insert(name);
  }
  return names;
}

TEST(HighMemory, TheSessionCallsEveryExportOfTheCatalogue) {
  // Gathers the names from the tables. Comparing them with the catalogue catches an export without
  // a table row as well as a row for a name the catalogue lacks.
  std::set<std::string> covered;
  for (const IntArgument& export_ : kIntArgument) covered.insert(export_.name);
  for (const char* name : kNoArgument) covered.insert(name);
  covered.insert(kRead.name);
  for (const char* name : kAfterRead) covered.insert(name);
  for (const FixedBuffer& fixed : kFixedBuffer) covered.insert(fixed.name);
  for (const SizedBuffer& sized : kSizedBuffer) covered.insert(sized.name);
  for (const char* name : kSeveralBuffers) covered.insert(name);
  const std::set<std::string> catalogue = CatalogueNames();
  // The tables add up to it: 4 + 6 + 1 + 2 exports without pointers, 5 with a fixed buffer, 46
  // with a size int and 2 with several buffers. A new catalogue entry needs this number and a
  // table row changed together.
  ASSERT_EQ(66u, catalogue.size());
  EXPECT_EQ(catalogue, covered);

  LibraryFolder lib;
  lib.Load();
  lib.PutCardFile(SampleCardPath(L"resident"));
  Arena arena(false, kArenaBytes);
  ASSERT_TRUE(arena.Ready());
  std::set<std::string> called;
  // The names come from the calls made, not from the tables, so an export that is listed but never
  // called by RunSession is found here.
  for (const auto& [name, outcome] : RunSession(lib, arena, L"low")) called.insert(name);
  EXPECT_EQ(catalogue, called);
}

struct SampleCard {
  const wchar_t* name;
  // A residence permit carries no nation code: GetNationCode gives 0 for it.
  bool permit;
};

class HighMemoryCard : public ::testing::TestWithParam<SampleCard> {};

TEST_P(HighMemoryCard, EveryExportGivesWhatItGivesInLowMemory) {
  Arena low(false, kArenaBytes);
  Arena high(true, kArenaBytes);
  // Tested first, because the address checks that follow mean nothing for a null base.
  ASSERT_TRUE(low.Ready() && high.Ready());
  ASSERT_TRUE(low.Below4GiB());
  ASSERT_TRUE(high.Above4GiB());

  LibraryFolder lib;
  lib.Load();
  lib.PutCardFile(SampleCardPath(GetParam().name));
  // Both sessions run on one loaded library and one card, so the memory passed in and the bitmap's
  // file name are what differs between them.
  const Session inLow = RunSession(lib, low, L"low");
  const Session inHigh = RunSession(lib, high, L"high");

  // The low session read the card: the comparison is between two sessions that delivered.
  ASSERT_EQ(1, inLow.at("RDK_InitComm").result);
  ASSERT_EQ(1, inLow.at("RDK_Read_Content").result);
  // RDK_Read_SDT is expected to give 0 here, where the other reads give 1.
  EXPECT_EQ(0, inLow.at("RDK_Read_SDT").result);
  EXPECT_EQ(1, inLow.at("DecodeWltData").result);
  for (const SizedBuffer& sized : kSizedBuffer) {
    // Compared as a std::string, since comparing the char pointers would compare addresses.
    const bool delivers = !(GetParam().permit && std::string(sized.name) == "GetNationCode");
    EXPECT_EQ(delivers ? 1 : 0, inLow.at(sized.name).result) << sized.name;
  }
  for (const auto& [name, outcome] : inLow) {
    // The low outcome is the expected value. at() throws if the high session lacks the name.
    EXPECT_EQ(outcome, inHigh.at(name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    SampleCards, HighMemoryCard,
    ::testing::Values(SampleCard{L"resident", false}, SampleCard{L"resident-nofp", false},
                      SampleCard{L"foreign-old", false}, SampleCard{L"foreign-new", false},
                      SampleCard{L"permit-hk", true}, SampleCard{L"permit-taiwan", true}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so the hyphens go:
      // L"resident-nofp" becomes "residentnofp". Names that differ only in hyphens would collide.
      std::string name;
      for (const wchar_t* c = info.param.name; *c; ++c) {
        if (*c != L'-') name += char(*c);
      }
      return name;
    });

}  // namespace
}  // namespace idmod::test
