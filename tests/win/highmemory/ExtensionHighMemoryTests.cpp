// The Idmod_ exports with everything the host hands them above 4 GiB: texts, buffers, size ints
// and the port int. Sound ones give what the same arguments give in low memory; unsound ones
// (read-only, reserved but not committed, running past the committed pages, too small) are
// refused as the buffer contract says, with nothing written. A pointer squeezed through 32 bits
// would make an export read another text, write elsewhere or refuse a sound buffer.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Idmod.h"
#include "LibraryFolder.h"

namespace idmod::test {
namespace {

constexpr uint64_t kFourGiB = uint64_t{1} << 32;
constexpr uint8_t kFill = 0xCC;

size_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

// Consecutive pages at the first free address from 16 GiB up (or anywhere below 4 GiB), each
// committed with its own protection after being filled with kFill; 0 leaves a page reserved.
class Pages {
 public:
  Pages(bool high, std::vector<DWORD> protections, size_t pagesEach = 1)
      : pageBytes_(PageSize() * pagesEach), protections_(std::move(protections)) {
    const size_t total = pageBytes_ * protections_.size();
    if (high) {
      for (uint64_t base = 4 * kFourGiB; base < 1024 * kFourGiB && !base_; base += kFourGiB) {
        base_ = static_cast<uint8_t*>(
            VirtualAlloc(reinterpret_cast<void*>(base), total, MEM_RESERVE, PAGE_NOACCESS));
      }
    } else {
      base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, total, MEM_RESERVE, PAGE_NOACCESS));
    }
    if (!base_) return;
    for (size_t i = 0; i < protections_.size(); ++i) {
      if (protections_[i] == 0) continue;
      VirtualAlloc(Start(i), pageBytes_, MEM_COMMIT, PAGE_READWRITE);
      std::memset(Start(i), kFill, pageBytes_);
    }
  }
  ~Pages() {
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
  }
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;

  // Applies the protections; values placed before stay.
  void Protect() {
    for (size_t i = 0; i < protections_.size(); ++i) {
      DWORD old = 0;
      if (protections_[i] != 0) VirtualProtect(Start(i), pageBytes_, protections_[i], &old);
    }
  }
  bool Ready() const { return base_ != nullptr; }
  bool High() const { return reinterpret_cast<uint64_t>(base_) >= kFourGiB; }
  uint8_t* Start(size_t index) const { return base_ + index * pageBytes_; }
  size_t PageBytes() const { return pageBytes_; }

 private:
  size_t pageBytes_;
  std::vector<DWORD> protections_;
  uint8_t* base_ = nullptr;
};

using SetOptionFn = int(__stdcall*)(const wchar_t*, const wchar_t*);
using LastErrorFn = int(__stdcall*)(int*, wchar_t*, int*);
using FaceImageFn = int(__stdcall*)(int, int, unsigned char*, int*);
using FindReaderFn = int(__stdcall*)(int*);
using NoArgumentFn = int(__stdcall*)();

// A copy of `text` with its terminator at `at`, in writable memory.
wchar_t* PlaceText(uint8_t* at, const std::wstring& text) {
  auto* copy = reinterpret_cast<wchar_t*>(at);
  std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  return copy;
}

// What one call gave: its result, the size int and the bytes it delivered.
struct Outcome {
  int result = 0;
  int size = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const Outcome& other) const {
    return result == other.result && size == other.size && bytes == other.bytes;
  }
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  return out << "result " << outcome.result << ", size " << outcome.size << ", "
             << outcome.bytes.size() << " bytes";
}

class ExtensionsHighMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_.PutCardFile(SampleCardPath(L"resident"));
    lib_.Load();
  }
  template <class Fn>
  Fn Export(const char* name) const {
    return lib_.Export<Fn>(name);
  }
  // Every sound call of the extensions, its arguments taken from `memory`.
  std::vector<Outcome> SoundSession(Pages& memory, const std::wstring& outputFolder) {
    std::vector<Outcome> outcomes;
    uint8_t* at = memory.Start(0);
    auto take = [&](size_t bytes) {
      uint8_t* piece = at;
      at += (bytes + 15) & ~size_t{15};
      return piece;
    };
    outcomes.push_back({Export<NoArgumentFn>("Idmod_GetVersion")(), 0, {}});
    // A folder path that arrives whole is made and receives the read's files.
    const wchar_t* name = PlaceText(take(64), L"OutputFolder");
    const wchar_t* value = PlaceText(take((outputFolder.size() + 1) * 2), outputFolder);
    outcomes.push_back({Export<SetOptionFn>("Idmod_SetOption")(name, value), 0, {}});
    const wchar_t* messages = PlaceText(take(64), L"Messages");
    const wchar_t* zero = PlaceText(take(16), L"0");
    outcomes.push_back({Export<SetOptionFn>("Idmod_SetOption")(messages, zero), 0, {}});

    auto* port = reinterpret_cast<int*>(take(sizeof(int)));
    *port = 0;
    outcomes.push_back({Export<FindReaderFn>("Idmod_FindReader")(port), *port, {}});
    EXPECT_EQ(1, lib_.Call("RDK_InitComm", *port));
    EXPECT_EQ(1, lib_.Call("RDK_Read_Content", IDMOD_READ_MODE_FULL));
    outcomes.push_back({FileExists(outputFolder + L"\\front.jpg") ? 1 : 0, 0, {}});

    for (int side : {0, 1}) {
      for (int format : {0, 1}) {
        uint8_t* buffer = take(IDMOD_BASE64_FACE_SIZE);
        auto* size = reinterpret_cast<int*>(take(sizeof(int)));
        *size = IDMOD_BASE64_FACE_SIZE;
        const int result = Export<FaceImageFn>("Idmod_GetFaceImage")(side, format, buffer, size);
        outcomes.push_back({result, *size, {buffer, buffer + (result == 1 ? *size : 0)}});
      }
    }
    // A refused option leaves a last error with a subject: the text that came across.
    const wchar_t* unknown = PlaceText(take(64), L"NoSuchOption");
    outcomes.push_back({Export<SetOptionFn>("Idmod_SetOption")(unknown, zero), 0, {}});
    auto* code = reinterpret_cast<int*>(take(sizeof(int)));
    *code = -1;
    auto* text = reinterpret_cast<wchar_t*>(take(1024));
    auto* textSize = reinterpret_cast<int*>(take(sizeof(int)));
    *textSize = 1024;
    const int result = Export<LastErrorFn>("Idmod_GetLastError")(code, text, textSize);
    const auto* bytes = reinterpret_cast<uint8_t*>(text);
    outcomes.push_back({result, *textSize, {bytes, bytes + (result == 1 ? *textSize : 0)}});
    outcomes.push_back({*code, 0, {}});
    outcomes.push_back({Export<NoArgumentFn>("Idmod_DeleteOutputFiles")(), 0, {}});
    outcomes.push_back({FileExists(outputFolder + L"\\front.jpg") ? 1 : 0, 0, {}});
    EXPECT_EQ(1, lib_.Call("RDK_CloseComm"));
    return outcomes;
  }

  LibraryFolder lib_;
};

TEST_F(ExtensionsHighMemory, SoundArgumentsGiveWhatTheyGiveInLowMemory) {
  constexpr size_t kPages = 2048;  // 8 MiB of 4 KiB pages: four faces and the texts
  Pages low(false, std::vector<DWORD>(1, PAGE_READWRITE), kPages);
  Pages high(true, std::vector<DWORD>(1, PAGE_READWRITE), kPages);
  ASSERT_TRUE(low.Ready() && high.Ready());
  ASSERT_TRUE(high.High());
  ASSERT_FALSE(low.High());
  const std::vector<Outcome> inLow = SoundSession(low, lib_.File(L"out-low"));
  const std::vector<Outcome> inHigh = SoundSession(high, lib_.File(L"out-high"));
  // The low session delivered, so the comparison is between two sessions that worked.
  ASSERT_EQ(inLow.size(), inHigh.size());
  EXPECT_EQ(1, inLow[1].result) << "OutputFolder";
  EXPECT_EQ(IDMOD_PORT_USB_FIRST, inLow[3].size) << "Idmod_FindReader";
  EXPECT_EQ(1, inLow[4].result) << "the read's files in the output folder";
  for (size_t face = 5; face < 9; ++face) EXPECT_EQ(1, inLow[face].result) << face;
  EXPECT_EQ(1, inLow[10].result) << "Idmod_GetLastError";
  for (size_t i = 0; i < inLow.size(); ++i) EXPECT_EQ(inLow[i], inHigh[i]) << "call " << i;
}

// One unsound argument above 4 GiB per case; the export must refuse it and write nothing.
enum class Target { FaceBuffer, FaceSize, LastErrorText, LastErrorSize, LastErrorCode, Port };

struct RefusalCase {
  const char* label;
  Target target;
  DWORD second;    // protection of the page after the argument's page (0: reserved only)
  DWORD own;       // protection of the argument's own page
  bool atPageEnd;  // the argument ends at its page's end, so a declared size runs past it
  int declaredSize;
};

const RefusalCase kRefusals[] = {
    {"face buffer past the committed page", Target::FaceBuffer, 0, PAGE_READWRITE, true,
     IDMOD_BASE64_FACE_SIZE},
    {"face buffer running into a read-only page", Target::FaceBuffer, PAGE_READONLY, PAGE_READWRITE,
     true, IDMOD_BASE64_FACE_SIZE},
    {"face buffer in a read-only page", Target::FaceBuffer, PAGE_READWRITE, PAGE_READONLY, false,
     4096},
    {"face buffer too small", Target::FaceBuffer, PAGE_READWRITE, PAGE_READWRITE, false, 4096},
    {"face size int read-only", Target::FaceSize, PAGE_READWRITE, PAGE_READONLY, false, 0},
    {"last-error text past the committed page", Target::LastErrorText, 0, PAGE_READWRITE, true,
     1024},
    {"last-error text too small", Target::LastErrorText, PAGE_READWRITE, PAGE_READWRITE, false, 8},
    {"last-error size int read-only", Target::LastErrorSize, PAGE_READWRITE, PAGE_READONLY, false,
     0},
    {"last-error module code read-only", Target::LastErrorCode, PAGE_READWRITE, PAGE_READONLY,
     false, 1024},
    {"port int read-only", Target::Port, PAGE_READWRITE, PAGE_READONLY, false, 0},
    {"port int reserved, not committed", Target::Port, PAGE_READWRITE, 0, false, 0},
};

