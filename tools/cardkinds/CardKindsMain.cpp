// card-kinds: the hosts' tables of which fields each card kind carries, from the library's
// card-kind table. "json" writes the file that the service, the Python package and the web page
// read; "header" writes the demo hosts' C++ table (they are built against Idmod.h alone). The build
// writes both, and a test compares them with the copies that ship in the tree (scripts/card-kinds
// writes those again).
#include <cstdio>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "core/kinds/CardKindTable.h"

namespace {

using idmod::CardKindRules;
using idmod::HostFieldRow;
using Json = nlohmann::ordered_json;

std::string LetterOf(const CardKindRules& rules) {
  return rules.letter == '\0' ? std::string() : std::string(1, rules.letter);
}

std::string JsonTable() {
  Json kinds = Json::array();
  for (const CardKindRules& rules : idmod::kCardKindTable) {
    Json fields = Json::array();
    for (const HostFieldRow& field : rules.hostFields) {
      fields.push_back({{"name", field.name},
                        {"accessor", field.accessor},
                        {"numeric", field.numeric},
                        {"attribute", field.attribute},
                        {"en", field.english},
                        {"zh", field.chinese}});
    }
    kinds.push_back({{"kind", static_cast<int>(rules.kind)},
                     {"key", rules.key},
                     {"letter", LetterOf(rules)},
                     {"title", rules.title},
                     {"issuesNum", idmod::CarriesIssueCount(rules)},
                     {"fields", fields}});
  }
  Json table = {{"about",
                 "The fields each card kind carries, generated from the library's card-kind "
                 "table (tools/cardkinds); do not edit: scripts/card-kinds writes it again."},
                {"kinds", kinds}};
  return table.dump(2, ' ', false) + "\n";
}

// The constant names of Idmod.h, by the kind's number.
const char* const kKindConstants[] = {"IDMOD_CARD_RESIDENT", "IDMOD_CARD_FOREIGN_OLD",
                                      "IDMOD_CARD_PERMIT", "IDMOD_CARD_FOREIGN_NEW"};

std::string ArrayName(const CardKindRules& rules) {
  std::string name = "k";
  bool upper = true;
  for (const char* c = rules.key; *c != '\0'; ++c) {
    if (*c == '-') {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(*c - 'a' + 'A') : *c;
    upper = false;
  }
  return name + "Fields";
}

std::string Quoted(const char* text) { return Json(text).dump(); }

std::string HeaderTable() {
  std::string out =
      "// The fields each card kind carries, generated from the library's card-kind table\n"
      "// (tools/cardkinds); do not edit: scripts/card-kinds writes it again. CardFields.h\n"
      "// declares the types.\n"
      "#pragma once\n\n"
      "namespace idmod_examples {\n";
  for (const CardKindRules& rules : idmod::kCardKindTable) {
    out += "\ninline const CardField " + ArrayName(rules) + "[] = {\n";
    for (const HostFieldRow& field : rules.hostFields) {
      out += "    {" + Quoted(field.english) + ", " + Quoted(field.name) + ", " + field.accessor +
             ", " + (field.numeric ? "true" : "false") + "},\n";
    }
    out += "};\n";
  }
  out += "\ninline const CardKindInfo kCardKinds[] = {\n";
  for (const CardKindRules& rules : idmod::kCardKindTable) {
    out += std::string("    {") + kKindConstants[static_cast<int>(rules.kind)] + ", " +
           Quoted(rules.key) + ",\n     " + Quoted(rules.title) + ",\n     " + ArrayName(rules) +
           ", " + std::to_string(rules.hostFields.size()) + ", " +
           (idmod::CarriesIssueCount(rules) ? "true" : "false") + "},\n";
  }
  out += "};\n\n}  // namespace idmod_examples\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  static_assert(std::size(kKindConstants) == std::size(idmod::kCardKindTable));
  std::string text;
  if (argc == 3 && std::strcmp(argv[1], "json") == 0) {
    text = JsonTable();
  } else if (argc == 3 && std::strcmp(argv[1], "header") == 0) {
    text = HeaderTable();
  } else {
    std::fprintf(stderr, "usage: card-kinds json|header FILE\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}
