// Idmod.dll installed as a host would have it: a folder with the library, the simulated reader
// module in both flavours and the photo decoder beside it, the sample cards copied in, and the
// simulated reader's settings file naming the card on the reader (no call trace, so the module
// does no work a real one would not).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace idmod::bench {

using ReadContentFn = int(__stdcall*)(int readMode);
using PortFn = int(__stdcall*)(int port);
using NoArgumentFn = int(__stdcall*)();
using WideFieldFn = int(__stdcall*)(wchar_t* buffer, int* size);
using AnsiFieldFn = int(__stdcall*)(char* buffer, int* size);
using BlockFieldFn = int(__stdcall*)(unsigned char* buffer, int* size);

class InstalledLibrary {
 public:
  // Lays out `folder` afresh from the build's bin folder and the sample cards folder.
  InstalledLibrary(const std::wstring& folder, const std::wstring& samplesFolder);
  ~InstalledLibrary();
  InstalledLibrary(const InstalledLibrary&) = delete;
  InstalledLibrary& operator=(const InstalledLibrary&) = delete;

  // Empty when the folder is ready; otherwise what went wrong.
  const std::string& Problem() const { return problem_; }
  const std::wstring& Folder() const { return folder_; }
  std::wstring File(const std::wstring& name) const { return folder_ + L"\\" + name; }

  // Loads the library and opens the USB port; false (with Problem()) when either fails.
  bool Open();
  HMODULE Module() const { return module_; }
  // The export `name` as a function of type Fn, or nullptr.
  template <class Fn>
  Fn Export(const char* name) const {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(RawExport(name)));
  }

  // Puts the sample card on the simulated reader.
  void PutCard(const wchar_t* sample);
  int Read(int readMode) const { return read_(readMode); }

 private:
  FARPROC RawExport(const char* name) const;

  std::wstring folder_;
  std::string problem_;
  HMODULE module_ = nullptr;
  ReadContentFn read_ = nullptr;
  bool portOpen_ = false;
};

std::wstring ExecutableFolder();
std::vector<uint8_t> ReadWholeFile(const std::wstring& path);
std::string Narrow(const std::wstring& text);

}  // namespace idmod::bench
