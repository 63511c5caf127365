// Idmod_GetFaceImage: the current card's faces from memory, byte for byte
// what the same read's face files hold, with or without files; and
// Idmod_DeleteOutputFiles: every file that reads wrote goes, nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GuardedBuffer.h"
#include "OptionFolder.h"

namespace idmod::test {
namespace {

using FaceImageFn = int(__stdcall*)(int, int, unsigned char*, int*);
using DeleteFilesFn = int(__stdcall*)();
using ReadSdtFn = int(__stdcall*)(const char*, unsigned char*, int*, unsigned char*, int*);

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

// The library folder's files but the simulated reader's own call trace and
// the card fixtures the test puts on it.
std::vector<std::wstring> LibraryFiles(const std::wstring& folder) {
  // Both filtered kinds change through the test itself, not through what reads write, and would
  // upset a comparison of listings taken before and after.
  std::vector<std::wstring> names = FilesIn(folder);
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const std::wstring& name) {
                               return name == L"calls.trace" ||
                                      (name.size() > 5 && name.substr(name.size() - 5) == L".card");
                             }),
              names.end());
  return names;
}

std::wstring TempConfigPath() {
  const std::wstring photo = TempPhotoPath();
  // Swaps the file name at the end: a path ending in \zp.bmp becomes one ending in \config.ini. It
  // relies on the photo path ending in those six characters.
  return photo.substr(0, photo.size() - wcslen(L"zp.bmp")) + L"config.ini";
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

TEST(FaceImage, EqualsTheFilesOfTheSameReadForEveryKindSideAndFormat) {
  OptionFolder folder;
  folder.Lib().Load();
  ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001));
  for (const SampleCard& kind : kSampleCards) {
    // The cards change under one open session, so each face must come from the latest read and not
    // from the card before.
    folder.Lib().PutCardFile(SampleCardPath(kind.card));
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1)) << Narrow(kind.card);
    for (const FormCase& form : FormsOf(kind)) {
      const std::vector<uint8_t> file = ReadFileBytes(folder.Lib().File(form.file));
      const std::vector<uint8_t> face = Face(folder.Lib(), form.side, form.format);
      // Without this, a missing file and a refused face would both be empty and count as equal.
      EXPECT_GT(file.size(), 1000u) << Narrow(kind.card) << " " << Narrow(form.file);
      // Compared as a plain bool, so a failure prints the two sizes and not every byte of both
      // images.
      EXPECT_TRUE(face == file) << Narrow(kind.card) << " " << Narrow(form.file) << ": "
                                << face.size() << " bytes, the file " << file.size();
    }
  }
}

// The faces of a read whose files were not written: with WriteFiles=0, and
// with every face file held open by another program.
TEST(FaceImage, ArrivesFromMemoryWhenNoFileIsWritten) {
  for (const SampleCard& kind : {kSampleCards[0], kSampleCards[4]}) {
    OptionFolder folder;
    folder.Lib().PutCardFile(SampleCardPath(kind.card));
    folder.Lib().Load();
    ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001));
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1));
    // The expected bytes come from an ordinary read, kept in memory before its files are deleted.
    std::vector<std::vector<uint8_t>> written;
    for (const FormCase& form : FormsOf(kind)) {
      written.push_back(ReadFileBytes(folder.Lib().File(form.file)));
    }
    ASSERT_EQ(1, DeleteOutputFiles(folder.Lib()));
    // Listed after the deletion, so a face file written by the next read would show up as a new
    // name.
    const std::vector<std::wstring> before = LibraryFiles(folder.Lib().Path());

    ASSERT_EQ(1, folder.SetOption(L"WriteFiles", L"0"));
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1));
    EXPECT_EQ(before, LibraryFiles(folder.Lib().Path()));
    // The photo in the temp folder is not part of the listing above and needs its own check.
    EXPECT_FALSE(FileExists(TempPhotoPath()));
    for (size_t i = 0; i < written.size(); ++i) {
      const FormCase form = FormsOf(kind)[i];
      EXPECT_TRUE(Face(folder.Lib(), form.side, form.format) == written[i])
          << "WriteFiles=0 " << Narrow(kind.card) << " " << Narrow(form.file);
    }

    ASSERT_EQ(1, folder.SetOption(L"WriteFiles", L"1"));
    std::vector<HANDLE> held;
    for (const FormCase& form : FormsOf(kind)) {
      // Puts a three-byte file in place so that there is something to hold open. Its content also
      // differs from any face, so a face read back from the file would be noticed.
      WriteFileBytes(folder.Lib().File(form.file), {1, 2, 3});
      // Share mode 0 keeps every other open of the file out until the handle is closed, the
      // library's writes among them.
      held.push_back(CreateFileW(folder.Lib().File(form.file).c_str(), GENERIC_READ, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_NE(INVALID_HANDLE_VALUE, held.back());
    }
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1));
    // The read still gives 1: a file that could not be written is reported only through the last
    // error and does not fail the read.
    EXPECT_TRUE(StartsWith(folder.LastError(), L"FileNotWritten: ")) << Narrow(folder.LastError());
    for (size_t i = 0; i < written.size(); ++i) {
      const FormCase form = FormsOf(kind)[i];
      EXPECT_TRUE(Face(folder.Lib(), form.side, form.format) == written[i])
          << "held open " << Narrow(kind.card) << " " << Narrow(form.file);
    }
    for (HANDLE file : held) CloseHandle(file);
  }
}

