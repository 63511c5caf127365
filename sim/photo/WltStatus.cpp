/*
 * Maps each decoder result to a fixed English text through a switch without a default label. A
 * value outside the enumeration, such as 9 cast to WltStatus, falls past the switch and yields
 * "unknown result", so the pointer is never null.
 */
#include "WltStatus.h"

namespace idmod::photo {

const char* WltStatusName(WltStatus status) {
  switch (status) {
    case WltStatus::kOk:
      return "ok";
    case WltStatus::kNoBuffer:
      return "no block or bitmap buffer";
    case WltStatus::kBadMagic:
      return "not a compressed photo (bad magic)";
    case WltStatus::kBadVersion:
      return "unknown format version";
    case WltStatus::kBadQuality:
      return "quality outside 1..100";
    case WltStatus::kBadDimensions:
      return "picture is not 102 x 126";
    case WltStatus::kBadPayloadLength:
      return "scan length empty or past the block";
    case WltStatus::kBadScan:
      return "malformed or incomplete scan";
    case WltStatus::kDecodeFailed:
      return "JPEG decoding failed";
  }
  return "unknown result";
}

}  // namespace idmod::photo
