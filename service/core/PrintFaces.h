// POST /v1/print-faces: both faces of the card read last in mode 1, at true card size
// (85.6 x 54.0 mm) at the asked resolution, for a copy sheet. Asked of the library on the
// reader worker, like a read.
#pragma once

#include <string>

#include "ReaderWorker.h"
#include "ServiceErrors.h"

namespace idmod_service {

constexpr const char* kPrintFacesPath = "/v1/print-faces";

struct PrintFacesRequest {
  int dpi = 300;
  int format = 1;  // the library's: 0 bitmap, 1 JPEG
};

// The body {"dpi": 150..600, "format": "jpeg" | "bmp"}, both optional; empty is the defaults.
bool ParsePrintFacesRequest(const std::string& body, PrintFacesRequest& request,
                            std::string& problem);

struct PrintFacesOutcome {
  bool ok = false;
  Json answer;  // {"dpi", "width", "height", "front", "back"}, the faces in Base64
  ServiceError error;
};

// The answer to a POST of `body`: 400 for a bad body, 422 NoContent while no mode-1 read has
// left faces, the library's status otherwise.
PrintFacesOutcome PrintFaces(ReaderWorker& worker, const std::string& body);

}  // namespace idmod_service
