// The accessors that deliver the card record, as tables the suite's cases walk.
#pragma once

#include <string>
#include <vector>

#include "ExportsHost.h"
#include "SampleCardFaces.h"

namespace idmod::exports {

using samples::kSampleCardFaces;
using samples::SampleCardFaces;

struct AccessorPair {
  const char* eightBit;   // null: the field has no 8-bit form
  const char* wide;
  const char* sampleKey;  // the field's value in the sample card's description, or null
};
extern const std::vector<AccessorPair> kTextAccessors;
// Every export with a buffer and a size int that reads the card record.
const std::vector<std::string>& CardBufferExports();
// While no card is valid, every accessor returns 0 and writes neither its buffer nor its size.
void ExpectNoCardDelivered(const HostFolder& folder);

}  // namespace idmod::exports
