#include "ServiceRun.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AccessLog.h"
#include "EventHub.h"
#include "HttpService.h"
#include "WorkerSupervisor.h"
#include "ServiceSettings.h"
#include "ServiceVersion.h"

namespace idmod_service {
namespace {

// An absolute path is kept; a relative one is taken from the program folder, so the process's
// working directory doesn't matter.
std::filesystem::path PathIn(const std::string& folder, const std::string& pathUtf8) {
  std::filesystem::path path = std::filesystem::u8path(pathUtf8);
  return path.is_absolute() ? path : std::filesystem::u8path(folder) / path;
}

}  // namespace

int RunService(const RunOptions& options, StopSignal& stop) {
  auto report = [&](const std::string& text) {
    if (options.report) options.report(text);
  };
  bool explicitConfig = !options.configPath.empty();
  std::filesystem::path configPath = explicitConfig
                                         ? PathIn(options.programFolder, options.configPath)
                                         : PathIn(options.programFolder, "idmod-service.ini");
  std::string text;
  {
    std::ifstream file(configPath, std::ios::binary);
    if (file) {
      std::ostringstream all;
      all << file.rdbuf();
      text = all.str();
    } else if (explicitConfig) {
      report("idmod-service: cannot read the settings file " + configPath.u8string());
      return 2;
    }
  }
  SettingsLoad load = ParseSettings(text);
  ServiceSettings settings = load.settings;
  if (!settings.log.empty()) settings.log = PathIn(options.programFolder, settings.log).u8string();

  AccessLog log;
  std::string accessLogPath = AccessLogPathBeside(settings.log);
  bool logOpened = log.Open(accessLogPath);
  auto note = [&](const std::string& line) {
    report("idmod-service: " + line);
    log.Note(line);
  };
  if (!logOpened) note("cannot open the access log " + accessLogPath);
  for (const std::string& warning : load.warnings) {
    note(configPath.filename().u8string() + " " + warning);
  }
  if (!load.errors.empty()) {
    for (const std::string& error : load.errors)
      note(configPath.filename().u8string() + " " + error);
    return 2;
  }

  // The library and the vendor's module run in a worker process of their own.
  EventHub events;
  WorkerSupervisor worker(settings, events);
  std::vector<std::string> notes;
  worker.Start(notes);
  HttpService http(settings, HttpLimits{}, worker, events, log);
  std::string failure;
  bool listening = http.Start(failure, notes);
  for (const std::string& line : notes) note(line);
  if (!listening) {
    note(failure);
    http.Stop();
    worker.Stop();
    return 1;
  }
  std::string bound;
  for (const std::string& address : http.Addresses()) {
    bound += (bound.empty() ? "" : " and ") + address;
  }
  note(std::string("version ") + kServiceVersion + " listening on " + bound);
  if (options.started) options.started();
  stop.Wait();
  note("stopping");
  http.Stop();
  worker.Stop();
  return 0;
}

}  // namespace idmod_service
