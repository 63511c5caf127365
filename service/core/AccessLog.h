// The service's access log: one line per request with time, remote address, method, path,
// status and duration. Never a body, a query's values or a header: nothing of a card.
#pragma once

#include <fstream>
#include <mutex>
#include <string>

namespace idmod_service {

class AccessLog {
 public:
  // An empty path keeps no log. Returns false when the file cannot be opened.
  bool Open(const std::string& pathUtf8);
  bool IsOpen() const { return file_.is_open(); }
  void Request(const std::string& remote, const std::string& method, const std::string& path,
               int status, double milliseconds);
  void Note(const std::string& text);

 private:
  void Line(const std::string& text);
  std::mutex mutex_;
  std::ofstream file_;
};

// The access log beside the library's log: "idmod.log" gives "idmod-access.log".
std::string AccessLogPathBeside(const std::string& libraryLogUtf8);

}  // namespace idmod_service
