// An unattended front-desk host set up from the integration guide alone: Idmod.ini beside the
// library exactly as the guide prints it (the output folder moved under a scratch "application
// data" folder). It starts with both reader modules and the photo decoder missing and must
// attempt no window and name the cause; once the files are back its next discovery binds them,
// with no restart, and it reads the sample card in mode 1, every accessor and the faces from memory
// deliver, and no file appears anywhere: not beside the library, not in the output folder, not in
// the temp work folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Idmod.h"
#include "ImportHook.h"
#include "LibraryFolder.h"
#include "SimulatedReaderSettings.h"

namespace idmod::test {
namespace {

// The guide's example path; the test puts its own application-data folder in its place.
constexpr char kGuideAppData[] = "%LOCALAPPDATA%";

std::string Narrow(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring Widen(const std::string& utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring out(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), n);
  return out;
}

// The ini block that follows the guide's "unattended-ini" marker.
std::string GuideIni() {
  std::ifstream guide(IDMOD_INTEGRATION_GUIDE, std::ios::binary);
  std::stringstream all;
  all << guide.rdbuf();
  const std::string text = all.str();
  const size_t marker = text.find("<!-- snippet: unattended-ini -->");
  if (marker == std::string::npos) return {};
  const size_t open = text.find("```ini\n", marker);
  const size_t close = text.find("```", open + 7);
  if (open == std::string::npos || close == std::string::npos) return {};
  return text.substr(open + 7, close - open - 7);
}

// Every file below `folder`, with its size and last write, so a rewrite of the same bytes shows.
using Listing = std::map<std::wstring, std::pair<uint64_t, uint64_t>>;

void ListInto(const std::wstring& folder, const std::wstring& prefix, Listing& out) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ListInto(folder + L"\\" + name, prefix + name + L"\\", out);
    } else {
      const uint64_t size = (uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
      const uint64_t written = (uint64_t(found.ftLastWriteTime.dwHighDateTime) << 32) |
                               found.ftLastWriteTime.dwLowDateTime;
      out[prefix + name] = {size, written};
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

Listing Files(const std::wstring& folder) {
  Listing listing;
  ListInto(folder, L"", listing);
  return listing;
}

std::string Names(const Listing& listing) {
  std::string names;
  for (const auto& [name, stamp] : listing) names += " " + Narrow(name);
  return names.empty() ? " (none)" : names;
}

std::wstring TempWorkFolder() {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  return std::wstring(temp) + L"vuzevadiriv";
}

// Every message-box form that Idmod.dll may import from user32, answered without a window.
int g_windows = 0;
int WINAPI BoxW(HWND, LPCWSTR, LPCWSTR, UINT) { return ++g_windows, IDOK; }
int WINAPI BoxA(HWND, LPCSTR, LPCSTR, UINT) { return ++g_windows, IDOK; }
int WINAPI BoxExW(HWND, LPCWSTR, LPCWSTR, UINT, WORD) { return ++g_windows, IDOK; }
int WINAPI BoxExA(HWND, LPCSTR, LPCSTR, UINT, WORD) { return ++g_windows, IDOK; }
int WINAPI BoxIndirectW(const MSGBOXPARAMSW*) { return ++g_windows, IDOK; }
int WINAPI BoxIndirectA(const MSGBOXPARAMSA*) { return ++g_windows, IDOK; }

struct WindowHooks {
  explicit WindowHooks(HMODULE library) {
    const std::pair<const char*, void*> forms[] = {
        {"MessageBoxW", reinterpret_cast<void*>(&BoxW)},
        {"MessageBoxA", reinterpret_cast<void*>(&BoxA)},
        {"MessageBoxExW", reinterpret_cast<void*>(&BoxExW)},
        {"MessageBoxExA", reinterpret_cast<void*>(&BoxExA)},
        {"MessageBoxIndirectW", reinterpret_cast<void*>(&BoxIndirectW)},
        {"MessageBoxIndirectA", reinterpret_cast<void*>(&BoxIndirectA)}};
    for (const auto& [name, replacement] : forms) {
      hooks.push_back(std::make_unique<ImportHook>(library, "user32.dll", name, replacement));
    }
  }
  // The library shows its message through MessageBoxW: without that hook the count means nothing.
  bool Ready() const { return hooks.front()->Installed(); }
  std::vector<std::unique_ptr<ImportHook>> hooks;
};

using LastErrorFn = int(__stdcall*)(int*, wchar_t*, int*);
using FindReaderFn = int(__stdcall*)(int*);
using WideFn = int(__stdcall*)(wchar_t*, int*);
using BytesFn = int(__stdcall*)(unsigned char*, int*);
using FaceImageFn = int(__stdcall*)(int, int, unsigned char*, int*);

std::wstring LastError(const LibraryFolder& lib) {
  wchar_t text[512] = {};
  int size = static_cast<int>(sizeof text);
  if (lib.Export<LastErrorFn>("Idmod_GetLastError")(nullptr, text, &size) != 1) {
    return L"(not delivered)";
  }
  return text;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.rfind(prefix, 0) == 0;
}

std::wstring Field(const LibraryFolder& lib, const std::string& accessor) {
  std::vector<wchar_t> text(IDMOD_FIELD_SIZE / sizeof(wchar_t), L'\0');
  int size = IDMOD_FIELD_SIZE;
  if (lib.Export<WideFn>(accessor.c_str())(text.data(), &size) != 1) return L"(not delivered)";
  return text.data();
}

// The sample card's description: field = value, UTF-8.
std::map<std::string, std::string> SampleDescription(const std::wstring& card) {
  std::wstring path = SampleCardPath(card);
  path.replace(path.size() - 5, 5, L".txt");
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::istringstream text(std::string(bytes.begin(), bytes.end()));
  std::map<std::string, std::string> fields;
  std::string line;
  auto trim = [](std::string s) {
    s.erase(0, s.find_first_not_of(" \t\r"));
    s.erase(s.find_last_not_of(" \t\r") + 1);
    return s;
  };
  while (std::getline(text, line)) {
    line = line.substr(0, line.find('#'));
    const size_t equals = line.find('=');
    if (equals != std::string::npos)
      fields[trim(line.substr(0, equals))] = trim(line.substr(equals + 1));
  }
  return fields;
}

std::vector<uint8_t> Face(const LibraryFolder& lib, int side, int format) {
  // A face is far larger than a thread's stack should hold.
  std::vector<uint8_t> bytes(IDMOD_BASE64_FACE_SIZE);
  int size = IDMOD_BASE64_FACE_SIZE;
  if (lib.Export<FaceImageFn>("Idmod_GetFaceImage")(side, format, bytes.data(), &size) != 1) {
    return {};
  }
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

// Sets an environment variable of this process for one scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const wchar_t* name, const std::wstring& value) : name_(name) {
    wchar_t saved[32768];
    const DWORD length = GetEnvironmentVariableW(name, saved, 32768);
    had_ = length > 0 && length < 32768;
    if (had_) saved_ = saved;
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedEnvironment() { SetEnvironmentVariableW(name_, had_ ? saved_.c_str() : nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const wchar_t* name_;
  bool had_ = false;
  std::wstring saved_;
};

TEST(UnattendedHost, StartsWithoutModulesSilentlyAndReadsWithNoFileOnceTheyAreBack) {
  std::string ini = GuideIni();
  ASSERT_NE(std::string::npos, ini.find("Messages=0\n")) << "the guide's Idmod.ini:\n" << ini;
  ASSERT_NE(std::string::npos, ini.find("WriteFiles=0\n")) << ini;
  const size_t appData = ini.find(std::string("OutputFolder=") + kGuideAppData);
  ASSERT_NE(std::string::npos, appData) << ini;

  FolderSetup missing;
  missing.usbLibrary.clear();
  missing.serialLibrary.clear();
  missing.photoLibrary.clear();
  LibraryFolder lib(missing);
  lib.PutCardFile(SampleCardPath(L"resident"));
  // The simulated reader's own call trace would be a file the library never wrote.
  lib.SetSetting(sim::kTraceSection, sim::kTraceFileKey, L"");
  // The guide's file as it stands: the user's local application data is this test's own.
  const std::wstring appDataFolder = lib.Path() + L"\\AppData\\Local";
  const ScopedEnvironment localAppData(L"LOCALAPPDATA", appDataFolder);
  std::string iniLines;
  for (char c : ini) iniLines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  WriteFileBytes(lib.File(L"Idmod.ini"), std::vector<uint8_t>(iniLines.begin(), iniLines.end()));
  CreateDirectoryW(TempWorkFolder().c_str(), nullptr);

  const Listing moduleBefore = Files(lib.Path());
  const Listing tempBefore = Files(TempWorkFolder());

  // First start: no reader module, no photo decoder.
  lib.Load();
  g_windows = 0;
  {
    WindowHooks hooks(lib.Module());
    ASSERT_TRUE(hooks.Ready());
    int port = -7;
    EXPECT_EQ(0, lib.Export<FindReaderFn>("Idmod_FindReader")(&port));
    EXPECT_EQ(-7, port);
    EXPECT_TRUE(StartsWith(LastError(lib), L"NoModule: ")) << Narrow(LastError(lib));
    EXPECT_EQ(IDMOD_INITCOMM_NO_MODULE, lib.Call("RDK_InitComm", IDMOD_PORT_USB_FIRST));
    EXPECT_EQ(IDMOD_INITCOMM_NO_MODULE, lib.Call("RDK_InitComm", IDMOD_PORT_SERIAL_FIRST));
    EXPECT_EQ(IDMOD_READ_NO_MODULE, lib.Call("RDK_Read_Content", IDMOD_READ_MODE_FULL));
    // The missing file is named, with the system's words and number for what went wrong.
    const std::wstring why = LastError(lib);
    const std::wstring named =
        L"NoModule: the reader-module library or one of its required "
        L"entry points is missing: " +
        lib.File(L"sdtapi_D.dll") + L": ";
    EXPECT_TRUE(StartsWith(why, named.c_str())) << Narrow(why);
    EXPECT_NE(std::wstring::npos, why.find(L"(error 126)")) << Narrow(why);
    EXPECT_EQ(0, g_windows) << "a message box was attempted";

    // The module files come back: the catalogue calls still report no module until the
    // host's next discovery binds them again, with no restart.
    for (const wchar_t* file : {L"sdtapi_U.dll", L"sdtapi_D.dll", L"WltRS.dll"}) {
      ASSERT_TRUE(
          CopyFileW((BuildBinFolder() + L"\\" + file).c_str(), lib.File(file).c_str(), FALSE));
    }
    EXPECT_EQ(IDMOD_INITCOMM_NO_MODULE, lib.Call("RDK_InitComm", IDMOD_PORT_USB_FIRST));
    EXPECT_EQ(0, g_windows);
  }

  WindowHooks hooks(lib.Module());
  ASSERT_TRUE(hooks.Ready());
  int port = 0;
  ASSERT_EQ(1, lib.Export<FindReaderFn>("Idmod_FindReader")(&port)) << Narrow(LastError(lib));
  EXPECT_EQ(IDMOD_PORT_USB_FIRST, port);
  ASSERT_EQ(IDMOD_INITCOMM_OPENED, lib.Call("RDK_InitComm", port)) << Narrow(LastError(lib));
  ASSERT_EQ(IDMOD_AUTH_SELECTED, lib.Call("RDK_Authenticate"));
  ASSERT_EQ(IDMOD_READ_DONE, lib.Call("RDK_Read_Content", IDMOD_READ_MODE_FULL));
  EXPECT_EQ(L"Ok: no failure", LastError(lib));

  const std::map<std::string, std::string> card = SampleDescription(L"resident");
  for (const char* field : {"PeopleName", "PeopleBirthday", "PeopleAddress", "PeopleIDCode",
                            "Department", "StartDate", "EndDate"}) {
    const std::string accessor = std::string("Get") + field + "U";
    EXPECT_EQ(Widen(card.at(field)), Field(lib, accessor)) << field;
  }
  std::vector<uint8_t> photo(IDMOD_BMP_SIZE);
  int photoSize = IDMOD_BMP_SIZE;
  ASSERT_EQ(1, lib.Export<BytesFn>("GetBMPData")(photo.data(), &photoSize));
  EXPECT_EQ(IDMOD_BMP_SIZE, photoSize);
  EXPECT_EQ('B', photo[0]);
  std::vector<uint8_t> jpeg(IDMOD_JPG_SIZE);
  int jpegSize = IDMOD_JPG_SIZE;
  ASSERT_EQ(1, lib.Export<BytesFn>("GetJpgData")(jpeg.data(), &jpegSize));
  EXPECT_EQ(0xFF, jpeg[0]);
  EXPECT_EQ(0xD8, jpeg[1]);

  for (int side : {0, 1}) {
    const std::vector<uint8_t> bitmap = Face(lib, side, 0);
    ASSERT_GT(bitmap.size(), 54u) << "side " << side << ": " << Narrow(LastError(lib));
    EXPECT_EQ('B', bitmap[0]);
    EXPECT_EQ('M', bitmap[1]);
    const std::vector<uint8_t> faceJpeg = Face(lib, side, 1);
    ASSERT_GT(faceJpeg.size(), 4u) << "side " << side << ": " << Narrow(LastError(lib));
    EXPECT_EQ(0xFF, faceJpeg[0]);
    EXPECT_EQ(0xD8, faceJpeg[1]);
    EXPECT_EQ(0xD9, faceJpeg.back());
  }
  std::vector<wchar_t> front(IDMOD_BASE64_FACE_SIZE_U / sizeof(wchar_t));
  int frontSize = IDMOD_BASE64_FACE_SIZE_U;
  ASSERT_EQ(1, lib.Export<WideFn>("Getbase64FrontBMPDataU")(front.data(), &frontSize));
  EXPECT_GT(frontSize, 1000);
  EXPECT_EQ(IDMOD_CLOSECOMM_CLOSED, lib.Call("RDK_CloseComm"));
  EXPECT_EQ(0, g_windows) << "a message box was attempted";

  // Nothing written anywhere: the library folder holds what it held plus the three module files,
  // the local application data nothing (not even the output folder), the temp work folder what
  // it held.
  Listing moduleAfter = Files(lib.Path());
  for (const wchar_t* file : {L"sdtapi_U.dll", L"sdtapi_D.dll", L"WltRS.dll"}) {
    EXPECT_EQ(1u, moduleAfter.erase(file));
  }
  EXPECT_EQ(moduleBefore, moduleAfter)
      << "before:" << Names(moduleBefore) << "\nafter:" << Names(moduleAfter);
  const Listing output = Files(appDataFolder);
  EXPECT_TRUE(output.empty()) << "in the output folder:" << Names(output);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((appDataFolder + L"\\Hotel").c_str()));
  const Listing tempAfter = Files(TempWorkFolder());
  EXPECT_EQ(tempBefore, tempAfter)
      << "before:" << Names(tempBefore) << "\nafter:" << Names(tempAfter);

  // With files on again, a read puts them where %LOCALAPPDATA% in the file pointed.
  using SetOptionFn = int(__stdcall*)(const wchar_t*, const wchar_t*);
  ASSERT_EQ(1, lib.Export<SetOptionFn>("Idmod_SetOption")(L"WriteFiles", L"1"));
  ASSERT_EQ(IDMOD_INITCOMM_OPENED, lib.Call("RDK_InitComm", 1001));
  ASSERT_EQ(IDMOD_READ_DONE, lib.Call("RDK_Read_Content", IDMOD_READ_MODE_FULL));
  EXPECT_EQ(IDMOD_CLOSECOMM_CLOSED, lib.Call("RDK_CloseComm"));
  EXPECT_EQ(1u, Files(appDataFolder + L"\\Hotel\\Idmod").count(L"wz.txt"));
}

}  // namespace
}  // namespace idmod::test
