// Idmod_GetFaceImage where the face files are held open by another program, and
// Idmod_DeleteOutputFiles with a file held open without delete sharing: Windows' sharing modes.
// The faces from memory with WriteFiles=0, the removal of exactly what reads wrote, the faces'
// equality with their files, their buffer contract and their refusals run on every build from the
// export suite (tests/exports).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OptionFolder.h"

namespace idmod::test {
namespace {

using FaceImageFn = int(__stdcall*)(int, int, unsigned char*, int*);
using DeleteFilesFn = int(__stdcall*)();

// 1 MiB, meant to exceed any face of the sample cards; a larger face would be refused and look
// like a missing one.
constexpr int kFaceCapacity = 1 << 20;

// Drops the upper half of each character, so it is right only for ASCII text. The tests use it for
// messages and for the path given to RDK_Read_SDT.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The face's bytes, or nothing when the export refuses.
std::vector<uint8_t> Face(const LibraryFolder& lib, int side, int format) {
  std::vector<uint8_t> bytes(kFaceCapacity, 0);
  // Goes in as the capacity and comes back as the number of bytes delivered, to which the vector
  // is then cut.
  int size = kFaceCapacity;
  if (lib.Export<FaceImageFn>("Idmod_GetFaceImage")(side, format, bytes.data(), &size) != 1) {
    return {};
  }
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

int DeleteOutputFiles(const LibraryFolder& lib) {
  return lib.Export<DeleteFilesFn>("Idmod_DeleteOutputFiles")();
}

// side, format and the file of `kind` that holds the same bytes.
struct FormCase {
  // Side 0 is the front and 1 the back; format 0 is the bitmap and 1 the JPEG.
  int side;
  int format;
  std::wstring file;
};

std::vector<FormCase> FormsOf(const SampleCard& kind) {
  // The bitmap names depend on the kind of card, while the JPEG names are the same for all. A read
  // of another kind thus overwrites the JPEGs but may leave the earlier bitmaps standing.
  return {{0, 0, kind.frontFile}, {1, 0, kind.backFile}, {0, 1, L"front.jpg"}, {1, 1, L"back.jpg"}};
}

// The faces of a read whose files were not written, every face file held open by another
// program (with WriteFiles=0: tests/exports).
TEST(FaceImage, ArrivesFromMemoryWhenNoFileIsWritten) {
  for (const SampleCard& kind : {kSampleCards[0], kSampleCards[4]}) {
    OptionFolder folder;
    folder.Lib().PutCardFile(SampleCardPath(kind.card));
    folder.Lib().Load();
    ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001));
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1));
    std::vector<std::vector<uint8_t>> written;
    for (const FormCase& form : FormsOf(kind)) {
      written.push_back(ReadFileBytes(folder.Lib().File(form.file)));
    }

    std::vector<HANDLE> held;
    for (const FormCase& form : FormsOf(kind)) {
      WriteFileBytes(folder.Lib().File(form.file), {1, 2, 3});
      held.push_back(CreateFileW(folder.Lib().File(form.file).c_str(), GENERIC_READ, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_NE(INVALID_HANDLE_VALUE, held.back());
    }
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1));
    EXPECT_TRUE(StartsWith(folder.LastError(), L"FileNotWritten: ")) << Narrow(folder.LastError());
    for (size_t i = 0; i < written.size(); ++i) {
      const FormCase form = FormsOf(kind)[i];
      EXPECT_TRUE(Face(folder.Lib(), form.side, form.format) == written[i])
          << "held open " << Narrow(kind.card) << " " << Narrow(form.file);
    }
    for (HANDLE file : held) CloseHandle(file);
  }
}

// Another program holds front.jpg open: without delete sharing it stays and
// is named; with delete sharing it goes when that program closes it.
struct HeldCase {
  const char* label;
  // The share mode of the test's own handle, which decides what others may do with the file
  // meanwhile.
  DWORD share;
  int result;
};

// Read sharing alone does not help: Windows lets a file be deleted while it is open only if each
// open handle shares deletion.
const HeldCase kHeld[] = {
    {"read sharing only", FILE_SHARE_READ, 0},
    {"no sharing", 0, 0},
    {"delete sharing", FILE_SHARE_READ | FILE_SHARE_DELETE, 1},
};

TEST(DeleteOutputFiles, NamesAFileHeldOpenWithoutDeleteSharing) {
  for (const HeldCase& c : kHeld) {
    OptionFolder folder;
    folder.Lib().Load();
    ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001));
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1));
    const std::wstring path = folder.Lib().File(L"front.jpg");
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held) << c.label;
    EXPECT_EQ(c.result, DeleteOutputFiles(folder.Lib())) << c.label;
    const std::wstring error = folder.LastError();
    if (c.result == 0) {
      // The whole message is compared, so the path must be the full one of the file that stayed.
      EXPECT_EQ(L"FileNotDeleted: a file that a read wrote could not be removed: " + path, error)
          << c.label;
    } else {
      // A file that is only waiting for its last handle to close counts as removed, so no failure
      // is reported.
      EXPECT_EQ(L"Ok: no failure", error) << c.label;
    }
    // One file that cannot be removed must not keep the others from going.
    EXPECT_FALSE(FileExists(folder.Lib().File(L"wz.txt"))) << c.label;
    EXPECT_FALSE(FileExists(folder.Lib().File(L"back.jpg"))) << c.label;
    CloseHandle(held);
    // After a failure the file must still be known as one that a read wrote, so that this second
    // call can remove it. With delete sharing, closing the handle has already let it go.
    EXPECT_EQ(1, DeleteOutputFiles(folder.Lib())) << c.label;
    EXPECT_FALSE(FileExists(path)) << c.label;
  }
}

}  // namespace
}  // namespace idmod::test
