// Text records built from field values through the card-kind table's layout rows, the rows the
// decoder reads, so that a test names fields and never restates where they lie.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "RecordFields.h"
#include "TextRecordBuilder.h"
#include "core/kinds/TextRecordDecoding.h"

using CardText = idmod::cardfixture::TextRecordBuilder;

struct FieldValue {
  idmod::TextField field;
  std::u16string value;
};

// A blank card of the kind with its kind byte, then the given fields written in order.
inline CardText CardTextOf(idmod::CardKind kind, std::initializer_list<FieldValue> values) {
  CardText text(kind);
  for (const FieldValue& v : values) {
    EXPECT_TRUE(text.Set(v.field, v.value))
        << "the kind has no field " << idmod::cardfixture::TextFieldName(v.field);
  }
  return text;
}

inline CardText With(CardText text, idmod::TextField field, const std::u16string& value) {
  EXPECT_TRUE(text.Set(field, value))
      << "the kind has no field " << idmod::cardfixture::TextFieldName(field);
  return text;
}

// A fresh record decoded from the text as the text's kind.
inline std::unique_ptr<idmod::CardRecord> Decoded(const CardText& text) {
  auto record = FreshRecord();
  idmod::DecodeTextRecord(*record, text.Bytes().data(), text.Kind());
  return record;
}
