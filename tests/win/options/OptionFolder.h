// A library folder with the sample resident card on the reader, and the
// extension exports looked up in its Idmod.dll.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "LibraryFolder.h"

namespace idmod::test {

// The sample resident card's name, as GetPeopleNameU delivers it.
extern const wchar_t kSampleName[];

class OptionFolder {
 public:
  explicit OptionFolder(const FolderSetup& setup = FolderSetup());

  LibraryFolder& Lib() { return lib_; }
  int SetOption(const wchar_t* name, const wchar_t* value) const;
  // The last error's text and module code; empty text when it was not delivered.
  std::wstring LastError(int* moduleCode = nullptr) const;
  std::wstring PeopleName() const;
  std::wstring FrontFaceBase64() const;
  // Writes Idmod.ini beside the library (before Load).
  void WriteIni(const std::string& content) const;

 private:
  LibraryFolder lib_;
};

// The file names directly in `folder` (no folders), sorted.
std::vector<std::wstring> FilesIn(const std::wstring& folder);
// The temp work folder's decoded photo.
std::wstring TempPhotoPath();

}  // namespace idmod::test
