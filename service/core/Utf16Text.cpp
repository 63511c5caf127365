/*
 * Converts text between the library's UTF-16 units and the UTF-8 used elsewhere in the service.
 * Both directions go through a full code point, joining or splitting surrogate pairs as needed.
 * Malformed input doesn't stop a conversion: U+FFFD takes its place and reading goes on.
 */
#include "Utf16Text.h"

#include <cstdint>

namespace idmod_service {

std::string ToUtf8(const LibraryChar* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = static_cast<uint16_t>(text[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length) {
      uint32_t low = static_cast<uint16_t>(text[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98 80.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;  // an unpaired surrogate
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

LibraryString FromUtf8(const std::string& text) {
  LibraryString out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the number of continuation bytes; 4 marks a byte that cannot
    // begin a sequence.
    size_t extra = lead < 0x80         ? 0
                   : (lead >> 5) == 6  ? 1
                   : (lead >> 4) == 14 ? 2
                   : (lead >> 3) == 30 ? 3
                                       : 4;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes.
    uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    // A sequence cut short or broken is one replacement character for the bytes that began it.
    size_t valid = 0;
    bool ok = extra < 4;
    for (size_t k = 1; ok && k <= extra; ++k) {
      ok = i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
      if (ok) {
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        ++valid;
      }
    }
    if (!ok) {
      c = 0xFFFD;
      // Skips only the bytes that fitted. In E2 82 41 the first two become one U+FFFD, and 41 is
      // read again as "A".
      extra = valid;
    }
    i += extra + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<LibraryChar>(0xD800 + (c >> 10));
      out += static_cast<LibraryChar>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<LibraryChar>(c);
    }
  }
  return out;
}

}  // namespace idmod_service
