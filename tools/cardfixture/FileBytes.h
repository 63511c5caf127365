// Whole-file reading and writing for the fixture maker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace idmod::cardfixture {

// Reads at most maxSize bytes; false when the file cannot be read or is larger.
bool ReadFileBytes(const std::string& path, size_t maxSize, std::vector<uint8_t>& out);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace idmod::cardfixture
