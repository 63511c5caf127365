#include "WorkerProtocol.h"

namespace idmod_service {
namespace {

template <typename T>
T Value(const Json& json, const char* name, T otherwise) {
  auto found = json.find(name);
  if (found == json.end() || found->is_null()) return otherwise;
  try {
    return found->get<T>();
  } catch (const Json::exception&) {
    return otherwise;
  }
}

}  // namespace

Json SettingsToJson(const ServiceSettings& s) {
  Json json;
  json["port"] = s.port;
  json["allowedOrigins"] = s.allowedOrigins;
  json["fingerprint"] = s.fingerprint;
  json["pollIntervalMs"] = s.pollIntervalMs;
  json["readerPort"] = s.readerPort ? Json(*s.readerPort) : Json(nullptr);
  json["log"] = s.log;
  json["callTimeoutMs"] = s.callTimeoutMs;
  return json;
}

ServiceSettings SettingsFromJson(const Json& json) {
  ServiceSettings s;
  s.port = Value(json, "port", s.port);
  s.allowedOrigins = Value(json, "allowedOrigins", s.allowedOrigins);
  s.fingerprint = Value(json, "fingerprint", s.fingerprint);
  s.pollIntervalMs = Value(json, "pollIntervalMs", s.pollIntervalMs);
  if (json.contains("readerPort") && json["readerPort"].is_number_integer()) {
    s.readerPort = json["readerPort"].get<int>();
  }
  s.log = Value(json, "log", s.log);
  s.callTimeoutMs = Value(json, "callTimeoutMs", s.callTimeoutMs);
  return s;
}

Json StatusToJson(const StatusSnapshot& s) {
  Json json;
  json["libraryLoaded"] = s.libraryLoaded;
  json["libraryVersion"] = s.libraryVersion;
  json["readerModule"] = s.readerModule;
  json["photoModule"] = s.photoModule;
  json["port"] = s.port ? Json(*s.port) : Json(nullptr);
  json["portOpen"] = s.portOpen;
  json["securityModuleId"] = s.securityModuleId ? Json(*s.securityModuleId) : Json(nullptr);
  json["cardPresent"] = s.cardPresent;
  return json;
}

StatusSnapshot StatusFromJson(const Json& json) {
  StatusSnapshot s;
  s.libraryLoaded = Value(json, "libraryLoaded", false);
  s.libraryVersion = Value(json, "libraryVersion", 0);
  s.readerModule = Value(json, "readerModule", false);
  s.photoModule = Value(json, "photoModule", false);
  if (json.contains("port") && json["port"].is_number_integer()) s.port = json["port"].get<int>();
  s.portOpen = Value(json, "portOpen", false);
  if (json.contains("securityModuleId") && json["securityModuleId"].is_string()) {
    s.securityModuleId = json["securityModuleId"].get<std::string>();
  }
  s.cardPresent = Value(json, "cardPresent", false);
  return s;
}

Json ErrorToJson(const ServiceError& e) {
  Json json;
  json["kind"] = static_cast<int>(e.kind);
  json["message"] = e.message;
  json["moduleCode"] = e.moduleCode;
  json["libraryStatus"] = e.libraryStatus;
  json["httpStatus"] = e.httpStatus;
  return json;
}

ServiceError ErrorFromJson(const Json& json) {
  ServiceError e;
  int kind = Value(json, "kind", static_cast<int>(ErrorKind::Library));
  if (kind < 0 || kind > static_cast<int>(ErrorKind::Library)) kind = static_cast<int>(ErrorKind::Library);
  e.kind = static_cast<ErrorKind>(kind);
  e.message = Value(json, "message", std::string("The reader's worker answered with an error."));
  e.moduleCode = Value(json, "moduleCode", 0);
  e.libraryStatus = Value(json, "libraryStatus", std::string());
  e.httpStatus = Value(json, "httpStatus", 0);
  return e;
}

Json OutcomeToJson(const ReadOutcome& o) {
  Json json;
  json["ok"] = o.ok;
  if (o.ok) {
    json["card"] = o.card;
  } else {
    json["error"] = ErrorToJson(o.error);
  }
  json["libraryMs"] = o.libraryMs;
  return json;
}

ReadOutcome OutcomeFromJson(const Json& json) {
  ReadOutcome o;
  o.ok = Value(json, "ok", false);
  if (o.ok && json.contains("card")) {
    o.card = json["card"];
  } else {
    o.ok = false;
    o.error = json.contains("error") ? ErrorFromJson(json["error"]) : ServiceError{};
  }
  o.libraryMs = Value(json, "libraryMs", 0.0);
  return o;
}

}  // namespace idmod_service
