// Idmod_GetFaceImage: the current card's faces from memory, byte for byte what the same read's
// face files hold, under the buffer contract, and refused while the current card has no face.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CardExports.h"
#include "ExportsHost.h"

namespace idmod::exports {
namespace {

// Checks the face images the library hands out from memory against the files of the same read,
// then checks the calls it must refuse. Each test sets up a HostFolder, loads the library and
// opens port 1001 before it reads a sample card. The size argument works both ways: the caller
// passes the buffer's capacity and gets back the face's length. Refused calls must leave buffer
// and size as they were and put the reason at the start of the last error. The capacity here,
// 1,048,576 bytes, is meant to exceed any sample face, so that Face can learn the real length.
constexpr int kFaceCapacity = 1 << 20;

// The face's bytes, or nothing when the export refuses.
std::vector<uint8_t> Face(const HostFolder& folder, int side, int format) {
  std::vector<uint8_t> bytes(kFaceCapacity, 0);
  int size = kFaceCapacity;
  // An empty vector stands for a refusal, so callers that need a face must check for emptiness.
  if (IDMOD_FN(folder, Idmod_GetFaceImage)(side, format, bytes.data(), &size) != 1) return {};
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  // Searching backwards from position 0 can match only at the start, so the rest of the text is
  // not scanned.
  return text.rfind(prefix, 0) == 0;
}

TEST(FaceImage, EqualsTheFilesOfTheSameReadForEveryKindSideAndFormat) {
  HostFolder folder;
  folder.Load();
  ASSERT_EQ(1, IDMOD_FN(folder, RDK_InitComm)(1001));
  // One loaded library and one open port serve all kinds; only the card changes. The JPEG names
  // are the same for every kind, so each kind is compared before the next read.
  for (const SampleCardFaces& kind : kSampleCardFaces) {
    SCOPED_TRACE(kind.card);
    folder.PutSampleCard(kind.card);
    ASSERT_EQ(1, IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL));
    const struct {
      int side;
      int format;
      const char* file;
    } forms[] = {{0, 0, kind.frontFile}, {1, 0, kind.backFile}, {0, 1, "front.jpg"}, {1, 1, "back.jpg"}};
    for (const auto& form : forms) {
      SCOPED_TRACE(form.file);
      const std::vector<uint8_t> file = ReadFileBytes(folder.File(form.file));
      const std::vector<uint8_t> face = Face(folder, form.side, form.format);
      // Without this check, a refused call and an empty file would compare as equal.
      EXPECT_GT(file.size(), 1000u);
      // Comparing inside EXPECT_TRUE makes a failure print the two sizes instead of both images.
      EXPECT_TRUE(face == file) << face.size() << " bytes, the file " << file.size();
    }
  }
}

// A buffer of the face's exact size takes it; one byte less, a size past the writable memory, a
// null buffer or size, a negative size deliver nothing and write nothing.
TEST(FaceImage, KeepsTheBufferContract) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.Load();
  ASSERT_EQ(1, IDMOD_FN(folder, RDK_InitComm)(1001));
  ASSERT_EQ(1, IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL));
  const auto faceImage = IDMOD_FN(folder, Idmod_GetFaceImage);
  for (int side : {0, 1}) {
    for (int format : {0, 1}) {
      SCOPED_TRACE("side " + std::to_string(side) + " format " + std::to_string(format));
      // The roomy buffer of Face reveals the exact length on which the sizes below are built.
      const std::vector<uint8_t> face = Face(folder, side, format);
      ASSERT_FALSE(face.empty());
      const int need = static_cast<int>(face.size());

      EdgeBuffer exact(face.size(), 0x5A);
      int size = need;
      EXPECT_EQ(1, faceImage(side, format, exact.Data(), &size));
      EXPECT_EQ(need, size);
      EXPECT_TRUE(exact.Bytes() == face);

      // Each row spoils one thing about an otherwise good call. For a face of 5000 bytes, 4999 is
      // too small, while 5001 would be enough but claims a byte beyond the 5000 writable ones.
      const struct {
        const char* label;
        int declared;
        bool nullBuffer;
        bool nullSize;
      } refusals[] = {{"one byte short", need - 1, false, false},
                      {"past the writable memory", need + 1, false, false},
                      {"negative size", -1, false, false},
                      {"null buffer", need, true, false},
                      {"null size", need, false, true}};
      for (const auto& r : refusals) {
        SCOPED_TRACE(r.label);
        EdgeBuffer buffer(face.size(), 0x5A);
        // The call gets a copy, so a changed size shows up against the row's value. In the null
        // size row the export never sees this variable.
        int declared = r.declared;
        EXPECT_EQ(0, faceImage(side, format, r.nullBuffer ? nullptr : buffer.Data(),
                               r.nullSize ? nullptr : &declared));
        EXPECT_EQ(r.declared, declared);
        EXPECT_TRUE(buffer.Untouched());
        EXPECT_TRUE(StartsWith(folder.LastError(), "BadBuffer: ")) << folder.LastError();
      }
    }
  }
}

