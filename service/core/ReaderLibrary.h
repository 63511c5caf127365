// The exports of the reader library that the service calls, bound by name at start. The table is
// portable: the Windows shell fills it from Idmod.dll (GetProcAddress), the Linux shell from
// libidmod.so (dlsym). Nothing else in the service knows how the library was loaded.
#pragma once

#include <Idmod.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace idmod_service {

// The calls' types are those Idmod.h declares; the library is loaded at run time, so only the
// types are taken from it, never an import.
using LibraryChar = IDMOD_WCHAR;
using WideText = int(IDMOD_CALL*)(IDMOD_WCHAR*, int*);

#define IDMOD_SLOT(name) decltype(&::name) name = nullptr
struct ReaderLibrary {
  IDMOD_SLOT(Idmod_GetVersion);
  IDMOD_SLOT(Idmod_SetOption);
  IDMOD_SLOT(Idmod_GetLastError);
  IDMOD_SLOT(Idmod_FindReader);
  IDMOD_SLOT(RDK_InitComm);
  IDMOD_SLOT(RDK_CloseComm);
  IDMOD_SLOT(RDK_FindCard);
  IDMOD_SLOT(RDK_SelectCard);
  IDMOD_SLOT(RDK_Authenticate);
  IDMOD_SLOT(RDK_CardInPosition);
  IDMOD_SLOT(RDK_Read_Content);
  IDMOD_SLOT(RDK_GetSAMIDU);
  IDMOD_SLOT(DecodeWltData);
  IDMOD_SLOT(GetCertTypeU);
  IDMOD_SLOT(GetSexCode);
  IDMOD_SLOT(GetIssuesNum);
  IDMOD_SLOT(Getbase64JpgData);
  IDMOD_SLOT(Getbase64FrontBMPDataU);
  IDMOD_SLOT(Getbase64backBMPDataU);
  IDMOD_SLOT(GetFPDate);
  // Optional: null with a library that has no faces for print.
  IDMOD_SLOT(Idmod_GetPrintFace);
  // The text field accessors of every card kind, by export name (CardFieldTable).
  std::map<std::string, WideText> fields;
};
#undef IDMOD_SLOT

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
