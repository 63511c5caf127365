#include "RequestRules.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace idmod_service {
namespace {

std::string Lower(const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

bool TokenCharacter(unsigned char c) {
  return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool Token(const std::string& name) {
  return !name.empty() &&
         std::all_of(name.begin(), name.end(), [](char c) { return TokenCharacter(c); });
}

}  // namespace

bool LoopbackHost(const std::string& header) {
  std::string host = Lower(header);
  std::string name = host;
  std::string port;
  if (!host.empty() && host[0] == '[') {
    size_t close = host.find(']');
    if (close == std::string::npos) return false;
    name = host.substr(0, close + 1);
    std::string rest = host.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return false;
      port = rest.substr(1);
      if (port.empty()) return false;
    }
  } else {
    size_t colon = host.find(':');
    if (colon != std::string::npos) {
      name = host.substr(0, colon);
      port = host.substr(colon + 1);
      if (port.empty()) return false;
    }
  }
  if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      })) {
    return false;
  }
  return name == "localhost" || name == "127.0.0.1" || name == "[::1]";
}

HeadVerdict JudgeHead(const HeaderLines& headers, size_t maxBodyBytes) {
  HeadVerdict verdict;
  auto refuse = [&](HeadVerdict::Kind kind, std::string problem) {
    verdict.kind = kind;
    verdict.problem = std::move(problem);
    return verdict;
  };
  std::map<std::string, size_t> counts;
  const std::string* length = nullptr;
  const std::string* coding = nullptr;
  for (const auto& [name, value] : headers) {
    if (!Token(name)) return refuse(HeadVerdict::Malformed, "A header's name is not a token.");
    std::string lower = Lower(name);
    ++counts[lower];
    if (lower == "content-length") {
      length = &value;
      verdict.declaresBody = verdict.declaresBody || Trim(value) != "0";
    }
    if (lower == "transfer-encoding") {
      coding = &value;
      verdict.declaresBody = true;
    }
  }
  for (const char* once : {"host", "origin", "content-length", "transfer-encoding"}) {
    if (counts[once] > 1) {
      return refuse(HeadVerdict::Malformed, std::string("The request names its ") + once +
                                                " header more than once.");
    }
  }
  if (length != nullptr) {
    std::string digits = Trim(*length);
    bool number = !digits.empty() && digits.size() <= 18 &&
                  std::all_of(digits.begin(), digits.end(),
                              [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (!number) return refuse(HeadVerdict::Malformed, "Content-Length is not a number.");
    unsigned long long bytes = std::stoull(digits);
    if (coding != nullptr) {
      return refuse(HeadVerdict::Malformed,
                    "The request gives both a Content-Length and a Transfer-Encoding.");
    }
    if (bytes > maxBodyBytes) {
      return refuse(HeadVerdict::TooLarge, "The request's body is too large.");
    }
  }
  if (coding != nullptr && Lower(Trim(*coding)) != "chunked") {
    return refuse(HeadVerdict::Malformed, "The only transfer coding the service takes is chunked.");
  }
  return verdict;
}

Asker AskerOf(const HeaderLines& headers) {
  bool origin = false;
  bool siteGiven = false;
  std::string site;
  for (const auto& [name, value] : headers) {
    std::string lower = Lower(name);
    if (lower == "origin") origin = true;
    if (lower == "sec-fetch-site") {
      siteGiven = true;
      site = Lower(Trim(value));
    }
  }
  if (origin) return Asker::Page;
  // Browsers send Sec-Fetch-Site with every request; Node's fetch sends Sec-Fetch-Mode alone.
  if (!siteGiven) return Asker::LocalProgram;
  if (site == "none" || site == "same-origin") return Asker::BrowserOwn;
  return Asker::BrowserNoCors;
}

std::string ShareKey(Asker asker, const std::string& origin, const std::string& remoteAddress) {
  switch (asker) {
    case Asker::Page:
      return "origin " + Lower(Trim(origin));
    case Asker::LocalProgram:
      return "program " + remoteAddress;
    case Asker::BrowserOwn:
    case Asker::BrowserNoCors:
      break;
  }
  return "browser " + remoteAddress;
}

bool ConnectionShares::Take(const std::string& key, size_t share) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t& held = held_[key];
  if (held >= share) return false;
  ++held;
  return true;
}

void ConnectionShares::Give(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = held_.find(key);
  if (found == held_.end()) return;
  if (--found->second == 0) held_.erase(found);
}

size_t ConnectionShares::Held(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = held_.find(key);
  return found == held_.end() ? 0 : found->second;
}

}  // namespace idmod_service