// The buffer contract: a buffer of the face's exact size takes it; one byte
// less, a size past the writable memory, a null buffer or size, a negative
// size deliver nothing and write nothing.
TEST(FaceImage, KeepsTheBufferContract) {
  OptionFolder folder;
  folder.Lib().Load();
  ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001));
  ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1));
  const auto faceImage = folder.Lib().Export<FaceImageFn>("Idmod_GetFaceImage");
  for (int side : {0, 1}) {
    for (int format : {0, 1}) {
      const std::vector<uint8_t> face = Face(folder.Lib(), side, format);
      ASSERT_FALSE(face.empty());
      // The exact size comes from a first fetch into the large buffer; all the sizes below are
      // counted from it.
      const int need = static_cast<int>(face.size());

      // Has room for the face and not a byte more, so success here means that the export asks for
      // no spare room.
      GuardedBuffer exact(face.size(), 0x5A);
      int size = need;
      EXPECT_EQ(1, faceImage(side, format, exact.Data(), &size));
      EXPECT_EQ(need, size);
      EXPECT_TRUE(exact.Bytes() == face);

      struct Refusal {
        const char* label;
        int declared;
        bool nullBuffer;
        bool nullSize;
      };
      // For a face of 5000 bytes the declared sizes are 4999, 5001 and -1, and 5000 for the two
      // null cases, where only the missing pointer is wrong. The buffer itself has 5000 bytes each
      // time.
      const Refusal refusals[] = {{"one byte short", need - 1, false, false},
                                  {"past the writable memory", need + 1, false, false},
                                  {"negative size", -1, false, false},
                                  {"null buffer", need, true, false},
                                  {"null size", need, false, true}};
      for (const Refusal& r : refusals) {
        GuardedBuffer buffer(face.size(), 0x5A);
        // A copy, so that the check below can tell whether the export changed the size it was
        // given. In the null-size case the copy is not passed at all.
        int declared = r.declared;
        EXPECT_EQ(0, faceImage(side, format, r.nullBuffer ? nullptr : buffer.Data(),
                               r.nullSize ? nullptr : &declared))
            << r.label;
        EXPECT_EQ(r.declared, declared) << r.label;
        EXPECT_TRUE(buffer.Untouched()) << r.label;
        EXPECT_TRUE(StartsWith(folder.LastError(), L"BadBuffer: ")) << r.label;
      }
    }
  }
}

// No face: the side or format is unknown, or the current card has none.
enum class Before { kNoRead, kModeOne, kModeTwo, kModeThree, kModeFour, kFailedRead };

struct RefusalCase {
  const char* label;
  Before before;
  int side;
  int format;
  const wchar_t* status;
};

// The last row fixes the order of the checks: with no card read and a wrong format, the answer is
// BadArgument, not NoContent.
const RefusalCase kRefusals[] = {
    {"before any read", Before::kNoRead, 0, 0, L"NoContent"},
    {"after a mode-2 read", Before::kModeTwo, 0, 1, L"NoContent"},
    {"after a mode-3 read", Before::kModeThree, 0, 0, L"NoContent"},
    {"after a mode-3 read, back", Before::kModeThree, 1, 1, L"NoContent"},
    {"after a mode-4 read", Before::kModeFour, 1, 0, L"NoContent"},
    {"after a failed read", Before::kFailedRead, 0, 0, L"NoContent"},
    {"side -1", Before::kModeOne, -1, 0, L"BadArgument"},
    {"side 2", Before::kModeOne, 2, 1, L"BadArgument"},
    {"format 2", Before::kModeOne, 0, 2, L"BadArgument"},
    {"format -1", Before::kModeOne, 1, -1, L"BadArgument"},
    {"format 2 before any read", Before::kNoRead, 0, 2, L"BadArgument"},
};

