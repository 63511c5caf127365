// A folder that holds a copy of Idmod.dll with the simulated libraries beside
// it, as a host installation would: the test picks which reader-module and
// photo-decoder builds sit there, puts a card on the simulated reader, loads
// the library from that folder and reads the calls the module received.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace idmod::test {

struct ModuleCall {
  std::string flavour;  // file name of the module that received the call
  std::string entry;
  std::vector<std::string> args;
};

struct FolderSetup {
  // Build outputs copied in under the run-time names; empty leaves it out.
  std::wstring usbLibrary = L"sdtapi_U.dll";
  std::wstring serialLibrary = L"sdtapi_D.dll";
  std::wstring photoLibrary = L"WltRS.dll";
  // Folder name under the scratch folder (may hold several levels); empty picks a unique one.
  std::wstring name;
};

class LibraryFolder {
 public:
  explicit LibraryFolder(const FolderSetup& setup = FolderSetup());
  ~LibraryFolder();
  LibraryFolder(const LibraryFolder&) = delete;
  LibraryFolder& operator=(const LibraryFolder&) = delete;

  const std::wstring& Path() const { return path_; }
  std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }

  // Loads the folder's Idmod.dll through `viaPath` (default: its full path).
  void Load(const std::wstring& viaPath = std::wstring());
  void Unload();
  bool Loaded() const { return module_ != nullptr; }
  HMODULE Module() const { return module_; }

  template <class Fn>
  Fn Export(const char* name) const {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  // Shorthand for the exports that take no argument or one int.
  int Call(const char* name) const;
  int Call(const char* name, int argument) const;

  // The simulated reader's settings file, "sdtapi.ini" beside the module.
  void SetSetting(const wchar_t* section, const wchar_t* key, const std::wstring& value);
  void RemoveSetting(const wchar_t* section, const wchar_t* key);
  void ForceResult(const char* entry, int result);
  void ClearForcedResults();
  // Writes `fixtureBytes` as the card on the reader.
  void PutCard(const std::vector<uint8_t>& fixtureBytes);
  void PutCardFile(const std::wstring& fixturePath);
  void RemoveCard();

  std::vector<ModuleCall> Calls() const;
  std::vector<ModuleCall> CallsTo(const std::string& entry) const;
  void ClearCalls();

 private:
  std::wstring SettingsFile() const;

  std::wstring path_;
  HMODULE module_ = nullptr;
};

// Folder of the running test executable: the build's bin folder, where
// Idmod.dll and every simulated library are built.
std::wstring BuildBinFolder();
// Full path of the folder that holds every test's library folders.
std::wstring ScratchFolder();
bool FileExists(const std::wstring& path);
std::vector<uint8_t> ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes);
void DeleteTree(const std::wstring& path);
// The sample card fixture samples/cards/<name>.card of the source tree.
std::wstring SampleCardPath(const std::wstring& name);
// Every sample card, with the face files that its kind's mode-1 read writes.
struct SampleCard {
  const wchar_t* card;
  const wchar_t* frontFile;
  const wchar_t* backFile;
};
extern const SampleCard kSampleCards[8];
const SampleCard& SampleCardNamed(const std::wstring& card);
// A minimal card: a 256-byte text record whose kind byte is `kindByte`.
std::vector<uint8_t> MinimalCardFixture(char kindByte = ' ');

}  // namespace idmod::test
