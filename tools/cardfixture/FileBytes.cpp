/*
 * Reads and writes whole binary files, handing over the bytes read only when the complete file has
 * arrived within the limit.
 */
#include "FileBytes.h"

#include <fstream>
#include <iterator>

namespace idmod::cardfixture {

bool ReadFileBytes(const std::string& path, size_t maxSize, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> bytes;
  char buffer[4096];
  // The last, partly filled read sets the stream's fail state, so gcount decides whether bytes
  // remain to be kept.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    if (bytes.size() > maxSize) return false;
  }
  if (in.bad()) return false;
  out = std::move(bytes);
  return true;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error shows in the test below.
  file.close();
  return !file.fail();
}

}  // namespace idmod::cardfixture
