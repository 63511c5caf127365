/*
 * Writes timestamped lines to a file that stays open between calls. Request and Note build their
 * text and pass it to Line, which takes the mutex, stamps and flushes. Until Open has succeeded
 * with a non-empty path, Line drops what it is given, so callers need not check whether a log is
 * kept.
 */
#include "AccessLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace idmod_service {
namespace {

std::string UtcNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  int millis = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm parts{};
#if defined(_WIN32)
  gmtime_s(&parts, &seconds);
#else
  gmtime_r(&seconds, &parts);
#endif
  char text[80];  // room for any year the compiler can imagine
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
  return text;
}

// A path is logged without its query: a query's values are the caller's, not ours to keep.
std::string Printable(const std::string& text) {
  std::string out;
  for (char c : text.substr(0, 200)) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative, fall below 0x20 and turn
    // into underscores. Spaces are replaced because a space separates the fields of a line.
    unsigned char u = static_cast<unsigned char>(c);
    out += u < 0x20 || u == 0x7F || c == ' ' ? '_' : c;
  }
  return out;
}

}  // namespace

bool AccessLog::Open(const std::string& pathUtf8) {
  if (pathUtf8.empty()) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  // Binary mode keeps the "\r\n" that Line writes from becoming "\r\r\n" on Windows.
  file_.open(std::filesystem::u8path(pathUtf8), std::ios::app | std::ios::binary);
  return file_.is_open();
}

void AccessLog::Line(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!file_.is_open()) return;
  file_ << UtcNow() << ' ' << text << "\r\n";
  file_.flush();
}

void AccessLog::Request(const std::string& remote, const std::string& method,
                        const std::string& path, int status, double milliseconds) {
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.3fms", milliseconds);
  Line(Printable(remote) + ' ' + Printable(method) + ' ' + Printable(path) + ' ' +
       std::to_string(status) + ' ' + duration);
}

void AccessLog::Note(const std::string& text) { Line("note " + text); }

// An empty path stays empty, which Open accepts as no log. Only the last extension is split off:
// "logs/a.b.log" gives "logs/a.b-access.log".
std::string AccessLogPathBeside(const std::string& libraryLogUtf8) {
  if (libraryLogUtf8.empty()) return std::string();
  std::filesystem::path log = std::filesystem::u8path(libraryLogUtf8);
  std::filesystem::path beside =
      log.parent_path() / (log.stem().u8string() + "-access" + log.extension().u8string());
  return beside.u8string();
}

}  // namespace idmod_service
