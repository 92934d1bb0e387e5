/*
 * Builds the two batch calls from single ReceiveFrom and SendTo calls, stopping at the first one
 * that fails.
 */
#include "network/transport/datagram_socket.h"

SocketStatus DatagramSocket::ReceiveBatch(uint8_t* const* buffers, size_t capacity, size_t count,
                                          uint64_t waitMicroseconds, ReceivedDatagram* out,
                                          size_t& received) {
  received = 0;
  // A count of zero skips the loop, so the answer is then kTimedOut.
  SocketStatus first = SocketStatus::kTimedOut;
  while (received < count) {
    const SocketStatus status = ReceiveFrom(buffers[received], capacity,
                                            received == 0 ? waitMicroseconds : 0, out[received]);
    if (status != SocketStatus::kOk) {
      // A failure after some arrivals is not reported: two datagrams followed by kClosed give kOk
      // with received at 2.
      if (received == 0) first = status;
      break;
    }
    ++received;
  }
  return received > 0 ? SocketStatus::kOk : first;
}

SocketStatus DatagramSocket::SendBatch(const OutgoingDatagram* datagrams, size_t count,
                                       size_t& sent) {
  for (sent = 0; sent < count; ++sent) {
    const OutgoingDatagram& datagram = datagrams[sent];
    const SocketStatus status = SendTo(datagram.data, datagram.size, datagram.to);
    if (status != SocketStatus::kOk) return status;
  }
  return SocketStatus::kOk;
}
