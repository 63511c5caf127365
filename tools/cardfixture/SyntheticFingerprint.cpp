/*
 * Hashes the seed text into one 32-bit state that runs on through both halves, so equal seeds give
 * equal blocks while the second half continues the first one's stream.
 */
#include "SyntheticFingerprint.h"

namespace idmod::cardfixture {

std::vector<uint8_t> SyntheticFingerprint(std::string_view seedText) {
  // FNV-1a of the seed text, then xorshift32.
  uint32_t state = 2166136261u;
  for (char c : seedText) state = (state ^ static_cast<uint8_t>(c)) * 16777619u;
  // Xorshift maps zero to zero, which would leave every generated byte zero.
  if (state == 0) state = 1;
  std::vector<uint8_t> block(kFingerprintBlockSize);
  const size_t half = kFingerprintBlockSize / 2;
  for (size_t finger = 0; finger < 2; ++finger) {
    uint8_t* p = block.data() + finger * half;
    p[0] = 'S';
    p[1] = 'F';
    p[2] = 'P';
    p[3] = static_cast<uint8_t>('1' + finger);
    for (size_t i = 4; i < half; ++i) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      p[i] = static_cast<uint8_t>(state >> 24);
    }
  }
  return block;
}

}  // namespace idmod::cardfixture