// No face: the side or format is unknown, or the current card has none.
enum class Before { kNoRead, kModeOne, kModeTwo, kModeThree, kModeFour, kFailedRead };

// The expected status also fixes the order of the checks: an unknown format before any read gives
// BadArgument, not NoContent, so arguments are judged before the card.
TEST(FaceImage, RefusesWithoutAFaceOfTheCurrentCard) {
  const struct {
    const char* label;
    Before before;
    int side;
    int format;
    const char* status;
  } cases[] = {
      {"before any read", Before::kNoRead, 0, 0, "NoContent"},
      {"after a mode-2 read", Before::kModeTwo, 0, 1, "NoContent"},
      {"after a mode-3 read", Before::kModeThree, 0, 0, "NoContent"},
      {"after a mode-3 read, back", Before::kModeThree, 1, 1, "NoContent"},
      {"after a mode-4 read", Before::kModeFour, 1, 0, "NoContent"},
      {"after a failed read", Before::kFailedRead, 0, 0, "NoContent"},
      {"side -1", Before::kModeOne, -1, 0, "BadArgument"},
      {"side 2", Before::kModeOne, 2, 1, "BadArgument"},
      {"format 2", Before::kModeOne, 0, 2, "BadArgument"},
      {"format -1", Before::kModeOne, 1, -1, "BadArgument"},
      {"format 2 before any read", Before::kNoRead, 0, 2, "BadArgument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new folder for each case keeps faces and settings, such as the forced failure below, from
    // reaching the next one.
    HostFolder folder;
    folder.PutSampleCard("resident");
    folder.Load();
    ASSERT_EQ(1, IDMOD_FN(folder, RDK_InitComm)(1001));
    // Every case but the first follows a mode-1 read, whose faces a later read must drop.
    if (c.before != Before::kNoRead) {
      ASSERT_EQ(1, IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL));
    }
    switch (c.before) {
      case Before::kModeTwo:
        ASSERT_EQ(1, IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_RAW));
        break;
      case Before::kModeThree:
        // Mode 3 is reached through an export of its own, not through a mode passed to
        // RDK_Read_Content.
        ASSERT_EQ(1, IDMOD_FN(folder, RDK_Read_FPContent)());
        break;
      case Before::kModeFour:
        ASSERT_EQ(1, IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_TEXT_AND_PHOTO));
        break;
      case Before::kFailedRead:
        // Set only after the mode-1 read has succeeded, so the failing read has earlier faces to
        // drop.
        folder.SetSetting("Results", "SDT_ReadBaseFPMsg", "1");
        ASSERT_NE(1, IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL));
        break;
      // kNoRead and kModeOne need no further read.
      default:
        break;
    }
    // The buffer is valid and large, so a refusal can come only from the side, the format or the
    // lack of a face.
    std::vector<uint8_t> buffer(kFaceCapacity, 0x5A);
    int size = kFaceCapacity;
    EXPECT_EQ(0, IDMOD_FN(folder, Idmod_GetFaceImage)(c.side, c.format, buffer.data(), &size));
    EXPECT_EQ(kFaceCapacity, size);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0x5A; }));
    // Including the colon makes the whole status name match, not just the beginning of a longer
    // one.
    EXPECT_TRUE(StartsWith(folder.LastError(), std::string(c.status) + ": "))
        << folder.LastError();
  }
}

}  // namespace
}  // namespace idmod::exports
