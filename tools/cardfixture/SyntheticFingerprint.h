// A stand-in for the fingerprint block of a card: the library only stores and hands out these
// 1024 bytes, so any content serves as long as each holder's differs and stays the same.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace idmod::cardfixture {

constexpr size_t kFingerprintBlockSize = 1024;

// Two 512-byte halves, one per finger, each the tag "SFP" and the finger number (1 or 2)
// followed by bytes from a generator seeded with the seed text (the holder's number, say).
std::vector<uint8_t> SyntheticFingerprint(std::string_view seedText);

}  // namespace idmod::cardfixture
