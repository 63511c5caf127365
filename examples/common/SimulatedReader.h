// Puts a sample card on the simulated reader: the simulated reader-module library serves the
// card fixture that "sdtapi.ini" beside it names ([Card] File and Present). A vendor's real module
// ignores that file.
#pragma once

#include <windows.h>

#include <string>

#include "LibraryFiles.h"

namespace idmod_examples {

// The simulated reader's settings file in `folder`. The profile functions take paths of fewer
// than MAX_PATH characters, so a deeper folder is named by its short form.
inline std::wstring SimulatedReaderSettingsFile(std::wstring folder) {
  const std::wstring name = L"sdtapi.ini";
  if (folder.size() + 1 + name.size() >= MAX_PATH) {
    std::wstring shortForm(folder.size() + 1, L'\0');
    DWORD length = GetShortPathNameW(folder.c_str(), shortForm.data(), DWORD(shortForm.size()));
    if (length > 0 && length < shortForm.size()) folder.assign(shortForm.data(), length);
  }
  return folder + L"\\" + name;
}

// `card` is a sample card's name ("resident" for cards\resident.card beside Idmod.dll) or the
// path of a card fixture file. Returns the fixture's full path, or empty text when there is no
// such file or the settings could not be written.
inline std::wstring PutSampleCard(const std::wstring& card) {
  std::wstring folder = LibraryFolder();
  std::wstring path;
  if (card.find_first_of(L"\\/.") == std::wstring::npos) {
    path = folder + L"\\cards\\" + card + L".card";
  } else {
    wchar_t full[MAX_PATH] = {};
    DWORD n = GetFullPathNameW(card.c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH) return std::wstring();
    path = full;
  }
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::wstring();
  }
  const std::wstring settings = SimulatedReaderSettingsFile(folder);
  if (!WritePrivateProfileStringW(L"Card", L"File", path.c_str(), settings.c_str()) ||
      !WritePrivateProfileStringW(L"Card", L"Present", L"1", settings.c_str())) {
    return std::wstring();
  }
  return path;
}

}  // namespace idmod_examples
