// Puts a sample card on the simulated reader: the simulated reader-module library serves the
// card fixture that "sdtapi.ini" beside it names. A vendor's real module ignores that file.
#pragma once

#include <windows.h>

#include <string>

#include "LibraryFiles.h"
#include "SimulatedReaderSettings.h"

namespace idmod_examples {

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
  const std::wstring settings = idmod::sim::SettingsFilePath(folder);
  using namespace idmod::sim;
  if (!WriteSimulatedReaderSetting(settings, kCardSection, kCardFileKey, path.c_str()) ||
      !WriteSimulatedReaderSetting(settings, kCardSection, kCardPresentKey, L"1")) {
    return std::wstring();
  }
  return path;
}

}  // namespace idmod_examples
