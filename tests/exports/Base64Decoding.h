// A strict Base64 decoder for checking the library's Base64 texts: standard
// alphabet, "=" padding only at the end, no line breaks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace idmod::exports {

// The decoded bytes, or nothing when the text is not well-formed Base64.
std::optional<std::vector<uint8_t>> DecodeBase64(const std::string& text);

}  // namespace idmod::exports
