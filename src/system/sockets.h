#pragma once
// The engine's TCP socket functions, for its tool and debugger links. They
// keep the engine's conventions: an invalid wrapper holds no socket and is
// harmless to close, would-block is no error, a transfer moves at most
// 2^31 - 1 bytes per call, and a connection attempt answers 0 connected,
// 1 in progress or 2 failed. Failures are reported by the answer only.
//
// These functions never choose an address themselves. Their users listen
// only when an option enables them, and bind the loopback address
// (SocketBindLoopback) unless an admin configures a remote address:
// reaching a link from another machine is opt-in.

#include <cstddef>
#include <cstdint>

#include "platform/socket.h"

namespace zrn {

struct SocketHandle {
  platform::Socket socket;
};

inline constexpr int kSocketConnected = 0;
inline constexpr int kSocketInProgress = 1;
inline constexpr int kSocketFailed = 2;

// Loopback, 127.0.0.1, in network byte order.
uint32_t LoopbackAddressIPv4();

// Nothing to start or stop on this system; kept for the engine's start-up.
bool SocketStartup();
void SocketCleanup();

// Leaves the wrapper without a socket (closing one it held).
void SocketInitInvalid(SocketHandle& wrapper);
bool SocketIsValid(const SocketHandle& wrapper);
// An IPv4 TCP socket with address reuse on; false leaves the wrapper invalid.
bool SocketCreateTcp(SocketHandle& wrapper);
// The address is in network byte order as given; the port in host order.
bool SocketBind(SocketHandle& wrapper, uint32_t address, uint16_t port);
// Binds 127.0.0.1: the default for every listener.
bool SocketBindLoopback(SocketHandle& wrapper, uint16_t port);
int SocketConnect(SocketHandle& wrapper, uint32_t address, uint16_t port);
bool SocketListen(SocketHandle& wrapper, int backlog);
bool SocketAccept(SocketHandle& wrapper, SocketHandle& out);
// True with the count read (0 when nothing is waiting on a non-blocking
// socket); false when the peer closed or on error.
bool SocketReceive(SocketHandle& wrapper, void* buffer, size_t size, size_t& received);
bool SocketSend(SocketHandle& wrapper, const void* data, size_t size, size_t& sent);
bool SocketSetNonBlocking(SocketHandle& wrapper, bool on);
bool SocketSetReceiveBuffer(SocketHandle& wrapper, int bytes);
bool SocketSetSendBuffer(SocketHandle& wrapper, int bytes);
bool SocketSetReuseAddress(SocketHandle& wrapper, bool on);
// Waits on this one socket: 0 polls, a negative time-out waits without limit.
// False on time-out or error; otherwise each wanted flag says whether the
// socket is ready for it.
bool SocketSelect(SocketHandle& wrapper, bool* wantRead, bool* wantWrite, bool* wantError,
                  int timeoutMs);
// Shuts both directions down and closes; nothing for an invalid wrapper.
void SocketClose(SocketHandle& wrapper);
// The first IPv4 address of the name, in network byte order.
bool ResolveHostIPv4(const char* hostName, uint32_t& address);

}  // namespace zrn
