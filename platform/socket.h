#pragma once
// IPv4 TCP sockets with the semantics the engine expects: an invalid wrapper
// is harmless to close, a non-blocking receive or send that cannot proceed
// reports success with a count of 0, and a closed peer is an error.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Parses a dotted IPv4 address ("127.0.0.1") into network byte order.
bool ParseIpv4Address(const std::string& text, uint32_t& networkOrder);

class Socket {
 public:
  Socket() = default;
  ~Socket() { Close(); }
  Socket(Socket&& other) noexcept;
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Creates an IPv4 stream socket that may rebind a recently used address;
  // false (and the wrapper invalid) on failure.
  bool CreateTcp();
  bool Bind(const std::string& ipv4Address, uint16_t port);
  bool SetNonBlocking(bool on);
  bool Listen(int backlog);
  // Accepts one waiting connection; the accepted socket takes this socket's
  // blocking mode. False when none is waiting or on error.
  bool Accept(Socket& out);
  // Connects a freshly created socket, waiting at most timeoutMs; the socket
  // is left in blocking mode.
  bool Connect(const std::string& ipv4Address, uint16_t port, uint32_t timeoutMs);

  bool IsValid() const { return descriptor_ >= 0; }
  // The bound port, 0 when not bound.
  uint16_t LocalPort() const;

  // True with the count read, true with 0 when nothing is waiting (non-blocking
  // mode), false when the peer closed the connection or on any other error.
  bool Receive(void* buffer, size_t size, size_t& received);
  // True with the count sent (0 when the send would block), false on error.
  bool Send(const void* data, size_t size, size_t& sent);
  // Waits until data (or the peer's close) can be read; false on time-out.
  bool WaitReadable(uint32_t timeoutMs) const;
  // Shrinks or grows the kernel's receive buffer; call before connecting.
  bool SetReceiveBufferSize(int bytes);

  // Shuts both directions down and closes; nothing for an invalid wrapper.
  void Close();

 private:
  int descriptor_ = -1;
  bool nonBlocking_ = false;
};

}  // namespace platform
