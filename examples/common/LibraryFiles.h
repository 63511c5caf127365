// The files Idmod.dll leaves behind: which, where, and what they hold.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace idmod_examples {

struct LibraryFile {
  const wchar_t* name;
  bool inTempWorkFolder;  // else in the folder of Idmod.dll
  const char* content;
};

inline const LibraryFile kLibraryFiles[] = {
    {L"wz.txt", false,
     "text export, one field per line in the ANSI code page; read mode 2: the raw text record"},
    {L"xp.wlt", false, "compressed photo as read from the card, 1024 bytes"},
    {L"fp.dat", false, "fingerprint block, 1024 bytes (zero when the card holds none)"},
    {L"zp.bmp", false, "photo bitmap, 102 x 126, 38862 bytes (read mode 4)"},
    {L"front.bmp", false, "front face of a resident identity card or residence permit"},
    {L"back.bmp", false, "back face of a resident identity card or residence permit"},
    {L"ForeignerFront.bmp", false, "front face of an old-generation foreign card"},
    {L"Foreignerback.bmp", false, "back face of an old-generation foreign card"},
    {L"NewForeignerFront.bmp", false, "front face of a new-generation foreign card"},
    {L"NewForeignerback.bmp", false, "back face of a new-generation foreign card"},
    {L"front.jpg", false, "front face of the last card as JPEG"},
    {L"back.jpg", false, "back face of the last card as JPEG"},
    {L"config.ini", true, "the last port opened ([Connection] Port)"},
    {L"zp.bmp", true, "the last photo decoded"},
};

// The folder of the loaded Idmod.dll, without a trailing backslash.
inline std::wstring LibraryFolder() {
  HMODULE module = GetModuleHandleW(L"Idmod.dll");
  std::vector<wchar_t> path(32768);
  DWORD n = module ? GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size())) : 0;
  std::wstring folder(path.data(), n);
  size_t cut = folder.find_last_of(L'\\');
  return cut == std::wstring::npos ? std::wstring() : folder.substr(0, cut);
}

// The library's temp work folder: the user's temporary folder + "vuzevadiriv\".
inline std::wstring TempWorkFolder() {
  wchar_t path[MAX_PATH + 1] = {};
  DWORD n = GetTempPathW(MAX_PATH + 1, path);
  std::wstring folder(path, n <= MAX_PATH ? n : 0);
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  return folder + L"vuzevadiriv";
}

inline std::wstring PathOf(const LibraryFile& file) {
  return (file.inTempWorkFolder ? TempWorkFolder() : LibraryFolder()) + L"\\" + file.name;
}

struct WrittenFile {
  std::wstring path;
  uint64_t bytes;
  const char* content;
};

struct FileStamp {
  bool exists;
  uint64_t written;
  uint64_t bytes;
};

// Last-write time and size of each of kLibraryFiles, to learn afterwards which ones a call
// wrote. Stamps rather than a clock reading: a file system may date a write slightly before the
// moment the clock gave.
inline std::vector<FileStamp> StampLibraryFiles() {
  std::vector<FileStamp> stamps;
  for (const LibraryFile& file : kLibraryFiles) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    FileStamp stamp = {false, 0, 0};
    if (GetFileAttributesExW(PathOf(file).c_str(), GetFileExInfoStandard, &data)) {
      stamp.exists = true;
      stamp.written = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                      data.ftLastWriteTime.dwLowDateTime;
      stamp.bytes = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    stamps.push_back(stamp);
  }
  return stamps;
}

// The library's files created or rewritten since `before` was taken.
inline std::vector<WrittenFile> FilesChangedSince(const std::vector<FileStamp>& before) {
  std::vector<FileStamp> after = StampLibraryFiles();
  std::vector<WrittenFile> changed;
  for (size_t i = 0; i < after.size() && i < before.size(); ++i) {
    if (!after[i].exists) continue;
    if (before[i].exists && before[i].written == after[i].written &&
        before[i].bytes == after[i].bytes) {
      continue;
    }
    changed.push_back({PathOf(kLibraryFiles[i]), after[i].bytes, kLibraryFiles[i].content});
  }
  return changed;
}

}  // namespace idmod_examples
