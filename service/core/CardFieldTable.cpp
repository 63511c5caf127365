/*
 * Parses the embedded JSON once, on the first lookup, and answers from that table until the
 * process exits. Loading copies each string into storage the table owns, and the rows handed out
 * hold plain pointers into it, so callers free nothing. Text that does not parse to an object with
 * kinds leaves the table empty: lookups then give null and a count of zero.
 */
#include "CardFieldTable.h"

#include <deque>
#include <nlohmann/json.hpp>
#include <vector>

namespace idmod_service {
namespace {

// card-kinds.json beside this file, as the build embeds it: the library's card-kind table as
// tools/cardkinds emits it.
const char* const kCardKindsJson =
#include "CardKindsJson.inc"
    ;

struct FieldTable {
  std::deque<std::string> texts;  // every name the rows point into; a deque never moves them
  std::deque<std::vector<CardFieldName>> fields;
  std::vector<CardKindFields> kinds;
  std::vector<std::string> letters;
  std::vector<const char*> exportNames;

  const char* Keep(const std::string& text) { return texts.emplace_back(text).c_str(); }
};

FieldTable Load() {
  FieldTable table;
  const nlohmann::json json = nlohmann::json::parse(kCardKindsJson, nullptr, false);
  if (!json.is_object() || !json.contains("kinds")) return table;
  std::vector<std::string> seen;
  for (const auto& kind : json["kinds"]) {
    std::vector<CardFieldName>& fields = table.fields.emplace_back();
    for (const auto& field : kind["fields"]) {
      const std::string accessor = field["accessor"].get<std::string>();
      fields.push_back({table.Keep(field["name"].get<std::string>()), table.Keep(accessor),
                        field["numeric"].get<bool>()});
      bool known = false;
      for (const std::string& name : seen) known = known || name == accessor;
      // Kinds may share an accessor; a repeat still gets its row but adds no second export name.
      if (!known) {
        seen.push_back(accessor);
        table.exportNames.push_back(fields.back().exportName);
      }
    }
    // fields.data() is taken only after the inner loop, since a push_back that grows the vector
    // would move its rows.
    table.kinds.push_back({table.Keep(kind["key"].get<std::string>()),
                           table.Keep(kind["title"].get<std::string>()), fields.data(),
                           fields.size(), kind["issuesNum"].get<bool>()});
    // letters[i] belongs to kinds[i]; the lookup relies on both growing together.
    table.letters.push_back(kind["letter"].get<std::string>());
  }
  return table;
}

const FieldTable& Table() {
  static const FieldTable table = Load();
  return table;
}

}  // namespace

const CardKindFields* KindByCertType(const std::string& letter) {
  const FieldTable& table = Table();
  for (size_t i = 0; i < table.kinds.size(); ++i) {
    if (table.letters[i] == letter) return &table.kinds[i];
  }
  return nullptr;
}

const char* const* FieldExportNames(size_t& count) {
  count = Table().exportNames.size();
  return Table().exportNames.data();
}

}  // namespace idmod_service
