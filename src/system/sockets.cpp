/*
 * Thin forwarding layer: the calls that take a wrapper hand their arguments to the platform socket
 * it holds and return that socket's answer. No state is kept here beyond the socket, so the order
 * of calls is the usual one for TCP: create, bind, listen and accept on one side, create and
 * connect on the other.
 */
#include "src/system/sockets.h"

#include <string>

namespace zrn {

uint32_t LoopbackAddressIPv4() {
  uint32_t address = 0;
  platform::ParseIpv4Address("127.0.0.1", address);
  return address;
}

bool SocketStartup() {
  return true;
}

void SocketCleanup() {}

void SocketInitInvalid(SocketHandle& wrapper) {
  wrapper.socket.Close();
}

bool SocketIsValid(const SocketHandle& wrapper) {
  return wrapper.socket.IsValid();
}

bool SocketCreateTcp(SocketHandle& wrapper) {
  return wrapper.socket.CreateTcp();
}

bool SocketBind(SocketHandle& wrapper, uint32_t address, uint16_t port) {
  return wrapper.socket.Bind(address, port);
}

// Takes the same path as SocketBind, so the port is in host order here too.
bool SocketBindLoopback(SocketHandle& wrapper, uint16_t port) {
  return SocketBind(wrapper, LoopbackAddressIPv4(), port);
}

// The platform's result is passed on by its numeric value, so its values must stay equal to
// kSocketConnected, kSocketInProgress and kSocketFailed.
int SocketConnect(SocketHandle& wrapper, uint32_t address, uint16_t port) {
  return static_cast<int>(wrapper.socket.ConnectAttempt(address, port));
}

bool SocketListen(SocketHandle& wrapper, int backlog) {
  return wrapper.socket.Listen(backlog);
}

// The new connection lands in out, while wrapper goes on as the listener.
bool SocketAccept(SocketHandle& wrapper, SocketHandle& out) {
  return wrapper.socket.Accept(out.socket);
}

bool SocketReceive(SocketHandle& wrapper, void* buffer, size_t size, size_t& received) {
  return wrapper.socket.Receive(buffer, size, received);
}

bool SocketSend(SocketHandle& wrapper, const void* data, size_t size, size_t& sent) {
  return wrapper.socket.Send(data, size, sent);
}

bool SocketSetNonBlocking(SocketHandle& wrapper, bool on) {
  return wrapper.socket.SetNonBlocking(on);
}

bool SocketSetReceiveBuffer(SocketHandle& wrapper, int bytes) {
  return wrapper.socket.SetReceiveBufferSize(bytes);
}

bool SocketSetSendBuffer(SocketHandle& wrapper, int bytes) {
  return wrapper.socket.SetSendBufferSize(bytes);
}

bool SocketSetReuseAddress(SocketHandle& wrapper, bool on) {
  return wrapper.socket.SetReuseAddress(on);
}

bool SocketSelect(SocketHandle& wrapper, bool* wantRead, bool* wantWrite, bool* wantError,
                  int timeoutMs) {
  return wrapper.socket.Select(wantRead, wantWrite, wantError, timeoutMs);
}

void SocketClose(SocketHandle& wrapper) {
  wrapper.socket.Close();
}

// A null name fails before the resolver is called and leaves address as it was.
bool ResolveHostIPv4(const char* hostName, uint32_t& address) {
  return hostName != nullptr && platform::ResolveHostIpv4(hostName, address);
}

}  // namespace zrn
