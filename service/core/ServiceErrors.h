// Every error the service answers with: one JSON shape, the HTTP status that goes with each code.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace idmod_service {

using Json = nlohmann::ordered_json;

enum class ErrorKind {
  NoCard,              // 422: no card lies on the reader
  BadRequest,          // 400: bad JSON or fields
  NotFound,            // 404
  MethodNotAllowed,    // 405
  TooLarge,            // 413 (body), 414 (request line), 431 (headers)
  Busy,                // 409: another read runs
  ForbiddenHost,       // 403: Host is not a loopback name or address
  ForbiddenOrigin,     // 403: Origin is not in the allow-list
  ReaderUnavailable,   // 503: the reader, its module or the library is missing
  TooManyConnections,  // 503: every connection slot is taken
  ReaderFault,         // 503: the reader module hung or crashed; its worker is started again
  Library,             // 502: the library's own failure status, as its last error names it
};

struct ServiceError {
  ErrorKind kind = ErrorKind::BadRequest;
  std::string message;  // one English sentence
  int moduleCode = 0;
  std::string libraryStatus;  // ReaderUnavailable and Library: the library's status name
  int httpStatus = 0;         // 0: the kind's own
};

ServiceError MakeError(ErrorKind kind, std::string message);
// The kind's code ("NoCard", ...); for Library the library's status name.
std::string ErrorCode(const ServiceError& error);
int HttpStatusOf(const ServiceError& error);
Json ErrorJson(const ServiceError& error);

// JSON text of an answer or event; text that is not UTF-8 (a member name cut by a message) is
// replaced, never thrown about.
inline std::string JsonText(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Turns the library's last-error text "<Status>: <sentence>[: <subject>]" into the status name
// and an English sentence.
void SplitLibraryError(const std::string& text, std::string& status, std::string& sentence);

}  // namespace idmod_service
