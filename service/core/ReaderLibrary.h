// The exports of the reader library that the service calls, bound by name at start. The table is
// portable: the Windows shell fills it from Idmod.dll (GetProcAddress), the Linux shell from
// libidmod.so (dlsym). Nothing else in the service knows how the library was loaded.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace idmod_service {

#if defined(_WIN32)
#define IDMOD_SERVICE_CALL __stdcall
using LibraryChar = wchar_t;  // UTF-16 on Windows
#else
#define IDMOD_SERVICE_CALL
using LibraryChar = uint16_t;  // the library's UTF-16 code units elsewhere
#endif

using NoArgument = int(IDMOD_SERVICE_CALL*)();
using IntArgument = int(IDMOD_SERVICE_CALL*)(int);
using WideText = int(IDMOD_SERVICE_CALL*)(LibraryChar*, int*);
using NarrowText = int(IDMOD_SERVICE_CALL*)(char*, int*);
using Bytes = int(IDMOD_SERVICE_CALL*)(unsigned char*, int*);

struct ReaderLibrary {
  NoArgument Idmod_GetVersion = nullptr;
  int(IDMOD_SERVICE_CALL* Idmod_SetOption)(const LibraryChar*, const LibraryChar*) = nullptr;
  int(IDMOD_SERVICE_CALL* Idmod_GetLastError)(int*, LibraryChar*, int*) = nullptr;
  int(IDMOD_SERVICE_CALL* Idmod_FindReader)(int*) = nullptr;
  IntArgument RDK_InitComm = nullptr;
  NoArgument RDK_CloseComm = nullptr;
  NoArgument RDK_FindCard = nullptr;
  NoArgument RDK_SelectCard = nullptr;
  NoArgument RDK_Authenticate = nullptr;
  NoArgument RDK_CardInPosition = nullptr;
  IntArgument RDK_Read_Content = nullptr;
  int(IDMOD_SERVICE_CALL* RDK_GetSAMIDU)(LibraryChar*) = nullptr;
  int(IDMOD_SERVICE_CALL* DecodeWltData)(unsigned char*, unsigned char*) = nullptr;
  WideText GetCertTypeU = nullptr;
  int(IDMOD_SERVICE_CALL* GetSexCode)(int*, int*) = nullptr;
  int(IDMOD_SERVICE_CALL* GetIssuesNum)(int*) = nullptr;
  NarrowText Getbase64JpgData = nullptr;
  WideText Getbase64FrontBMPDataU = nullptr;
  WideText Getbase64backBMPDataU = nullptr;
  Bytes GetFPDate = nullptr;
  // Optional: null with a library that has no faces for print.
  int(IDMOD_SERVICE_CALL* Idmod_GetPrintFace)(int, int, int, unsigned char*, int*) = nullptr;
  // The text field accessors of every card kind, by export name (CardFieldTable).
  std::map<std::string, WideText> fields;
};

// A loaded library: the table, and whatever keeps the library loaded while the table is used.
class LoadedLibrary {
 public:
  virtual ~LoadedLibrary() = default;
  virtual const ReaderLibrary& Calls() const = 0;
};

struct LibraryLoad {
  std::unique_ptr<LoadedLibrary> library;  // null when the library or an export is missing
  std::string failure;                     // what was missing, in words
};

// Fills `calls` with every export above, asking `find` for each by its plain name. Returns the
// first name `find` gave no address for; empty when every export was found.
std::string BindReaderLibrary(ReaderLibrary& calls,
                              const std::function<void*(const char* name)>& find);

// Loads the reader library from the program's own folder and binds every export above. The
// platform shell implements it.
LibraryLoad LoadReaderLibrary(const std::string& programFolderUtf8);

}  // namespace idmod_service
