// One table of the exports the service needs, bound the same way whichever shell loaded the
// library.
#include "CardFieldTable.h"
#include "ReaderLibrary.h"

namespace idmod_service {
namespace {

// Asks for one export and casts its address to the slot's own function type. A missing export
// leaves its slot unchanged, and only the first missing name is kept for the report.
template <typename Slot>
void Bind(const std::function<void*(const char*)>& find, const char* name, Slot& slot,
          std::string& missing) {
  void* address = find(name);
  if (address == nullptr) {
    if (missing.empty()) missing = name;
    return;
  }
  slot = reinterpret_cast<Slot>(address);
}

}  // namespace

std::string BindReaderLibrary(ReaderLibrary& c, const std::function<void*(const char*)>& find) {
  std::string missing;
#define IDMOD_BIND(name) Bind(find, #name, c.name, missing)
  IDMOD_BIND(Idmod_GetVersion);
  IDMOD_BIND(Idmod_SetOption);
  IDMOD_BIND(Idmod_GetLastError);
  IDMOD_BIND(Idmod_FindReader);
  IDMOD_BIND(RDK_InitComm);
  IDMOD_BIND(RDK_CloseComm);
  IDMOD_BIND(RDK_FindCard);
  IDMOD_BIND(RDK_SelectCard);
  IDMOD_BIND(RDK_Authenticate);
  IDMOD_BIND(RDK_CardInPosition);
  IDMOD_BIND(RDK_Read_Content);
  IDMOD_BIND(RDK_GetSAMIDU);
  IDMOD_BIND(DecodeWltData);
  IDMOD_BIND(GetCertTypeU);
  IDMOD_BIND(GetSexCode);
  IDMOD_BIND(GetIssuesNum);
  IDMOD_BIND(Getbase64JpgData);
  IDMOD_BIND(Getbase64FrontBMPDataU);
  IDMOD_BIND(Getbase64backBMPDataU);
  IDMOD_BIND(GetFPDate);
#undef IDMOD_BIND
  // A library without the faces for print still serves everything else.
  c.Idmod_GetPrintFace =
      reinterpret_cast<decltype(c.Idmod_GetPrintFace)>(find("Idmod_GetPrintFace"));
  size_t count = 0;
  const char* const* names = FieldExportNames(count);
  for (size_t i = 0; i < count; ++i) Bind(find, names[i], c.fields[names[i]], missing);
  return missing;
}

}  // namespace idmod_service
