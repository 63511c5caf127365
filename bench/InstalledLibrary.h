// The library installed as a host would have it: a folder with the library, the simulated reader
// module in both flavours and the photo decoder beside it, the sample cards copied in, and the
// simulated reader's settings naming the card on the reader (no call trace, no delays, so the
// module does no work a real one would not).
#pragma once

#include <string>

#include "BenchHost.h"

namespace idmod::bench {

class InstalledLibrary {
 public:
  // Lays out `folder` afresh from the host's own folder and the sample cards folder.
  InstalledLibrary(const std::string& folder, const std::string& samplesFolder);
  ~InstalledLibrary();
  InstalledLibrary(const InstalledLibrary&) = delete;
  InstalledLibrary& operator=(const InstalledLibrary&) = delete;

  // Empty when the folder is ready; otherwise what went wrong.
  const std::string& Problem() const { return problem_; }
  const std::string& Folder() const { return folder_; }
  std::string File(const std::string& name) const { return folder_ + Host().separator + name; }
  std::string LibraryPath() const { return File(Host().builtLibraries[0]); }

  // Loads the library and opens the USB port; false (with Problem()) when either fails.
  bool Open();
  void* Handle() const { return handle_; }
  // The export `name` as a function of type Fn, or nullptr.
  template <class Fn>
  Fn Export(const char* name) const {
    return reinterpret_cast<Fn>(handle_ != nullptr ? FindExport(handle_, name) : nullptr);
  }

  // Puts the sample card on the simulated reader.
  void PutCard(const char* sample) { PutCardOnReader(folder_, sample); }
  int Read(int readMode) const { return read_(readMode); }

 private:
  std::string folder_;
  std::string problem_;
  void* handle_ = nullptr;
  ReadContentFn read_ = nullptr;
  bool portOpen_ = false;
};

constexpr int kUsbPort = 1001;

}  // namespace idmod::bench
