/*
 * Loads the reader and photo DLLs and fills one table of function pointers from them. A static
 * table drives the binding: each row names an export, the DLL it comes from and the function that
 * stores its address. Loading stops at the first required export that cannot be found, after
 * showing a message box; unloading clears the pointers and frees both DLLs.
 */
#include "reader/ModuleBinding.h"

#include <type_traits>

namespace idmod {
namespace {

enum class Source { Reader, Photo };

// One row per entry point, in the order the binding resolves them. Rows with
// a fallback name try that name when the first is missing ("GetBmp", else
// "unpack"); the message then names the pair as "RDK_GetBmp".
struct EntryRow {
  const char* name;
  const char* fallback;
  const wchar_t* messageName;
  Source source;
  bool required;
  // The fallback has a slot of its own, so the two exports land in different members and need not
  // share a signature.
  void (*slot)(ModuleEntryPoints&, FARPROC);
  void (*fallbackSlot)(ModuleEntryPoints&, FARPROC);
};

// The member is a template argument, so each instantiation is a plain function of one common type
// that a table row can point to, while the cast still takes its type from the member.
template <auto Member>
void Assign(ModuleEntryPoints& entry, FARPROC address) {
  using Fn = std::remove_reference_t<decltype(entry.*Member)>;
  entry.*Member = reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
}

#define IDMOD_SLOT(member) &Assign<&ModuleEntryPoints::member>

const EntryRow kEntryTable[] = {
    {"SDT_OpenPort", nullptr, L"SDT_OpenPort", Source::Reader, true, IDMOD_SLOT(OpenPort), nullptr},
    {"SDT_ClosePort", nullptr, L"SDT_ClosePort", Source::Reader, true, IDMOD_SLOT(ClosePort),
     nullptr},
    {"SDT_StartFindIDCard", nullptr, L"SDT_StartFindIDCard", Source::Reader, true,
     IDMOD_SLOT(StartFindIDCard), nullptr},
    {"SDT_SelectIDCard", nullptr, L"SDT_SelectIDCard", Source::Reader, true,
     IDMOD_SLOT(SelectIDCard), nullptr},
    {"SDT_ReadBaseMsg", nullptr, L"SDT_ReadBaseMsg", Source::Reader, true, IDMOD_SLOT(ReadBaseMsg),
     nullptr},
    {"SDT_ReadBaseFPMsg", nullptr, L"SDT_ReadBaseFPMsg", Source::Reader, false,
     IDMOD_SLOT(ReadBaseFPMsg), nullptr},
    {"SDT_ReadNewAppMsg", nullptr, L"SDT_ReadNewAppMsg", Source::Reader, true,
     IDMOD_SLOT(ReadNewAppMsg), nullptr},
    {"SDT_GetSAMStatus", nullptr, L"SDT_GetSAMStatus", Source::Reader, true,
     IDMOD_SLOT(GetSAMStatus), nullptr},
    {"SDT_GetSAMID", nullptr, L"SDT_GetSAMID", Source::Reader, true, IDMOD_SLOT(GetSAMID), nullptr},
    {"SDT_GetSAMIDToStr", nullptr, L"SDT_GetSAMIDToStr", Source::Reader, true,
     IDMOD_SLOT(GetSAMIDToStr), nullptr},
    {"SDT_SetMaxRFByte", nullptr, L"SDT_SetMaxRFByte", Source::Reader, true,
     IDMOD_SLOT(SetMaxRFByte), nullptr},
    {"SDT_SetCOMBaud", nullptr, L"SDT_SetCOMBaud", Source::Reader, false, IDMOD_SLOT(SetCOMBaud),
     nullptr},
    {"GetBmp", "unpack", L"RDK_GetBmp", Source::Photo, true, IDMOD_SLOT(GetBmp),
     IDMOD_SLOT(Unpack)},
    {"SDT_CardInPosition", nullptr, L"SDT_CardInPosition", Source::Reader, false,
     IDMOD_SLOT(CardInPosition), nullptr},
    {"SDT_SwitchAntenna", nullptr, L"SDT_SwitchAntenna", Source::Reader, false,
     IDMOD_SLOT(SwitchAntenna), nullptr},
};

#undef IDMOD_SLOT

void ReportMissingEntry(const wchar_t* name) {
  std::wstring text = L"Could not get ";
  text += name;
  text += L" address!";
  MessageBoxW(nullptr, text.c_str(), L"", MB_OK);
}

}  // namespace

// DLLs already loaded are kept on a repeated call, but every row is resolved again. A false return
// leaves the DLLs loaded and the earlier rows bound until the unload method runs.
bool ModuleBinding::LoadModuleLibrary(const std::wstring& folder, const std::wstring& libraryName) {
  if (reader_ == nullptr) reader_ = LoadLibraryW((folder + L"\\" + libraryName).c_str());
  if (photo_ == nullptr) photo_ = LoadLibraryW((folder + L"\\WltRS.dll").c_str());

  for (const EntryRow& row : kEntryTable) {
    HMODULE module = row.source == Source::Reader ? reader_ : photo_;
    // A DLL that failed to load is reported through its first required row: without the reader DLL
    // the message names "SDT_OpenPort".
    FARPROC found = module ? GetProcAddress(module, row.name) : nullptr;
    if (found != nullptr) {
      row.slot(entry_, found);
      continue;
    }
    if (row.fallback != nullptr && module != nullptr) {
      FARPROC alternative = GetProcAddress(module, row.fallback);
      if (alternative != nullptr) {
        row.fallbackSlot(entry_, alternative);
        continue;
      }
    }
    // A missing optional export is passed over silently and its slot is not written.
    if (row.required) {
      ReportMissingEntry(row.messageName);
      return false;
    }
  }
  return true;
}

void ModuleBinding::UnloadModuleLibrary() {
  // The pointers lead into the DLLs, so they are cleared before the code they refer to is freed.
  entry_ = ModuleEntryPoints{};
  if (reader_ != nullptr) {
    FreeLibrary(reader_);
    reader_ = nullptr;
  }
  if (photo_ != nullptr) {
    FreeLibrary(photo_);
    photo_ = nullptr;
  }
}

}  // namespace idmod
