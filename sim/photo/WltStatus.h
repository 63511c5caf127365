// Result codes of the photo decoder. GetBmp hands them to its caller as they are, so 0 is the
// only success and every rejection reason has its own non-zero value.
#pragma once

namespace idmod::photo {

enum class WltStatus : int {
  kOk = 0,
  kNoBuffer = 1,          // a null block or bitmap pointer
  kBadMagic = 2,          // the block does not start with the format's magic
  kBadVersion = 3,        // a format version this decoder does not know
  kBadQuality = 4,        // quality outside 1..100
  kBadDimensions = 5,     // not a 102 x 126 picture
  kBadPayloadLength = 6,  // empty scan, or a scan that runs past the block
  kBadScan = 7,           // the scan is not one complete, well-formed picture
  kDecodeFailed = 8,      // the JPEG decoder refused the rebuilt picture
};

// A short English name of the code, for tools and test messages.
const char* WltStatusName(WltStatus status);

}  // namespace idmod::photo
