// Calling the accessor exports the way a host does, with a buffer and an int
// holding its size, and keeping every byte of the buffer for inspection.
#pragma once

#include <string>
#include <vector>

#include "HostText.h"
#include "LibraryFolder.h"

namespace idmod::test {

constexpr uint8_t kFill = 0xCC;
// Room for the largest thing any accessor delivers (a face's Base64 text).
constexpr int kGenerous = 1 << 20;

using BufferExport = int(__stdcall*)(void* buffer, int* size);

struct Reply {
  int result = 0;
  int size = 0;  // the size int after the call
  Bytes buffer;  // the whole buffer, prefilled with kFill
  Bytes Delivered() const { return Bytes(buffer.begin(), buffer.begin() + size); }
  // No byte from `offset` on was written.
  bool UntouchedFrom(size_t offset) const;
};

Reply CallBufferExport(const LibraryFolder& lib, const std::string& name, int declared = kGenerous);
// The 8-bit text an accessor delivered, without its terminator.
std::string AnsiText(const Reply& reply);

// Every export with a buffer and a size int that reads the card record.
const std::vector<std::string>& CardBufferExports();
struct TestCard;
// Every text field of the card through both text forms, with its byte count.
void ExpectFieldsDelivered(const LibraryFolder& lib, const TestCard& card);
// While no card is valid, every accessor returns 0 and writes nothing.
void ExpectNoCardDelivered(const LibraryFolder& lib);

}  // namespace idmod::test
