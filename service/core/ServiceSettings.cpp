#include "ServiceSettings.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "core/text/ProfileText.h"

namespace idmod_service {
namespace {

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Digits only, so signs and inner spaces are refused. The limit of nine digits keeps the number at
// or below 999999999, which std::stoi can hold without throwing. `value` is written only on
// success.
bool ParseInt(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  int number = std::stoi(text);
  if (number < low || number > high) return false;
  value = number;
  return true;
}

std::string NormalOrigin(const std::string& origin) {
  std::string normal = Lower(Trim(origin));
  while (!normal.empty() && normal.back() == '/') normal.pop_back();
  return normal;
}

}  // namespace

SettingsLoad ParseSettings(const std::string& fileText) {
  SettingsLoad load;
  ServiceSettings& s = load.settings;
  std::string section;
  // The core's reader splits and trims the lines; the service keeps its own rules on top: "#" also
  // starts a comment, every [Service] section counts and a later key wins, and what it does not
  // take is reported with its line.
  for (const idmod::ProfileLine& entry : idmod::ProfileLines(fileText)) {
    const std::string& line = entry.text;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    std::string where = "line " + std::to_string(entry.number);
    if (line.front() == '[') {
      section = line.back() == ']' ? Lower(Trim(line.substr(1, line.size() - 2))) : line;
      if (section != "service") load.warnings.push_back(where + ": unknown section " + line);
      continue;
    }
    if (!entry.hasValue) {
      load.warnings.push_back(where + ": not a key=value line: " + line);
      continue;
    }
    const std::string& key = entry.name;
    const std::string& value = entry.value;
    if (section != "service") continue;
    std::string name = Lower(key);
    int n = 0;
    if (name == "port") {
      if (ParseInt(value, 1, 65535, n)) {
        s.port = n;
      } else {
        load.errors.push_back(where + ": Port must be a number from 1 to 65535: " + value);
      }
    } else if (name == "allowedorigins") {
      s.allowedOrigins.clear();
      std::istringstream words(value);
      std::string origin;
      while (words >> origin) {
        if (origin.find('*') != std::string::npos || Lower(origin) == "null") {
          load.errors.push_back(where + ": AllowedOrigins takes exact origins, not " + origin);
          continue;
        }
        s.allowedOrigins.push_back(NormalOrigin(origin));
      }
    } else if (name == "fingerprint") {
      if (value == "0" || value == "1") {
        s.fingerprint = value == "1";
      } else {
        load.errors.push_back(where + ": Fingerprint must be 0 or 1: " + value);
      }
    } else if (name == "pollintervalms") {
      if (ParseInt(value, 20, 60000, n)) {
        s.pollIntervalMs = n;
      } else {
        load.errors.push_back(where + ": PollIntervalMs must be from 20 to 60000: " + value);
      }
    } else if (name == "readerport") {
      if (value.empty()) {
        s.readerPort.reset();
      } else if (ParseInt(value, 1, 65535, n)) {
        s.readerPort = n;
      } else {
        load.errors.push_back(where + ": ReaderPort must be empty or a port number: " + value);
      }
    } else if (name == "calltimeoutms") {
      if (ParseInt(value, 1000, 600000, n)) {
        s.callTimeoutMs = n;
      } else {
        load.errors.push_back(where + ": CallTimeoutMs must be from 1000 to 600000: " + value);
      }
    } else if (name == "log") {
      s.log = value;
    } else {
      load.warnings.push_back(where + ": unknown key " + key + " in [Service]");
    }
  }
  return load;
}

bool OriginAllowed(const ServiceSettings& settings, const std::string& origin) {
  std::string normal = NormalOrigin(origin);
  // An entry made only of slashes is stored as an empty string, so an empty origin must be turned
  // away before the search.
  if (normal.empty()) return false;
  return std::find(settings.allowedOrigins.begin(), settings.allowedOrigins.end(), normal) !=
         settings.allowedOrigins.end();
}

}  // namespace idmod_service
