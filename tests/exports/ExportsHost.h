// The library as a host installs it, on either platform: a folder holding a copy of the library
// (Idmod.dll or libidmod.so) with the simulated reader module and photo decoder beside it. A test
// picks which builds of them sit there, puts a card on the simulated reader, loads the library
// from the folder, calls its exports by the names and types Idmod.h declares, and reads the calls
// the module received. The platform's part (loading, the build's folder, the reader's settings
// file, the 8-bit code page, pages of chosen access) lives in ExportsHostPosix.cpp and
// ExportsHostWin.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifndef IDMOD_API
#define IDMOD_API
#endif
#include "Idmod.h"

namespace idmod::exports {

namespace fs = std::filesystem;

struct ModuleCall {
  std::string flavour;  // file name of the module that received the call
  std::string entry;
  std::vector<std::string> args;
};

// The builds copied in under the run-time names, by build name ("sdtapi-no-openport"); an empty
// name leaves that library out.
struct HostSetup {
  std::string usbModule = "sdtapi_U";
  std::string serialModule = "sdtapi_D";
  std::string photoDecoder = "WltRS";
};

class HostFolder {
 public:
  explicit HostFolder(const HostSetup& setup = HostSetup());
  ~HostFolder();
  HostFolder(const HostFolder&) = delete;
  HostFolder& operator=(const HostFolder&) = delete;

  const fs::path& Path() const { return path_; }
  fs::path File(const std::string& name) const { return path_ / name; }

  void Load();
  void Unload();
  void* Symbol(const char* name) const;
  template <class Fn>
  Fn Export(const char* name) const {
    return reinterpret_cast<Fn>(Symbol(name));
  }

  // The exports that take no argument or one int, by name.
  int Call(const char* name) const;
  int Call(const char* name, int argument) const;

  // A key of the simulated reader's settings file beside the module; a null value removes it, a
  // null key the section.
  void SetSetting(const char* section, const char* key, const char* value);
  // Makes the module's entry point return `result`; cleared with the whole [Results] section.
  void ForceResult(const char* entry, int result);
  void ClearForcedResults();
  void PutSampleCard(const std::string& name);
  // Writes `fixture` (a card fixture file's bytes) as the card on the reader.
  void PutCard(const std::vector<uint8_t>& fixture);
  void RemoveCard();
  void TraceCalls();
  // Every call the modules received since the trace started or was cleared, in order.
  std::vector<ModuleCall> Calls() const;
  std::vector<ModuleCall> CallsTo(const std::string& entry) const;
  void ClearCalls();
  // Idmod.ini beside the library, read before the first binding.
  void WriteOptions(const std::string& text);

  // The last error's text as UTF-8 ("<none>" when it was not delivered) and its module code.
  std::string LastError(int* moduleCode = nullptr) const;
  int SetOption(const std::string& name, const std::string& value) const;

 private:
  fs::path base_;
  fs::path path_;
  void* library_ = nullptr;
};

// The export `name` of the folder's loaded library, typed as Idmod.h declares it.
#define IDMOD_FN(folder, name) (folder).Export<decltype(&::name)>(#name)

// The run-time file name of a library built as `name`: libNAME.so or NAME.dll.
std::string LibraryFile(const std::string& name);
// The library's own file name: libidmod.so or Idmod.dll.
std::string LibraryOwnFile();

std::vector<uint8_t> ReadFileBytes(const fs::path& path);
void WriteFileBytes(const fs::path& path, const std::vector<uint8_t>& bytes);
// Removes the file if it is there.
void RemoveFile(const fs::path& path);
// The file `name` of the library's temp work folder, in the user's temporary folder that the
// suite points at a scratch folder of its own for the whole run.
fs::path TempWorkFile(const std::string& name);
// A path as a host passes it to an export taking 8-bit text: in the ANSI code page on Windows, as
// its bytes on Linux.
std::string HostPath(const fs::path& path);
// The path in the form that reaches past the platform's usual path length (\\?\ on Windows).
fs::path LongPath(const fs::path& path);
// Whether the simulated module traces its unload (DETACH): its DllMain does; on Linux a
// destructor cannot tell a dlclose from the process's exit, so it does not.
extern const bool kModuleTracesUnload;
fs::path SampleCardPath(const std::string& name);
// "key = value" lines of the sample card's description (samples/cards/<name>.txt).
std::string SampleCardValue(const std::string& name, const std::string& key);
extern const char* const kSampleCards[8];
// A minimal card: a 256-byte text record of spaces whose kind byte is `kindByte`, and no photo.
std::vector<uint8_t> MinimalCardFixture(char kindByte = ' ');

std::string Utf8(const std::u16string& text);
std::u16string Utf16(const std::string& utf8);
// Text as an 8-bit accessor delivers it to this host: in the thread's ANSI code page on Windows,
// in the locale's character set on Linux; or in GBK (code page 936) when `gbk` is set.
std::string HostEightBit(const std::u16string& text, bool gbk = false);
// Makes the host's 8-bit character set one that carries every character of the sample cards
// where the platform lets a process choose it (the locale on Linux); undone when it goes.
class HostCharacterSet {
 public:
  HostCharacterSet();
  ~HostCharacterSet();

 private:
  std::string previous_;
};

// Sets the process's environment variable, as the library reads it; a null value removes it.
void SetVariable(const char* name, const char* value);
// Sets (or, with null, removes) an environment variable for one scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// How the call log ends its lines: CR LF on Windows, LF on Linux.
extern const char kLogLineEnd[];

// Two adjoining pages: the first of `first` access, the second of `second`.
enum class Access { kReadWrite, kReadOnly, kNone };
class HostPages {
 public:
  HostPages(Access first, Access second);
  ~HostPages();
  HostPages(const HostPages&) = delete;
  HostPages& operator=(const HostPages&) = delete;
  char* EndOfFirst(size_t bytes) const { return base_ + page_ - bytes; }
  char* Second() const { return base_ + page_; }

 private:
  size_t page_ = 0;
  char* base_ = nullptr;
};

// A host buffer of `size` bytes, each set to `fill`, whose last byte lies right before a page of
// `beyond` access: an export writing one byte past it faults instead of corrupting the host, and
// the write probe of a size declared past it must fail.
class EdgeBuffer {
 public:
  explicit EdgeBuffer(size_t size, uint8_t fill = 0xCC, Access beyond = Access::kNone);
  ~EdgeBuffer();
  EdgeBuffer(const EdgeBuffer&) = delete;
  EdgeBuffer& operator=(const EdgeBuffer&) = delete;
  uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  template <class T>
  T* As() const {
    return reinterpret_cast<T*>(data_);
  }
  std::vector<uint8_t> Bytes() const { return {data_, data_ + size_}; }
  // True while no byte differs from the fill.
  bool Untouched() const;

 private:
  char* base_ = nullptr;
  size_t mapped_ = 0;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  uint8_t fill_ = 0;
};

}  // namespace idmod::exports
