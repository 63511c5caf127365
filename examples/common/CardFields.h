// The fields each card kind carries, in the order the card shows them, with a label for people,
// the card record's name for the field (as Idmod.h names it; the demo's JSON keys) and the
// UTF-16 accessor that delivers it. The tables (kCardKinds and each kind's fields) are in
// CardKindFields.h, generated from the library's card-kind table.
#pragma once

#include <Idmod.h>

#include <cstddef>
#include <string>

namespace idmod_examples {

using WideAccessor = int(IDMOD_CALL*)(IDMOD_WCHAR*, int*);
// UTF-16 text as the U functions deliver it (std::wstring on Windows).
using HostText = std::basic_string<IDMOD_WCHAR>;

struct CardField {
  const char* label;
  const char* name;
  WideAccessor accessor;
  bool numeric;  // delivered as decimal text, shown as a number in JSON
};

struct CardKindInfo {
  int kind;           // IDMOD_CARD_...
  const char* key;    // short name, as in the sample card files
  const char* title;  // for people
  const CardField* fields;
  size_t fieldCount;
  bool hasIssuesNum;
};

}  // namespace idmod_examples

// The tables themselves, generated from the library's card-kind table.
#include "CardKindFields.h"

namespace idmod_examples {

// Fetches one text field of the last card read; false when the library did not deliver it.
inline bool ReadTextField(WideAccessor accessor, HostText& text) {
  IDMOD_WCHAR buffer[IDMOD_FIELD_SIZE / sizeof(IDMOD_WCHAR)];
  int size = static_cast<int>(sizeof buffer);
  if (accessor(buffer, &size) != 1 || size < static_cast<int>(sizeof(IDMOD_WCHAR))) return false;
  text.assign(buffer, static_cast<size_t>(size) / sizeof(IDMOD_WCHAR) - 1);
  return true;
}

// The kind of the last card read, from the letter GetCertTypeU delivers; null when no card has
// been read.
inline const CardKindInfo* KindOfLastCard() {
  HostText letter;
  if (!ReadTextField(GetCertTypeU, letter)) return nullptr;
  int kind = IDMOD_CARD_RESIDENT;
  if (letter == HostText(1, IDMOD_CERT_LETTER_FOREIGN_OLD)) kind = IDMOD_CARD_FOREIGN_OLD;
  if (letter == HostText(1, IDMOD_CERT_LETTER_PERMIT)) kind = IDMOD_CARD_PERMIT;
  if (letter == HostText(1, IDMOD_CERT_LETTER_FOREIGN_NEW)) kind = IDMOD_CARD_FOREIGN_NEW;
  for (const CardKindInfo& info : kCardKinds) {
    if (info.kind == kind) return &info;
  }
  return nullptr;
}

}  // namespace idmod_examples