TEST(FaceImage, RefusesWithoutAFaceOfTheCurrentCard) {
  for (const RefusalCase& c : kRefusals) {
    OptionFolder folder;
    folder.Lib().Load();
    ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001));
    // Every case but the first follows a mode-1 read, whose faces a later read must drop.
    if (c.before != Before::kNoRead) {
      ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1)) << c.label;
    }
    switch (c.before) {
      case Before::kModeTwo:
        ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 2)) << c.label;
        break;
      case Before::kModeThree:
        // This state is reached through RDK_Read_FPContent instead of a mode number.
        ASSERT_EQ(1, folder.Lib().Call("RDK_Read_FPContent")) << c.label;
        break;
      case Before::kModeFour:
        ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 4)) << c.label;
        break;
      case Before::kFailedRead:
        // Makes the reader's call fail after a good read, so the faces of that earlier read must
        // be gone too, not just no new ones added.
        folder.Lib().ForceResult("SDT_ReadBaseFPMsg", 1);
        ASSERT_NE(1, folder.Lib().Call("RDK_Read_Content", 1)) << c.label;
        break;
      // kNoRead and kModeOne need no further step.
      default:
        break;
    }
    std::vector<uint8_t> buffer(kFaceCapacity, 0x5A);
    int size = kFaceCapacity;
    EXPECT_EQ(0, folder.Lib().Export<FaceImageFn>("Idmod_GetFaceImage")(c.side, c.format,
                                                                        buffer.data(), &size))
        << c.label;
    // A refusal leaves the size at the capacity passed in and, as checked next, every byte of the
    // buffer at its fill value.
    EXPECT_EQ(kFaceCapacity, size) << c.label;
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0x5A; }))
        << c.label;
    const std::wstring error = folder.LastError();
    // The ": " behind the status makes the whole word count, so a longer status that begins alike
    // does not pass.
    EXPECT_TRUE(StartsWith(error, std::wstring(c.status) + L": "))
        << c.label << ": " << Narrow(error);
  }
}

// Mode 4, then mode 1 with faces of two kinds, in the library folder or an
// output folder: the removal leaves exactly the files that were there
// before, the host's own files among them, and the temp work folder's
// config.ini; the photo file at a path the host gave RDK_Read_SDT stays too.
TEST(DeleteOutputFiles, RemovesExactlyWhatReadsWrote) {
  for (const bool ownFolder : {false, true}) {
    const char* label = ownFolder ? "output folder" : "library folder";
    OptionFolder folder;
    const std::wstring out = ownFolder ? folder.Lib().Path() + L"\\guests" : folder.Lib().Path();
    folder.Lib().Load();
    if (ownFolder) {
      ASSERT_EQ(1, folder.SetOption(L"OutputFolder", out.c_str()));
    }
    WriteFileBytes(out + L"\\visitors.csv", {'h', 'o', 's', 't'});
    // Taken with visitors.csv in place and before any read, so equality later means both that the
    // host's file stayed and that the read files went.
    const std::vector<std::wstring> outBefore = LibraryFiles(out);
    // With an output folder set, this second listing shows that the library folder gains no
    // lasting files either.
    const std::vector<std::wstring> libraryBefore = LibraryFiles(folder.Lib().Path());

    ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001)) << label;
    // Made after the listings, yet they must match again later, which relies on the listing
    // leaving subfolders and their content out.
    CreateDirectoryW(folder.Lib().File(L"host").c_str(), nullptr);
    const std::wstring sdtPhoto = folder.Lib().File(L"host\\photo.bmp");
    std::vector<uint8_t> text(256), fingerprint(1024);
    int textSize = 256;
    int fingerprintSize = 1024;
    // The host chose this path itself, so the file written there is not one the removal may take.
    ASSERT_EQ(0, folder.Lib().Export<ReadSdtFn>("RDK_Read_SDT")(
                     Narrow(sdtPhoto).c_str(), text.data(), &textSize, fingerprint.data(),
                     &fingerprintSize))
        << label;
    // Several reads in a row, so the removal has to cover the files of all of them and not just
    // those of the last. The second card adds bitmaps under other names.
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 4)) << label;
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1)) << label;
    folder.Lib().PutCardFile(SampleCardPath(L"foreign-new"));
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1)) << label;
    for (const wchar_t* name :
         {L"wz.txt", L"xp.wlt", L"fp.dat", L"front.bmp", L"back.bmp", L"NewForeignerFront.bmp",
          L"NewForeignerback.bmp", L"front.jpg", L"back.jpg", L"zp.bmp"}) {
      // Checks that the files exist before they are removed; otherwise the removal could pass with
      // nothing to do.
      EXPECT_TRUE(FileExists(out + L"\\" + name)) << label << " " << Narrow(name);
    }
    ASSERT_TRUE(FileExists(TempPhotoPath()));
    ASSERT_TRUE(FileExists(TempConfigPath()));
    ASSERT_TRUE(FileExists(sdtPhoto));

    EXPECT_EQ(1, DeleteOutputFiles(folder.Lib())) << label;
    EXPECT_EQ(outBefore, LibraryFiles(out)) << label;
    EXPECT_EQ(libraryBefore, LibraryFiles(folder.Lib().Path())) << label;
    EXPECT_FALSE(FileExists(TempPhotoPath())) << label;
    EXPECT_TRUE(FileExists(TempConfigPath())) << label;
    EXPECT_TRUE(FileExists(sdtPhoto)) << label;
    // The faces belong to the card, not to its files.
    EXPECT_FALSE(Face(folder.Lib(), 0, 1).empty()) << label;
    // A second call finds nothing left to remove and still gives 1.
    EXPECT_EQ(1, DeleteOutputFiles(folder.Lib())) << label;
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
