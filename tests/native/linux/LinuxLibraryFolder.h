// A folder that holds a copy of libidmod.so with the simulated libraries beside it, as a host
// installation on Linux would, for the cases only libidmod.so has (tests/exports holds those of
// every build): the test picks which reader-module and photo-decoder builds sit there, puts a
// card on the simulated reader, loads the library with dlopen and reads the calls the module
// received.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

#define IDMOD_API
#include "Idmod.h"

namespace idmod::test {

struct ModuleCall {
  std::string flavour;  // file name of the module that received the call
  std::string entry;
  std::vector<std::string> args;
};

struct FolderSetup {
  // Build outputs copied in under the run-time names; empty leaves it out.
  std::string usbLibrary = "libsdtapi_U.so";
  std::string serialLibrary = "libsdtapi_D.so";
  std::string photoLibrary = "libWltRS.so";
  // The build of the library copied in as libidmod.so.
  std::string library = "libidmod.so";
};

class LinuxLibraryFolder {
 public:
  explicit LinuxLibraryFolder(const FolderSetup& setup = FolderSetup());
  // A folder of the given name (may hold several levels) under the unique one.
  explicit LinuxLibraryFolder(const std::string& name, const FolderSetup& setup = FolderSetup());
  ~LinuxLibraryFolder();
  LinuxLibraryFolder(const LinuxLibraryFolder&) = delete;
  LinuxLibraryFolder& operator=(const LinuxLibraryFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  void Load();
  void Unload();
  void* Symbol(const char* name) const;
  template <class Fn>
  Fn Export(const char* name) const {
    return reinterpret_cast<Fn>(Symbol(name));
  }

  void SetSetting(const char* section, const char* key, const char* value);
  void PutSampleCard(const std::string& name);
  void RemoveCard();
  void TraceCalls();
  std::vector<ModuleCall> CallsTo(const std::string& entry) const;
  // Idmod.ini beside the library, read before the first binding.
  void WriteOptions(const std::string& text);

 private:
  std::string base_;
  std::string path_;
  void* library_ = nullptr;
};

// The export `name` of the folder's loaded library, typed as Idmod.h declares it.
#define IDMOD_FN(folder, name) (folder).Export<decltype(&::name)>(#name)

std::vector<uint8_t> ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);
std::string SampleCardPath(const std::string& name);
// "key = value" lines of the sample card's description (samples/cards/<name>.txt).
std::string SampleCardValue(const std::string& name, const std::string& key);
// UTF-16 text as UTF-8.
std::string Utf8(const std::u16string& text);

}  // namespace idmod::test
