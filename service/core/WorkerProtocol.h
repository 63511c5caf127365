// What crosses the pipe between the service and its worker, as JSON.
#pragma once

#include "ReaderWorker.h"
#include "ServiceErrors.h"
#include "ServiceSettings.h"

namespace idmod_service {

Json SettingsToJson(const ServiceSettings& settings);
ServiceSettings SettingsFromJson(const Json& json);
Json StatusToJson(const StatusSnapshot& status);
StatusSnapshot StatusFromJson(const Json& json);
Json ErrorToJson(const ServiceError& error);
ServiceError ErrorFromJson(const Json& json);
Json OutcomeToJson(const ReadOutcome& outcome);
ReadOutcome OutcomeFromJson(const Json& json);

}  // namespace idmod_service
