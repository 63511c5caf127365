#include "Base64Decoding.h"

namespace idmod::exports {
namespace {

int DigitValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::vector<uint8_t>> DecodeBase64(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  for (size_t group = 0; group < text.size(); group += 4) {
    const bool last = group + 4 == text.size();
    int padding = 0;
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
      const char c = text[group + i];
      if (c == '=' && last && i >= 2) {
        ++padding;
        value <<= 6;
        continue;
      }
      const int digit = DigitValue(c);
      if (digit < 0 || padding > 0) return std::nullopt;
      value = (value << 6) | uint32_t(digit);
    }
    out.push_back(uint8_t(value >> 16));
    if (padding < 2) out.push_back(uint8_t(value >> 8));
    if (padding < 1) out.push_back(uint8_t(value));
  }
  return out;
}

}  // namespace idmod::exports
