// Idmod_GetFaceImage where no face file could be written (WriteFiles=0, the files held open by
// another program), and Idmod_DeleteOutputFiles: every file that reads wrote goes, nothing else,
// the temp work folder's photo included. The faces' equality with their files, their buffer
// contract and their refusals run on every build from the export suite (tests/exports).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OptionFolder.h"

namespace idmod::test {
namespace {

using FaceImageFn = int(__stdcall*)(int, int, unsigned char*, int*);
using DeleteFilesFn = int(__stdcall*)();
using ReadSdtFn = int(__stdcall*)(const char*, unsigned char*, int*, unsigned char*, int*);

constexpr int kFaceCapacity = 1 << 20;

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The face's bytes, or nothing when the export refuses.
std::vector<uint8_t> Face(const LibraryFolder& lib, int side, int format) {
  std::vector<uint8_t> bytes(kFaceCapacity, 0);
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
  return photo.substr(0, photo.size() - wcslen(L"zp.bmp")) + L"config.ini";
}

// side, format and the file of `kind` that holds the same bytes.
struct FormCase {
  int side;
  int format;
  std::wstring file;
};

std::vector<FormCase> FormsOf(const SampleCard& kind) {
  return {{0, 0, kind.frontFile}, {1, 0, kind.backFile}, {0, 1, L"front.jpg"}, {1, 1, L"back.jpg"}};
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
    std::vector<std::vector<uint8_t>> written;
    for (const FormCase& form : FormsOf(kind)) {
      written.push_back(ReadFileBytes(folder.Lib().File(form.file)));
    }
    ASSERT_EQ(1, DeleteOutputFiles(folder.Lib()));
    const std::vector<std::wstring> before = LibraryFiles(folder.Lib().Path());

    ASSERT_EQ(1, folder.SetOption(L"WriteFiles", L"0"));
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1));
    EXPECT_EQ(before, LibraryFiles(folder.Lib().Path()));
    EXPECT_FALSE(FileExists(TempPhotoPath()));
    for (size_t i = 0; i < written.size(); ++i) {
      const FormCase form = FormsOf(kind)[i];
      EXPECT_TRUE(Face(folder.Lib(), form.side, form.format) == written[i])
          << "WriteFiles=0 " << Narrow(kind.card) << " " << Narrow(form.file);
    }

    ASSERT_EQ(1, folder.SetOption(L"WriteFiles", L"1"));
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
    const std::vector<std::wstring> outBefore = LibraryFiles(out);
    const std::vector<std::wstring> libraryBefore = LibraryFiles(folder.Lib().Path());

    ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001)) << label;
    CreateDirectoryW(folder.Lib().File(L"host").c_str(), nullptr);
    const std::wstring sdtPhoto = folder.Lib().File(L"host\\photo.bmp");
    std::vector<uint8_t> text(256), fingerprint(1024);
    int textSize = 256;
    int fingerprintSize = 1024;
    ASSERT_EQ(0, folder.Lib().Export<ReadSdtFn>("RDK_Read_SDT")(
                     Narrow(sdtPhoto).c_str(), text.data(), &textSize, fingerprint.data(),
                     &fingerprintSize))
        << label;
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 4)) << label;
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1)) << label;
    folder.Lib().PutCardFile(SampleCardPath(L"foreign-new"));
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1)) << label;
    for (const wchar_t* name :
         {L"wz.txt", L"xp.wlt", L"fp.dat", L"front.bmp", L"back.bmp", L"NewForeignerFront.bmp",
          L"NewForeignerback.bmp", L"front.jpg", L"back.jpg", L"zp.bmp"}) {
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
    EXPECT_EQ(1, DeleteOutputFiles(folder.Lib())) << label;
  }
}

// Another program holds front.jpg open: without delete sharing it stays and
// is named; with delete sharing it goes when that program closes it.
struct HeldCase {
  const char* label;
  DWORD share;
  int result;
};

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
      EXPECT_EQ(L"FileNotDeleted: a file that a read wrote could not be removed: " + path, error)
          << c.label;
    } else {
      EXPECT_EQ(L"Ok: no failure", error) << c.label;
    }
    EXPECT_FALSE(FileExists(folder.Lib().File(L"wz.txt"))) << c.label;
    EXPECT_FALSE(FileExists(folder.Lib().File(L"back.jpg"))) << c.label;
    CloseHandle(held);
    EXPECT_EQ(1, DeleteOutputFiles(folder.Lib())) << c.label;
    EXPECT_FALSE(FileExists(path)) << c.label;
  }
}

}  // namespace
}  // namespace idmod::test
