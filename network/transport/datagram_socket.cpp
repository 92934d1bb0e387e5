#include "network/transport/datagram_socket.h"

SocketStatus DatagramSocket::ReceiveBatch(uint8_t* const* buffers, size_t capacity, size_t count,
                                          uint64_t waitMicroseconds, ReceivedDatagram* out,
                                          size_t& received) {
  received = 0;
  SocketStatus first = SocketStatus::kTimedOut;
  while (received < count) {
    const SocketStatus status = ReceiveFrom(buffers[received], capacity,
                                            received == 0 ? waitMicroseconds : 0, out[received]);
    if (status != SocketStatus::kOk) {
      if (received == 0) first = status;
      break;
    }
    ++received;
  }
  return received > 0 ? SocketStatus::kOk : first;
}
