// The few socket calls the service makes beside cpp-httplib, on a connection's socket or to
// explain a failed bind: waits, reads, writes, the peer's address, a close that lets the answer
// arrive. Windows (Winsock) and POSIX alike.
#pragma once

#include <cstddef>
#include <string>

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <sys/types.h>
#endif

namespace idmod_service {

#if defined(_WIN32)
using SocketHandle = SOCKET;
using SocketSize = int;
#else
using SocketHandle = int;
using SocketSize = ssize_t;
#endif

// 1 readable (or closed by the peer), 0 not within `microseconds`, -1 failed.
int WaitReadable(SocketHandle sock, long long microseconds);
// 1 writable, 0 not within `microseconds`, -1 failed.
int WaitWritable(SocketHandle sock, long long microseconds);
SocketSize ReceiveSome(SocketHandle sock, char* buffer, size_t size);
SocketSize SendSome(SocketHandle sock, const char* data, size_t size);
// Whether the peer has closed its side: nothing to read will ever come. Never blocks.
bool PeerClosed(SocketHandle sock);
void SocketAddresses(SocketHandle sock, bool remote, std::string& ip, int& port);

// Sends the end of the stream, then reads and drops what the peer still sends (at most
// `maxBytes`, for at most `milliseconds`) before closing: a socket closed with unread bytes
// resets the connection, and the peer may lose the answer it was sent. What is dropped is never
// parsed.
void CloseAfterDraining(SocketHandle sock, size_t maxBytes, int milliseconds);
void CloseAtOnce(SocketHandle sock);
// Ends both directions without closing: wakes the thread that waits on the socket.
void ShutdownBoth(SocketHandle sock);

// Why a TCP listener on `address` (numeric, IPv4 or IPv6) and `port` cannot be opened with the
// service's socket options now, in words; empty when it can.
std::string ListenFailure(const std::string& address, int port);

}  // namespace idmod_service
