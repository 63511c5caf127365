// Turns a card description into the card fixture that the simulated reader serves.
#pragma once

#include <string>

#include "CardDescription.h"
#include "CardFixtureFile.h"

namespace idmod::cardfixture {

constexpr size_t kAppendedAddressMaxBytes = 127;  // the module's 128-byte buffer keeps a zero

struct CardBuildReport {
  int photoQuality = 0;  // 0: the card has no photo
  size_t photoSize = 0;
};

// Builds the text record, encodes the photo, makes the fingerprint block and converts the
// appended-address message to GBK. Relative paths are taken from baseFolder. False, with a
// message, when a file cannot be read, the photo does not fit, or the message is not GBK text
// of at most 127 bytes.
bool BuildCardFixture(const CardDescription& description, const std::string& baseFolder,
                      sim::CardFixture& out, CardBuildReport& report, std::string& error);

}  // namespace idmod::cardfixture
