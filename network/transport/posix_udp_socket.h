#pragma once
// The datagram socket over the system's UDP.

#include "network/transport/datagram_socket.h"
#include "platform/socket.h"

class PosixUdpSocket final : public DatagramSocket {
 public:
  SocketStatus Open() override;
  SocketStatus Bind(const NetAddress& address) override;
  SocketStatus SendTo(const uint8_t* data, size_t size, const NetAddress& to) override;
  SocketStatus ReceiveFrom(uint8_t* buffer, size_t capacity, uint64_t waitMicroseconds,
                           ReceivedDatagram& out) override;
  // One system call for the whole batch.
  SocketStatus ReceiveBatch(uint8_t* const* buffers, size_t capacity, size_t count,
                            uint64_t waitMicroseconds, ReceivedDatagram* out,
                            size_t& received) override;
  // One system call for the whole batch.
  SocketStatus SendBatch(const OutgoingDatagram* datagrams, size_t count, size_t& sent) override;
  NetAddress LocalAddress() const override;
  void Close() override { socket_.Close(); }
  void Wake() override { wakeup_.Signal(); }

  SocketStatus EnableBroadcast();
  SocketStatus SetReceiveBufferSize(int bytes);

  // The system's error number of the last failure.
  int LastError() const { return lastError_; }

 private:
  SocketStatus Translate(const platform::UdpResult& result);

  platform::UdpSocket socket_;
  platform::UdpWakeup wakeup_;
  int lastError_ = 0;
};
