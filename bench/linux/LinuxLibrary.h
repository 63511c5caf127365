// libidmod.so installed as a host would have it: a folder with the library, the simulated reader
// module in both flavours and the photo decoder beside it, the sample cards copied in, and the
// simulated reader's settings file naming the card on the reader (no call trace, no delays).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace idmod::bench {

using ReadContentFn = int (*)(int readMode);
using PortFn = int (*)(int port);
using NoArgumentFn = int (*)();
using WideFieldFn = int (*)(uint16_t* buffer, int* size);
using AnsiFieldFn = int (*)(char* buffer, int* size);
using BlockFieldFn = int (*)(unsigned char* buffer, int* size);

class LinuxLibrary {
 public:
  // Lays out `folder` afresh from the bench's own folder and the sample cards folder.
  LinuxLibrary(const std::string& folder, const std::string& samplesFolder);
  ~LinuxLibrary();
  LinuxLibrary(const LinuxLibrary&) = delete;
  LinuxLibrary& operator=(const LinuxLibrary&) = delete;

  const std::string& Problem() const { return problem_; }
  const std::string& Folder() const { return folder_; }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }

  // Loads the library and opens the USB port; false (with Problem()) when either fails.
  bool Open();
  void* Handle() const { return handle_; }
  void* RawExport(const char* name) const;
  template <class Fn>
  Fn Export(const char* name) const {
    return reinterpret_cast<Fn>(RawExport(name));
  }

  // Puts the sample card on the simulated reader.
  void PutCard(const char* sample);
  int Read(int readMode) const { return read_(readMode); }

 private:
  std::string folder_;
  std::string problem_;
  void* handle_ = nullptr;
  ReadContentFn read_ = nullptr;
  bool portOpen_ = false;
};

std::string ExecutableFolder();
std::vector<uint8_t> ReadWholeFile(const std::string& path);
// Writes the simulated reader's settings in `folder` with the card `sample` on the reader.
void WriteReaderSettings(const std::string& folder, const char* sample);

}  // namespace idmod::bench
