// Builds a card's 256-byte text record field by field, the way a card stores it: UTF-16LE
// characters, each field padded on the right with spaces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class TextRecordBuilder {
 public:
  // Every character a space, as on a card whose fields are all blank; the kind byte is then 0x20.
  TextRecordBuilder() {
    for (size_t at = 0; at < bytes_.size(); at += 2) {
      bytes_[at] = 0x20;
      bytes_[at + 1] = 0x00;
    }
  }

  // Writes text at the byte offset, low byte first, and pads with spaces to byteWidth.
  TextRecordBuilder& Field(size_t byteOffset, size_t byteWidth, const std::u16string& text) {
    for (size_t i = 0; i * 2 < byteWidth; ++i) {
      const char16_t unit = i < text.size() ? text[i] : u' ';
      bytes_.at(byteOffset + 2 * i) = static_cast<uint8_t>(unit & 0xFF);
      bytes_.at(byteOffset + 2 * i + 1) = static_cast<uint8_t>(unit >> 8);
    }
    return *this;
  }

  TextRecordBuilder& Byte(size_t offset, uint8_t value) {
    bytes_.at(offset) = value;
    return *this;
  }

  TextRecordBuilder& Fill(size_t offset, size_t count, uint8_t value) {
    for (size_t i = 0; i < count; ++i) bytes_.at(offset + i) = value;
    return *this;
  }

  TextRecordBuilder& Kind(char kindByte) { return Byte(248, static_cast<uint8_t>(kindByte)); }

  const uint8_t* data() const { return bytes_.data(); }

 private:
  std::array<uint8_t, 256> bytes_{};
};
