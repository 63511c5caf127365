// The fields each card kind carries, named as read-card --json names them (the card record's
// names, as in Idmod.h), with the UTF-16 export that delivers each: card-kinds.json beside this
// file, generated from the library's card-kind table.
#pragma once

#include <cstddef>
#include <string>

namespace idmod_service {

struct CardFieldName {
  const char* name;        // JSON member
  const char* exportName;  // the U accessor
  bool numeric;            // decimal text, a number in JSON
};

struct CardKindFields {
  const char* kindName;  // read-card's kindName
  const char* title;     // read-card's title
  const CardFieldName* fields;
  size_t fieldCount;
  bool hasIssuesNum;
};

// The kind of the card by the letter GetCertTypeU delivers (UTF-8; empty for the resident card);
// null for a letter of no kind.
const CardKindFields* KindByCertType(const std::string& letter);

// Every export name the table uses, once each, for the binding.
const char* const* FieldExportNames(size_t& count);

}  // namespace idmod_service
