#pragma once
// IPv4 sockets. TCP with the semantics the engine expects: an invalid
// wrapper is harmless to close, a non-blocking receive or send that cannot
// proceed reports success with a count of 0, and a closed peer is an error.
// UDP for the game transport: non-blocking, results as values.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Parses a dotted IPv4 address ("127.0.0.1") into network byte order.
bool ParseIpv4Address(const std::string& text, uint32_t& networkOrder);
// The first IPv4 address of a host name (or dotted address), in network byte
// order; false when the name cannot be resolved.
bool ResolveHostIpv4(const std::string& hostName, uint32_t& networkOrder);
// The address of the first interface that is up, has an IPv4 address and is
// not a loopback one, in host byte order; false when there is none. (The
// host name's lookup answers a loopback address on many systems.)
bool FirstNonLoopbackIpv4(uint32_t& hostOrder);
// The canonical name the resolver gives a host name (its fully qualified
// form); empty when the lookup fails or names none.
std::string CanonicalHostName(const std::string& hostName);

// The answer of a connection attempt.
enum class ConnectState { kConnected = 0, kInProgress = 1, kFailed = 2 };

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
  bool Bind(uint32_t networkOrderAddress, uint16_t port);
  bool SetNonBlocking(bool on);
  bool Listen(int backlog);
  // Accepts one waiting connection; the accepted socket takes this socket's
  // blocking mode. False when none is waiting or on error.
  bool Accept(Socket& out);
  // Connects a freshly created socket, waiting at most timeoutMs; the socket
  // is left in blocking mode.
  bool Connect(const std::string& ipv4Address, uint16_t port, uint32_t timeoutMs);
  // One connection attempt in the socket's own mode. A blocking socket
  // answers connected or failed; a non-blocking one usually answers in
  // progress, and a later attempt answers connected once it has completed
  // (a socket already connected answers connected).
  ConnectState ConnectAttempt(uint32_t networkOrderAddress, uint16_t port);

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
  bool SetSendBufferSize(int bytes);
  bool SetReuseAddress(bool on);
  // Waits until the socket is ready for one of the wanted directions (a null
  // flag is not wanted): timeoutMs 0 polls, a negative one waits without
  // limit. False on time-out or error; otherwise each wanted flag tells
  // whether the socket is ready for it.
  bool Select(bool* readable, bool* writable, bool* failed, int timeoutMs) const;

  // Shuts both directions down and closes; nothing for an invalid wrapper.
  void Close();

 private:
  int descriptor_ = -1;
  bool nonBlocking_ = false;
};

enum class UdpStatus {
  kOk,
  kTimedOut,         // nothing arrived within the wait; nothing could be sent now
  kConnectionReset,  // an earlier datagram was refused by its destination
  kClosed,           // the socket is not open
  kError,            // any other failure; the error number says which
};

struct UdpResult {
  UdpStatus status = UdpStatus::kOk;
  int error = 0;  // the system's error number for kError and kConnectionReset
};

// Lets another thread end a UdpSocket's wait for a datagram early. A
// signal given while nobody waits ends the next wait at once.
class UdpWakeup {
 public:
  UdpWakeup();
  ~UdpWakeup();
  UdpWakeup(const UdpWakeup&) = delete;
  UdpWakeup& operator=(const UdpWakeup&) = delete;

  void Signal();
  bool IsValid() const { return descriptor_ >= 0; }

 private:
  friend class UdpSocket;
  // Clears a signal; true when there was one.
  bool Consume();

  int descriptor_ = -1;
};

// One datagram of a batch receive: the caller's buffer, and what came.
struct UdpDatagram {
  void* buffer = nullptr;
  size_t size = 0;  // the real size, larger than the capacity when cut off
  uint32_t ip = 0;
  uint16_t port = 0;
};

// One datagram of a batch send.
struct UdpOutgoing {
  const void* data = nullptr;
  size_t size = 0;
  uint32_t ip = 0;
  uint16_t port = 0;
};

// A non-blocking IPv4 UDP socket. Addresses are host order. It never asks
// to share its port with another socket.
class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket() { Close(); }
  UdpSocket(UdpSocket&& other) noexcept;
  UdpSocket& operator=(UdpSocket&& other) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  UdpResult Open();
  // Port 0 lets the system choose one.
  UdpResult Bind(uint32_t ip, uint16_t port);
  UdpResult EnableBroadcast();
  UdpResult SetReceiveBufferSize(int bytes);
  UdpResult SendTo(const void* data, size_t size, uint32_t ip, uint16_t port);
  // Waits up to waitMicroseconds for a datagram. `size` receives its real
  // size, which exceeds `capacity` when it was cut off. A signal of
  // `wakeup` ends the wait with kTimedOut.
  UdpResult ReceiveFrom(void* buffer, size_t capacity, uint64_t waitMicroseconds, size_t& size,
                        uint32_t& ip, uint16_t& port, UdpWakeup* wakeup = nullptr);
  // Receives up to `count` (at most kMaxBatch) datagrams in one system
  // call, each into its own buffer of `capacity` bytes, waiting as
  // ReceiveFrom does for the first; `received` tells how many came. kOk
  // when at least one did.
  static constexpr size_t kMaxBatch = 8;
  UdpResult ReceiveBatch(UdpDatagram* datagrams, size_t count, size_t capacity,
                         uint64_t waitMicroseconds, size_t& received, UdpWakeup* wakeup = nullptr);
  // Sends up to `count` (at most kMaxBatch) datagrams, in order, in one
  // system call; `sent` tells how many left. When fewer than `count` did,
  // the result is that of the first one that did not, as SendTo would have
  // answered it.
  UdpResult SendBatch(const UdpOutgoing* datagrams, size_t count, size_t& sent);
  // The bound address; false when the socket is closed or unbound.
  bool LocalAddress(uint32_t& ip, uint16_t& port) const;
  bool IsOpen() const { return descriptor_ >= 0; }
  void Close();
  // Waits until a datagram (or an error) is readable: kOk, else kTimedOut
  // when the wait ran out or `wakeup` ended it.
  UdpResult WaitReadable(uint64_t waitMicroseconds, UdpWakeup* wakeup) const;

 private:
  int descriptor_ = -1;
};

}  // namespace platform
