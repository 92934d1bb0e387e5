#pragma once
// What a peer needs of a datagram socket. The real one is PosixUdpSocket;
// LinkSimulator and ImpairedSocket put a simulated or impaired link in its
// place for tests and benchmarks.

#include <cstddef>
#include <cstdint>

#include "network/transport/net_address.h"

enum class SocketStatus {
  kOk,
  kTimedOut,         // nothing to receive within the wait
  kConnectionReset,  // the destination refused an earlier datagram
  kClosed,
  kError,
};

struct ReceivedDatagram {
  // The datagram's real size: larger than the buffer when it was cut off.
  size_t size = 0;
  NetAddress from;
};

struct OutgoingDatagram {
  const uint8_t* data = nullptr;
  size_t size = 0;
  NetAddress to;
};

class DatagramSocket {
 public:
  virtual ~DatagramSocket() = default;
  virtual SocketStatus Open() = 0;
  // Port 0 takes any free port.
  virtual SocketStatus Bind(const NetAddress& address) = 0;
  virtual SocketStatus SendTo(const uint8_t* data, size_t size, const NetAddress& to) = 0;
  // Waits at most waitMicroseconds for one datagram.
  virtual SocketStatus ReceiveFrom(uint8_t* buffer, size_t capacity, uint64_t waitMicroseconds,
                                   ReceivedDatagram& out) = 0;
  // Receives up to `count` datagrams, the i-th into buffers[i] (each of
  // `capacity` bytes) and out[i], waiting at most waitMicroseconds for the
  // first and not at all for the others; `received` tells how many came.
  // kOk when at least one did, else what the first receive answered. The
  // default takes them one ReceiveFrom at a time.
  virtual SocketStatus ReceiveBatch(uint8_t* const* buffers, size_t capacity, size_t count,
                                    uint64_t waitMicroseconds, ReceivedDatagram* out,
                                    size_t& received);
  // Sends up to `count` datagrams in order; `sent` tells how many left
  // before the first one that did not, whose answer is returned (kOk when
  // all left). The default sends them one SendTo at a time.
  virtual SocketStatus SendBatch(const OutgoingDatagram* datagrams, size_t count, size_t& sent);
  virtual NetAddress LocalAddress() const = 0;
  virtual void Close() = 0;
  // Ends a wait of ReceiveFrom early, from any thread; one given while
  // nobody waits ends the next wait. Sockets that never wait ignore it.
  virtual void Wake() {}
};
