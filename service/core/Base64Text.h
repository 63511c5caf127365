// Base64 of a block, with the library's own portable encoder.
#pragma once

#include <cstdlib>
#include <string>

#include "core/imaging/Base64.h"

namespace idmod_service {

inline std::string Base64Text(const unsigned char* bytes, size_t n) {
  char* text = idmod::Base64Alloc(bytes, n);
  if (text == nullptr) return std::string();
  std::string copy(text);
  std::free(text);
  return copy;
}

}  // namespace idmod_service
