#include "core/imaging/Base64.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

namespace idmod {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPadding = '=';

// The two characters of every 12 bits, so that three bytes take two look-ups.
struct PairTable {
  std::array<char, 2 * 4096> pairs{};
  constexpr PairTable() {
    for (int value = 0; value < 4096; ++value) {
      pairs[2 * value] = kAlphabet[value >> 6];
      pairs[2 * value + 1] = kAlphabet[value & 63];
    }
  }
};
constexpr PairTable kPairs;

void* MallocAllocator(size_t bytes) { return std::malloc(bytes); }

Base64Allocator allocator = MallocAllocator;

// Writes the 4 * ceil(n / 3) characters of the text at `out`, without a terminator.
template <typename Char>
void Encode(const uint8_t* bytes, size_t n, Char* out) {
  const char* pairs = kPairs.pairs.data();
  size_t at = 0;
  for (; at + 3 <= n; at += 3, out += 4) {
    const uint32_t value = uint32_t{bytes[at]} << 16 | uint32_t{bytes[at + 1]} << 8 | bytes[at + 2];
    const char* high = pairs + 2 * (value >> 12);
    const char* low = pairs + 2 * (value & 0xFFF);
    out[0] = static_cast<Char>(high[0]);
    out[1] = static_cast<Char>(high[1]);
    out[2] = static_cast<Char>(low[0]);
    out[3] = static_cast<Char>(low[1]);
  }
  const size_t left = n - at;
  if (left == 0) return;
  uint32_t value = uint32_t{bytes[at]} << 16;
  if (left == 2) value |= uint32_t{bytes[at + 1]} << 8;
  out[0] = static_cast<Char>(kAlphabet[value >> 18]);
  out[1] = static_cast<Char>(kAlphabet[(value >> 12) & 63]);
  out[2] = static_cast<Char>(left == 2 ? kAlphabet[(value >> 6) & 63] : kPadding);
  out[3] = static_cast<Char>(kPadding);
}

}  // namespace

size_t Base64TextSize(size_t n) {
  const size_t groups = n / 3 + (n % 3 != 0);
  if (groups > (std::numeric_limits<size_t>::max() - 1) / 4) return 0;
  return groups * 4 + 1;
}

char* Base64Alloc(const uint8_t* bytes, size_t n) {
  const size_t need = Base64TextSize(n);
  if (need == 0) return nullptr;
  char* text = static_cast<char*>(allocator(need));
  if (text == nullptr) return nullptr;
  Encode(bytes, n, text);
  text[need - 1] = '\0';
  return text;
}

bool Base64Into(const uint8_t* bytes, size_t n, char* buffer, int32_t& size) {
  const size_t need = Base64TextSize(n);
  if (need == 0 || need > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  if (size < 0 || static_cast<size_t>(size) < need) return false;
  // Built apart and copied, so that a buffer overlapping the input still gets the right text.
  const std::unique_ptr<char, decltype(&std::free)> scratch(Base64Alloc(bytes, n), &std::free);
  if (scratch == nullptr) return false;
  std::memcpy(buffer, scratch.get(), need);
  size = static_cast<int32_t>(need);
  return true;
}

bool AssignBase64Text(std::u16string& field, const uint8_t* bytes, size_t n) {
  const size_t need = Base64TextSize(n);
  if (need == 0) return false;
  try {
    std::u16string text(need - 1, u'\0');
    Encode(bytes, n, text.data());
    field = std::move(text);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

Base64Allocator SetBase64Allocator(Base64Allocator replacement) {
  const Base64Allocator previous = allocator;
  allocator = replacement != nullptr ? replacement : MallocAllocator;
  return previous;
}

}  // namespace idmod
