#include "core/reader/ModuleEntryPoints.h"

#include <type_traits>

namespace idmod {
namespace {

// One row per entry point, in the order the binding resolves them. Rows with
// a fallback name try that name when the first is missing ("GetBmp", else
// "unpack"); the message then names the pair as "RDK_GetBmp".
struct EntryRow {
  const char* name;
  const char* fallback;
  const char* messageName;
  ModuleSource source;
  bool required;
  void (*slot)(ModuleEntryPoints&, void*);
  void (*fallbackSlot)(ModuleEntryPoints&, void*);
};

template <auto Member>
void Assign(ModuleEntryPoints& entry, void* address) {
  using Fn = std::remove_reference_t<decltype(entry.*Member)>;
  entry.*Member = reinterpret_cast<Fn>(address);
}

#define IDMOD_SLOT(member) &Assign<&ModuleEntryPoints::member>

constexpr ModuleSource kReader = ModuleSource::Reader;
constexpr ModuleSource kPhoto = ModuleSource::Photo;

const EntryRow kEntryTable[] = {
    {"SDT_OpenPort", nullptr, "SDT_OpenPort", kReader, true, IDMOD_SLOT(OpenPort), nullptr},
    {"SDT_ClosePort", nullptr, "SDT_ClosePort", kReader, true, IDMOD_SLOT(ClosePort), nullptr},
    {"SDT_StartFindIDCard", nullptr, "SDT_StartFindIDCard", kReader, true,
     IDMOD_SLOT(StartFindIDCard), nullptr},
    {"SDT_SelectIDCard", nullptr, "SDT_SelectIDCard", kReader, true, IDMOD_SLOT(SelectIDCard),
     nullptr},
    {"SDT_ReadBaseMsg", nullptr, "SDT_ReadBaseMsg", kReader, true, IDMOD_SLOT(ReadBaseMsg),
     nullptr},
    {"SDT_ReadBaseFPMsg", nullptr, "SDT_ReadBaseFPMsg", kReader, false, IDMOD_SLOT(ReadBaseFPMsg),
     nullptr},
    {"SDT_ReadNewAppMsg", nullptr, "SDT_ReadNewAppMsg", kReader, true, IDMOD_SLOT(ReadNewAppMsg),
     nullptr},
    {"SDT_GetSAMStatus", nullptr, "SDT_GetSAMStatus", kReader, true, IDMOD_SLOT(GetSAMStatus),
     nullptr},
    {"SDT_GetSAMID", nullptr, "SDT_GetSAMID", kReader, true, IDMOD_SLOT(GetSAMID), nullptr},
    {"SDT_GetSAMIDToStr", nullptr, "SDT_GetSAMIDToStr", kReader, true, IDMOD_SLOT(GetSAMIDToStr),
     nullptr},
    {"SDT_SetMaxRFByte", nullptr, "SDT_SetMaxRFByte", kReader, true, IDMOD_SLOT(SetMaxRFByte),
     nullptr},
    {"SDT_SetCOMBaud", nullptr, "SDT_SetCOMBaud", kReader, false, IDMOD_SLOT(SetCOMBaud), nullptr},
    {"GetBmp", "unpack", "RDK_GetBmp", kPhoto, true, IDMOD_SLOT(GetBmp), IDMOD_SLOT(Unpack)},
    {"SDT_CardInPosition", nullptr, "SDT_CardInPosition", kReader, false,
     IDMOD_SLOT(CardInPosition), nullptr},
    {"SDT_SwitchAntenna", nullptr, "SDT_SwitchAntenna", kReader, false, IDMOD_SLOT(SwitchAntenna),
     nullptr},
};

#undef IDMOD_SLOT

}  // namespace

bool BindEntryPoints(EntryPointLookup lookup, void* context, ModuleEntryPoints& entry,
                     MissingEntryPoint& missing) {
  missing = MissingEntryPoint{};
  for (const EntryRow& row : kEntryTable) {
    if (void* found = lookup(context, row.source, row.name)) {
      row.slot(entry, found);
      continue;
    }
    if (row.fallback != nullptr) {
      if (void* alternative = lookup(context, row.source, row.fallback)) {
        row.fallbackSlot(entry, alternative);
        continue;
      }
    }
    if (row.required) {
      missing = MissingEntryPoint{row.name, row.fallback, row.messageName, row.source};
      return false;
    }
  }
  return true;
}

}  // namespace idmod
