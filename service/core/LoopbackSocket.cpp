/*
 * Gives callers one set of socket functions with the same results on Winsock and POSIX. The
 * platform differences sit mostly in two builds of the wait, error and close helpers near the top,
 * and the functions after them build on those. Nothing is kept between calls: a function works on
 * the handle it is passed, except ListenFailure, which opens and closes a socket of its own. The
 * two Close functions end the caller's handle, so it must not be used after them.
 */
#include "LoopbackSocket.h"

#include <chrono>
#include <cstring>

#if defined(_WIN32)
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace idmod_service {
namespace {

#if defined(_WIN32)
int Wait(SocketHandle sock, long long microseconds, bool forReading) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(sock, &set);
  timeval limit;
  // The time is split into whole seconds and the rest: 1500000 microseconds become 1 s and 500000
  // microseconds.
  limit.tv_sec = static_cast<long>(microseconds / 1000000);
  limit.tv_usec = static_cast<long>(microseconds % 1000000);
  int ready = forReading ? select(0, &set, nullptr, nullptr, &limit)
                         : select(0, nullptr, &set, nullptr, &limit);
  return ready == SOCKET_ERROR ? -1 : (ready > 0 ? 1 : 0);
}
int LastError() { return WSAGetLastError(); }
void CloseHandle(SocketHandle sock) { closesocket(sock); }
const int kSendEnd = SD_SEND;
const int kBothEnds = SD_BOTH;
#else
int Wait(SocketHandle sock, long long microseconds, bool forReading) {
  pollfd entry{};
  entry.fd = sock;
  entry.events = forReading ? POLLIN : POLLOUT;
  int ready;
  do {
    // poll counts in milliseconds, so the time is rounded up: 1 microsecond gives (1 + 999) / 1000
    // = 1 ms instead of no wait, while 0 stays 0 and returns at once.
    ready = poll(&entry, 1, static_cast<int>((microseconds + 999) / 1000));
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return -1;
  if (ready == 0) return 0;
  // When reading, an error counts as ready, because the recv that follows reports it without
  // blocking; a writer learns of it here.
  if (!forReading && (entry.revents & (POLLERR | POLLNVAL))) return -1;
  return 1;
}
int LastError() { return errno; }
void CloseHandle(SocketHandle sock) { close(sock); }
const int kSendEnd = SHUT_WR;
const int kBothEnds = SHUT_RDWR;
#endif

std::string ErrorWords(int code) {
#if defined(_WIN32)
  switch (code) {
    case WSAEADDRINUSE:
      return "the address is in use (another program listens on it, or it is held exclusively)";
    case WSAEACCES:
      return "access to the address is denied";
    case WSAEADDRNOTAVAIL:
      return "the address is not available on this machine";
    case WSAEAFNOSUPPORT:
      return "the address family is not supported";
    default:
      return "socket error " + std::to_string(code);
  }
#else
  switch (code) {
    case EADDRINUSE:
      return "the address is in use (another program listens on it)";
    case EACCES:
      return "access to the address is denied";
    case EADDRNOTAVAIL:
      return "the address is not available on this machine";
    case EAFNOSUPPORT:
      return "the address family is not supported";
    default:
      return std::strerror(code);
  }
#endif
}

}  // namespace

int WaitReadable(SocketHandle sock, long long microseconds) {
  return Wait(sock, microseconds, true);
}

int WaitWritable(SocketHandle sock, long long microseconds) {
  return Wait(sock, microseconds, false);
}

SocketSize ReceiveSome(SocketHandle sock, char* buffer, size_t size) {
#if defined(_WIN32)
  return recv(sock, buffer, static_cast<int>(size), 0);
#else
  SocketSize got;
  do {
    got = recv(sock, buffer, size, 0);
  } while (got < 0 && errno == EINTR);
  return got;
#endif
}

SocketSize SendSome(SocketHandle sock, const char* data, size_t size) {
#if defined(_WIN32)
  return send(sock, data, static_cast<int>(size), 0);
#else
  SocketSize sent;
  do {
    // MSG_NOSIGNAL makes a send to a peer that is gone fail with an error; otherwise SIGPIPE would
    // by default end the process. Fewer bytes than asked may be sent, so the caller goes on from
    // the returned count.
    sent = send(sock, data, size, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent;
#endif
}

bool PeerClosed(SocketHandle sock) {
  // A wait of zero comes first, so that the recv below runs only when it can return at once.
  int ready = Wait(sock, 0, true);
  if (ready < 0) return true;
  if (ready == 0) return false;
  char probe;
  // MSG_PEEK leaves the byte queued for the real reader. A peer that sent data and then closed
  // therefore still counts as open until that data has been read.
  int got = static_cast<int>(recv(sock, &probe, 1, MSG_PEEK));
  return got <= 0;
}

void SocketAddresses(SocketHandle sock, bool remote, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  sockaddr* raw = reinterpret_cast<sockaddr*>(&address);
  int result = remote ? getpeername(sock, raw, &length) : getsockname(sock, raw, &length);
  // Cleared before the result is looked at, so a failed call leaves an empty ip and port 0, not
  // old values.
  ip.clear();
  port = 0;
  if (result != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    port = ntohs(v4->sin_port);
  } else if (address.ss_family == AF_INET6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    port = ntohs(v6->sin6_port);
  }
  ip = text;
}

void CloseAfterDraining(SocketHandle sock, size_t maxBytes, int milliseconds) {
  // Only the sending side ends here. The peer sees the answer as complete and can close in turn,
  // which makes ReceiveSome return 0 and ends the loop early.
  shutdown(sock, kSendEnd);
  using Clock = std::chrono::steady_clock;
  auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
  char sink[4096];
  size_t dropped = 0;
  while (dropped < maxBytes) {
    // The time left is worked out anew in each round from one fixed deadline, so a peer that sends
    // a byte now and then cannot stretch the wait.
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now());
    if (left.count() <= 0 || Wait(sock, left.count(), true) <= 0) break;
    SocketSize got = ReceiveSome(sock, sink, sizeof sink);
    if (got <= 0) break;
    dropped += static_cast<size_t>(got);
  }
  CloseHandle(sock);
}

void CloseAtOnce(SocketHandle sock) {
  shutdown(sock, kBothEnds);
  CloseHandle(sock);
}

void ShutdownBoth(SocketHandle sock) { shutdown(sock, kBothEnds); }

std::string ListenFailure(const std::string& address, int port) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  int family = address.find(':') != std::string::npos ? AF_INET6 : AF_INET;
  if (family == AF_INET6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<unsigned short>(port));
    if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) != 1) return "not an address";
    length = sizeof *v6;
  } else {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<unsigned short>(port));
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) != 1) return "not an address";
    length = sizeof *v4;
  }
  SocketHandle sock = socket(family, SOCK_STREAM, IPPROTO_TCP);
#if defined(_WIN32)
  if (sock == INVALID_SOCKET) return ErrorWords(LastError());
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
             sizeof yes);
#else
  if (sock < 0) return ErrorWords(LastError());
  int yes = 1;
  // On POSIX this lets bind succeed while old connections on the port are still in TIME_WAIT, so a
  // quick restart is not reported as an address in use.
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
  std::string failure;
  if (bind(sock, reinterpret_cast<sockaddr*>(&storage), length) != 0 || listen(sock, 1) != 0) {
    // The error code is taken before CloseHandle, which could overwrite it.
    failure = ErrorWords(LastError());
  }
  CloseHandle(sock);
  return failure;
}

}  // namespace idmod_service
