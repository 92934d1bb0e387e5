/*
 * Adapts the platform's UDP socket to the DatagramSocket interface. Operations that return a
 * status pass their arguments on, with addresses split into ip and port, and send the result
 * through Translate, which keeps the system's error. The batch calls copy between the interface's
 * records and the platform's in stack arrays of kMaxBatch entries. The receive calls also hand
 * over wakeup_, the object that Wake signals.
 */
#include "network/transport/posix_udp_socket.h"

#include <algorithm>

// Stores the error on every call, success included, so LastError has to be read before the next
// operation. A status the switch does not name ends in kError too.
SocketStatus PosixUdpSocket::Translate(const platform::UdpResult& result) {
  lastError_ = result.error;
  switch (result.status) {
    case platform::UdpStatus::kOk:
      return SocketStatus::kOk;
    case platform::UdpStatus::kTimedOut:
      return SocketStatus::kTimedOut;
    case platform::UdpStatus::kConnectionReset:
      return SocketStatus::kConnectionReset;
    case platform::UdpStatus::kClosed:
      return SocketStatus::kClosed;
    case platform::UdpStatus::kError:
      break;
  }
  return SocketStatus::kError;
}

SocketStatus PosixUdpSocket::Open() {
  return Translate(socket_.Open());
}

SocketStatus PosixUdpSocket::Bind(const NetAddress& address) {
  return Translate(socket_.Bind(address.ip, address.port));
}

SocketStatus PosixUdpSocket::SendTo(const uint8_t* data, size_t size, const NetAddress& to) {
  return Translate(socket_.SendTo(data, size, to.ip, to.port));
}

SocketStatus PosixUdpSocket::ReceiveFrom(uint8_t* buffer, size_t capacity,
                                         uint64_t waitMicroseconds, ReceivedDatagram& out) {
  return Translate(socket_.ReceiveFrom(buffer, capacity, waitMicroseconds, out.size, out.from.ip,
                                       out.from.port, &wakeup_));
}

SocketStatus PosixUdpSocket::ReceiveBatch(uint8_t* const* buffers, size_t capacity, size_t count,
                                          uint64_t waitMicroseconds, ReceivedDatagram* out,
                                          size_t& received) {
  received = 0;
  // The array below holds kMaxBatch entries, so a larger request is cut and `received` tells how
  // many came.
  if (count > platform::UdpSocket::kMaxBatch) count = platform::UdpSocket::kMaxBatch;
  // A receiver that may wait has just found its socket empty, as a rule:
  // a read before the wait would mostly cost a system call for nothing.
  if (waitMicroseconds > 0 && socket_.IsOpen()) {
    // Any result but kOk ends the call with `received` still 0. After a successful wait the read
    // below is given a wait of 0.
    const SocketStatus waited = Translate(socket_.WaitReadable(waitMicroseconds, &wakeup_));
    if (waited != SocketStatus::kOk) return waited;
  }
  platform::UdpDatagram datagrams[platform::UdpSocket::kMaxBatch];
  for (size_t n = 0; n < count; ++n) datagrams[n].buffer = buffers[n];
  const SocketStatus status =
      Translate(socket_.ReceiveBatch(datagrams, count, capacity, 0, received, &wakeup_));
  for (size_t n = 0; n < received; ++n) {
    out[n].size = datagrams[n].size;
    out[n].from = {datagrams[n].ip, datagrams[n].port};
  }
  return status;
}

SocketStatus PosixUdpSocket::SendBatch(const OutgoingDatagram* datagrams, size_t count,
                                       size_t& sent) {
  sent = 0;
  SocketStatus status = SocketStatus::kOk;
  // In slices of what one system call takes.
  while (sent < count && status == SocketStatus::kOk) {
    const size_t slice = std::min(count - sent, platform::UdpSocket::kMaxBatch);
    platform::UdpOutgoing outgoing[platform::UdpSocket::kMaxBatch];
    for (size_t n = 0; n < slice; ++n) {
      const OutgoingDatagram& datagram = datagrams[sent + n];
      outgoing[n] = {datagram.data, datagram.size, datagram.to.ip, datagram.to.port};
    }
    size_t done = 0;
    status = Translate(socket_.SendBatch(outgoing, slice, done));
    // Added before the status is tested, so datagrams taken ahead of an error are counted and the
    // next slice starts right after them.
    sent += done;
  }
  return status;
}

NetAddress PosixUdpSocket::LocalAddress() const {
  NetAddress address;
  // A failed query gives a default address, not one half filled in.
  if (!socket_.LocalAddress(address.ip, address.port)) return {};
  return address;
}

SocketStatus PosixUdpSocket::EnableBroadcast() {
  return Translate(socket_.EnableBroadcast());
}

SocketStatus PosixUdpSocket::SetReceiveBufferSize(int bytes) {
  return Translate(socket_.SetReceiveBufferSize(bytes));
}