TEST_F(ExtensionsHighMemory, UnsoundArgumentsAreRefusedWithNothingWritten) {
  ASSERT_EQ(1, lib_.Call("RDK_InitComm", IDMOD_PORT_USB_FIRST));
  ASSERT_EQ(1, lib_.Call("RDK_Read_Content", IDMOD_READ_MODE_FULL));
  // A failure with a subject, so the last error has a text to deliver.
  ASSERT_EQ(0, Export<SetOptionFn>("Idmod_SetOption")(L"NoSuchOption", L"1"));
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.label);
    // Page 0 holds the sound arguments, page 1 the one under test, page 2 what follows it.
    Pages pages(true, {PAGE_READWRITE, c.own, c.second});
    ASSERT_TRUE(pages.Ready() && pages.High());
    const size_t page = pages.PageBytes();
    uint8_t* sound = pages.Start(0);
    uint8_t* argument = c.atPageEnd ? pages.Start(2) - 64 : pages.Start(1);
    int* size = reinterpret_cast<int*>(sound);
    *size = c.declaredSize;
    int* code = reinterpret_cast<int*>(sound + 16);
    *code = -1;
    uint8_t* buffer = sound + 64;
    if (c.own != 0 && (c.target == Target::FaceSize || c.target == Target::LastErrorSize)) {
      *reinterpret_cast<int*>(argument) =
          c.target == Target::FaceSize ? IDMOD_BASE64_FACE_SIZE : 1024;
    }
    pages.Protect();
    const std::vector<uint8_t> before(sound, sound + page);
    const std::vector<uint8_t> argumentBefore =
        c.own != 0 ? std::vector<uint8_t>(argument, argument + 64) : std::vector<uint8_t>();

    int result = -1;
    switch (c.target) {
      case Target::FaceBuffer:
        result = Export<FaceImageFn>("Idmod_GetFaceImage")(0, 0, argument, size);
        break;
      case Target::FaceSize:
        result = Export<FaceImageFn>("Idmod_GetFaceImage")(0, 0, buffer,
                                                           reinterpret_cast<int*>(argument));
        break;
      case Target::LastErrorText:
        result = Export<LastErrorFn>("Idmod_GetLastError")(
            code, reinterpret_cast<wchar_t*>(argument), size);
        break;
      case Target::LastErrorSize:
        result = Export<LastErrorFn>("Idmod_GetLastError")(code, reinterpret_cast<wchar_t*>(buffer),
                                                           reinterpret_cast<int*>(argument));
        break;
      case Target::LastErrorCode:
        result = Export<LastErrorFn>("Idmod_GetLastError")(
            reinterpret_cast<int*>(argument), reinterpret_cast<wchar_t*>(buffer), size);
        break;
      case Target::Port:
        result = Export<FindReaderFn>("Idmod_FindReader")(reinterpret_cast<int*>(argument));
        break;
    }
    EXPECT_EQ(0, result);
    // The sound page: the size int and code as the test left them, and nothing delivered.
    EXPECT_EQ(before, std::vector<uint8_t>(sound, sound + page));
    if (c.own != 0) {
      EXPECT_EQ(argumentBefore, std::vector<uint8_t>(argument, argument + 64));
    }
  }
}

// Texts above 4 GiB that end in memory the host cannot read are refused, not read past.
TEST_F(ExtensionsHighMemory, OptionTextsThatRunIntoUnreadableMemoryAreRefused) {
  for (DWORD beyond : {DWORD{0}, DWORD{PAGE_NOACCESS}}) {
    Pages pages(true, {PAGE_READWRITE, beyond});
    ASSERT_TRUE(pages.Ready() && pages.High());
    // "Messages" without its terminator, ending where the readable page ends.
    const std::wstring name = L"Messages";
    auto* unterminated = reinterpret_cast<wchar_t*>(pages.Start(1) - name.size() * sizeof(wchar_t));
    std::memcpy(unterminated, name.data(), name.size() * sizeof(wchar_t));
    wchar_t* zero = PlaceText(pages.Start(0), L"0");
    pages.Protect();
    EXPECT_EQ(0, Export<SetOptionFn>("Idmod_SetOption")(unterminated, zero)) << beyond;
    EXPECT_EQ(0, Export<SetOptionFn>("Idmod_SetOption")(zero, unterminated)) << beyond;
    // The same name with its terminator, in the same high page, is taken.
    EXPECT_EQ(1,
              Export<SetOptionFn>("Idmod_SetOption")(PlaceText(pages.Start(0) + 64, name), zero));
  }
}

}  // namespace
}  // namespace idmod::test
