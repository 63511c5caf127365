#include "ServiceErrors.h"

#include <cctype>

namespace idmod_service {
namespace {

struct KindRow {
  ErrorKind kind;
  const char* code;
  int httpStatus;
};

const KindRow kKinds[] = {
    {ErrorKind::NoCard, "NoCard", 422},
    {ErrorKind::BadRequest, "BadRequest", 400},
    {ErrorKind::NotFound, "NotFound", 404},
    {ErrorKind::MethodNotAllowed, "MethodNotAllowed", 405},
    {ErrorKind::TooLarge, "TooLarge", 413},
    {ErrorKind::Busy, "Busy", 409},
    {ErrorKind::ForbiddenHost, "ForbiddenHost", 403},
    {ErrorKind::ForbiddenOrigin, "ForbiddenOrigin", 403},
    {ErrorKind::ReaderUnavailable, "ReaderUnavailable", 503},
    {ErrorKind::TooManyConnections, "TooManyConnections", 503},
    {ErrorKind::ReaderFault, "ReaderFault", 503},
    {ErrorKind::Library, "", 502},
};

const KindRow& RowOf(ErrorKind kind) {
  for (const KindRow& row : kKinds) {
    if (row.kind == kind) return row;
  }
  return kKinds[1];
}

}  // namespace

ServiceError MakeError(ErrorKind kind, std::string message) {
  ServiceError error;
  error.kind = kind;
  error.message = std::move(message);
  return error;
}

std::string ErrorCode(const ServiceError& error) {
  if (error.kind == ErrorKind::Library) {
    return error.libraryStatus.empty() ? "ModuleRefused" : error.libraryStatus;
  }
  return RowOf(error.kind).code;
}

int HttpStatusOf(const ServiceError& error) {
  return error.httpStatus != 0 ? error.httpStatus : RowOf(error.kind).httpStatus;
}

Json ErrorJson(const ServiceError& error) {
  Json body;
  body["code"] = ErrorCode(error);
  // A Library error already shows its status name as the code; this kind's code is fixed, so the
  // name needs its own field.
  if (error.kind == ErrorKind::ReaderUnavailable) body["status"] = error.libraryStatus;
  body["message"] = error.message;
  body["moduleCode"] = error.moduleCode;
  Json top;
  top["error"] = body;
  return top;
}

void SplitLibraryError(const std::string& text, std::string& status, std::string& sentence) {
  // Only the first ": " splits: "CardLost: card moved: 3" gives "CardLost" and "Card moved: 3."
  size_t colon = text.find(": ");
  status = colon == std::string::npos ? text : text.substr(0, colon);
  std::string rest = colon == std::string::npos ? std::string() : text.substr(colon + 2);
  if (rest.empty()) rest = "the reader library reported " + status;
  rest[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
  if (rest.back() != '.') rest += '.';
  sentence = rest;
}

}  // namespace idmod_service
