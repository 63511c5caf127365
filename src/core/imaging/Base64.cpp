#include "core/imaging/Base64.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace idmod {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
constexpr char kPadding = kAlphabet[64];

void* MallocAllocator(size_t bytes) { return std::malloc(bytes); }

Base64Allocator allocator = MallocAllocator;

void Encode(const uint8_t* bytes, size_t n, char* out) {
  for (size_t at = 0; at < n; at += 3) {
    const size_t group = n - at < 3 ? n - at : 3;
    uint32_t value = static_cast<uint32_t>(bytes[at]) << 16;
    if (group > 1) value |= static_cast<uint32_t>(bytes[at + 1]) << 8;
    if (group > 2) value |= bytes[at + 2];
    for (size_t k = 0; k < 4; ++k) {
      *out++ = k > group ? kPadding : kAlphabet[(value >> (18 - 6 * k)) & 63];
    }
  }
  *out = '\0';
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

Base64Allocator SetBase64Allocator(Base64Allocator replacement) {
  const Base64Allocator previous = allocator;
  allocator = replacement != nullptr ? replacement : MallocAllocator;
  return previous;
}

}  // namespace idmod
