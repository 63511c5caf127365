// The simulated reader module's settings file, "sdtapi.ini" beside it: the
// names it reads and the one way to change them. The module re-reads the
// file when its time stamp or size changes, so every write moves the time
// stamp on, even two writes within one tick of the file system's clock.
// A vendor's real module ignores the file.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "core/text/ProfileText.h"
#endif

#include <iterator>
#include <string>

namespace idmod::sim {

constexpr wchar_t kSettingsFileName[] = L"sdtapi.ini";

// [Card]: the card fixture on the reader (relative to the module's folder or
// absolute), whether a card lies there, and the position value to report.
constexpr wchar_t kCardSection[] = L"Card";
constexpr wchar_t kCardFileKey[] = L"File";
constexpr wchar_t kCardPresentKey[] = L"Present";
constexpr wchar_t kCardPositionKey[] = L"Position";
// [Module]: the security module's identity text, and the ports that have a
// reader (numbers separated by spaces; SDT_OpenPort answers 1 on the others).
// Without the key every port has one; an empty value gives none.
constexpr wchar_t kModuleSection[] = L"Module";
constexpr wchar_t kSamIdKey[] = L"SAMID";
constexpr wchar_t kReaderPortsKey[] = L"Ports";
// [Results]: an entry point's name = the code it must return.
constexpr wchar_t kResultsSection[] = L"Results";
// [Timing]: an entry point's name = the milliseconds it takes before it answers.
constexpr wchar_t kTimingSection[] = L"Timing";
// [Faults]: the conditions of the field. RemoveCardAfter names the call as which the card leaves
// the reader; Unplugged=1 takes the reader away; FailRate is the chance that a card call fails
// (FailSeed makes the draws repeatable); HangIn names a call that blocks until the key goes;
// CrashIn one that dies with an access violation (a segmentation fault on Linux).
constexpr wchar_t kFaultsSection[] = L"Faults";
constexpr wchar_t kRemoveCardAfterKey[] = L"RemoveCardAfter";
constexpr wchar_t kUnpluggedKey[] = L"Unplugged";
constexpr wchar_t kFailRateKey[] = L"FailRate";
constexpr wchar_t kFailSeedKey[] = L"FailSeed";
constexpr wchar_t kHangInKey[] = L"HangIn";
constexpr wchar_t kCrashInKey[] = L"CrashIn";
// [Trace]: the file that receives one line per call.
constexpr wchar_t kTraceSection[] = L"Trace";
constexpr wchar_t kTraceFileKey[] = L"File";

#if defined(_WIN32)
// The settings file in `folder`. The profile functions take paths of fewer
// than MAX_PATH characters, so a deeper folder is named by its short form.
inline std::wstring SettingsFilePath(std::wstring folder) {
  if (folder.size() + 1 + std::size(kSettingsFileName) > MAX_PATH) {
    std::wstring shortForm(folder.size() + 1, L'\0');
    DWORD length = GetShortPathNameW(folder.c_str(), shortForm.data(), DWORD(shortForm.size()));
    if (length > 0 && length < shortForm.size()) folder.assign(shortForm.data(), length);
  }
  return folder + L"\\" + kSettingsFileName;
}

// Writes one setting (a null value removes the key, a null key the section)
// and moves the file's time stamp past the last one this process gave it.
inline bool WriteSimulatedReaderSetting(const std::wstring& settingsFile, const wchar_t* section,
                                        const wchar_t* key, const wchar_t* value) {
  // The module re-reads the file while a call of another thread waits on it, and the profile
  // writer rewrites a file in place: the change is made on a copy renamed over the file, so the
  // module never reads a half-written one.
  const std::wstring next = settingsFile + L".next";
  if (!CopyFileW(settingsFile.c_str(), next.c_str(), FALSE)) DeleteFileW(next.c_str());
  if (!WritePrivateProfileStringW(section, key, value, next.c_str())) {
    DeleteFileW(next.c_str());
    return false;
  }
  // A reader holding the file open refuses the rename for a moment.
  bool renamed = false;
  for (int attempt = 0; attempt < 400 && !renamed; ++attempt) {
    renamed = MoveFileExW(next.c_str(), settingsFile.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    if (!renamed) Sleep(5);
  }
  if (!renamed) {
    DeleteFileW(next.c_str());
    return false;
  }
  HANDLE file = CreateFileW(settingsFile.c_str(), FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  static ULONGLONG lastStamp = 0;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER stamp;
  stamp.LowPart = now.dwLowDateTime;
  stamp.HighPart = now.dwHighDateTime;
  if (stamp.QuadPart <= lastStamp) stamp.QuadPart = lastStamp + 10000000;
  lastStamp = stamp.QuadPart;
  now.dwLowDateTime = stamp.LowPart;
  now.dwHighDateTime = stamp.HighPart;
  SetFileTime(file, nullptr, nullptr, &now);
  CloseHandle(file);
  return true;
}
#else
inline std::wstring SettingsFilePath(const std::wstring& folder) {
  return folder + L"/" + kSettingsFileName;
}

// The same on Linux, with the settings file's path as UTF-8 and 8-bit (UTF-8) names and values.
inline bool WriteSimulatedReaderSetting(const std::string& settingsFile, const char* section,
                                        const char* key, const char* value) {
  // The module re-reads the file while a call of another thread waits on it: the new settings
  // are written beside it and renamed over it, so it never reads a half-written file.
  const std::string next = settingsFile + ".next";
  {
    std::ifstream current(settingsFile, std::ios::binary);
    std::ostringstream text;
    if (current && current.peek() != std::ifstream::traits_type::eof()) text << current.rdbuf();
    std::ofstream copy(next, std::ios::binary | std::ios::trunc);
    copy << idmod::ProfileTextWithEntry(text.str(), section, key, value);
    if (!copy) return false;
  }
  if (rename(next.c_str(), settingsFile.c_str()) != 0) {
    unlink(next.c_str());
    return false;
  }
  static timespec last{};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec < last.tv_sec || (now.tv_sec == last.tv_sec && now.tv_nsec <= last.tv_nsec)) {
    now = last;
    now.tv_nsec += 1000000;
    if (now.tv_nsec >= 1000000000) {
      now.tv_sec += 1;
      now.tv_nsec -= 1000000000;
    }
  }
  last = now;
  const timespec times[2] = {now, now};
  utimensat(AT_FDCWD, settingsFile.c_str(), times, 0);
  return true;
}
#endif

}  // namespace idmod::sim
