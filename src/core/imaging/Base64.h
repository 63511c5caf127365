// Base64 text of photos and face images, standard alphabet with "=" padding, no line breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace idmod {

// Bytes the text of n input bytes occupies with its terminator, 4 * ceil(n / 3) + 1; 0 when that
// does not fit in size_t.
size_t Base64TextSize(size_t n);

// A new zero-terminated text that the caller releases with std::free; nullptr when the memory
// cannot be obtained or the size would overflow. Never ends the host's process.
char* Base64Alloc(const uint8_t* bytes, size_t n);

// When size (the buffer's capacity) holds at least Base64TextSize(n), copies the text with its
// terminator into buffer, sets size to that count and returns true. Otherwise, and when the
// scratch text cannot be allocated, returns false with buffer and size untouched.
bool Base64Into(const uint8_t* bytes, size_t n, char* buffer, int32_t& size);

// The text as a card field's UTF-16 text (the characters are ASCII, the same in every host
// character set) in place of `field`; false, with `field` as it was, when the text's memory
// cannot be had or its size would overflow.
bool AssignBase64Text(std::u16string& field, const uint8_t* bytes, size_t n);

// Where Base64Alloc and Base64Into take their memory from; the block must be one std::free can
// release. Passing nullptr restores std::malloc. Returns the allocator that was in place, so a test
// can make allocation fail and put things back.
using Base64Allocator = void* (*)(size_t bytes);
Base64Allocator SetBase64Allocator(Base64Allocator allocator);

}  // namespace idmod
