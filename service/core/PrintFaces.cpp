/*
 * Turns a JSON body into checked drawing options, has the reader library draw the front and the
 * back, and returns both in Base64 with the front's size in pixels. The body is parsed on the
 * caller's thread, so a bad one is answered without troubling the worker. Drawing then runs inside
 * WithLibrary, which blocks until the job is done, so the outcome it fills by reference is
 * complete on return. If either side fails, ok stays false and error says why.
 */
#include "PrintFaces.h"

#include <vector>

#include "Base64Text.h"
#include "Utf16Text.h"

namespace idmod_service {
namespace {

constexpr int kDpiMin = 150;
constexpr int kDpiMax = 600;
// A 24-bit bitmap at 600 dpi is 7.7 MB; a JPEG of it far less.
constexpr int kFaceCapacity = 8 << 20;

// Puts the number together byte by byte, lowest first, so the host's byte order and alignment do
// not matter: F4 03 00 00 gives 1012. The caller makes sure that at + 3 lies inside the vector.
uint32_t Le32(const std::vector<unsigned char>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

ServiceError LibraryError(const ReaderLibrary& lib) {
  ServiceError error = MakeError(ErrorKind::Library, "The library drew no faces for print.");
  error.libraryStatus = "ModuleRefused";
  std::vector<LibraryChar> text(1024);
  int size = static_cast<int>(text.size() * sizeof(LibraryChar));
  int moduleCode = 0;
  // The size goes in as the buffer's bytes and comes back as the text's bytes with its closing
  // zero. Requiring at least 2 keeps the subtraction below from going under zero; otherwise the
  // defaults set above stand.
  if (lib.Idmod_GetLastError(&moduleCode, text.data(), &size) == 1 && size >= 2) {
    SplitLibraryError(ToUtf8(text.data(), static_cast<size_t>(size) / sizeof(LibraryChar) - 1),
                      error.libraryStatus, error.message);
  }
  error.moduleCode = moduleCode;
  // Nothing to print is the client's to mend (read a card first), as is no card to read.
  if (error.libraryStatus == "NoContent") error.httpStatus = 422;
  return error;
}

PrintFacesOutcome Draw(const ReaderLibrary* lib, const PrintFacesRequest& request) {
  PrintFacesOutcome outcome;
  if (lib == nullptr || lib->Idmod_GetPrintFace == nullptr) {
    outcome.error =
        MakeError(ErrorKind::ReaderUnavailable, "The reader library has no faces for print.");
    outcome.error.libraryStatus = lib == nullptr ? "NoModule" : "NoEntryPoint";
    return outcome;
  }
  std::vector<unsigned char> face(kFaceCapacity);
  for (int side : {0, 1}) {
    // In: the room in the buffer. Out: the bytes written. It is set afresh for each side, because
    // the call overwrites it.
    int size = kFaceCapacity;
    if (lib->Idmod_GetPrintFace(side, request.format, request.dpi, face.data(), &size) != 1) {
      outcome.error = LibraryError(*lib);
      return outcome;
    }
    if (side == 0) {
      outcome.answer["dpi"] = request.dpi;
      // The front's size, as the bitmap or JPEG header says it.
      face.resize(static_cast<size_t>(size));
      int width = 0;
      int height = 0;
      // A bitmap file holds its width at offset 18 and its height at 22, four bytes each, hence
      // the 26 bytes needed.
      if (request.format == 0 && face.size() >= 26) {
        width = static_cast<int>(Le32(face, 18));
        height = static_cast<int>(Le32(face, 22));
      } else {
        // Walks the JPEG's segments, starting after the two-byte start marker. If no frame header
        // turns up, width and height stay 0.
        for (size_t at = 2; at + 9 < face.size() && face[at] == 0xFF;) {
          const unsigned char marker = face[at + 1];
          // These markers open a frame header: after the length and one precision byte come height
          // and width, high byte first, so 03 F4 is 1012.
          if (marker >= 0xC0 && marker <= 0xC2) {
            height = face[at + 5] << 8 | face[at + 6];
            width = face[at + 7] << 8 | face[at + 8];
            break;
          }
          // The length counts its own two bytes but not the marker: with a length of 16, a segment
          // at 2 is followed by one at 20.
          at += 2 + (face[at + 2] << 8 | face[at + 3]);
        }
      }
      outcome.answer["width"] = width;
      outcome.answer["height"] = height;
      // Back to full room, since the buffer was cut to the front's size and the back may be
      // larger.
      face.resize(kFaceCapacity);
    }
    outcome.answer[side == 0 ? "front" : "back"] =
        Base64Text(face.data(), static_cast<size_t>(size));
  }
  outcome.ok = true;
  return outcome;
}

}  // namespace

bool ParsePrintFacesRequest(const std::string& body, PrintFacesRequest& request,
                            std::string& problem) {
  if (body.find_first_not_of(" \t\r\n") == std::string::npos) return true;
  // With false as the third argument a syntax error gives a discarded value instead of an
  // exception.
  Json options = Json::parse(body, nullptr, false);
  if (options.is_discarded() || !options.is_object()) {
    problem = "The body is not a JSON object.";
    return false;
  }
  for (auto& [name, value] : options.items()) {
    if (name == "dpi") {
      // The range is checked as long long, before the value is narrowed to int. A number written
      // as 300.0 is refused, since it parses as a float.
      if (!value.is_number_integer() || value.get<long long>() < kDpiMin ||
          value.get<long long>() > kDpiMax) {
        problem = "dpi must be a whole number from 150 to 600.";
        return false;
      }
      request.dpi = value.get<int>();
    } else if (name == "format") {
      if (!value.is_string() || (value != "jpeg" && value != "bmp")) {
        problem = "format must be \"jpeg\" or \"bmp\".";
        return false;
      }
      request.format = value == "bmp" ? 0 : 1;
    } else {
      problem = "Unknown member " + name.substr(0, 40) + "; faces for print take dpi and format.";
      return false;
    }
  }
  return true;
}

PrintFacesOutcome PrintFaces(ReaderWorker& worker, const std::string& body) {
  PrintFacesRequest request;
  std::string problem;
  if (!ParsePrintFacesRequest(body, request, problem)) {
    PrintFacesOutcome refused;
    refused.error = MakeError(ErrorKind::BadRequest, problem);
    return refused;
  }
  PrintFacesOutcome outcome;
  worker.WithLibrary([&](const ReaderLibrary* lib) { outcome = Draw(lib, request); });
  return outcome;
}

}  // namespace idmod_service
