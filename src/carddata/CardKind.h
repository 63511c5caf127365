// The card-kind rule: the kind byte of the text record picks the decoder.
#pragma once

#include <cstddef>
#include <cstdint>

namespace idmod {

constexpr size_t kKindByteOffset = 248;

// Reports whether the n bytes at p may be read (the shell wraps the platform's read probe).
using ReadProbe = bool (*)(const void* p, size_t n);

// When readable is given and refuses the 256 bytes of the text record, returns false and leaves
// *kind untouched. Otherwise sets *kind from the kind byte (case-sensitive; the byte after it is
// not looked at): 'I' 1, 'J' 2, 'Y' 3, anything else 0, and returns true.
bool DetectCardKind(const uint8_t* textRecord, int* kind, ReadProbe readable = nullptr);

}  // namespace idmod
