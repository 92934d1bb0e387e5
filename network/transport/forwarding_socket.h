#pragma once
// A datagram socket that passes every call to another one; stand-ins that
// change one behaviour of a socket derive from it.

#include <memory>

#include "network/transport/datagram_socket.h"

class ForwardingSocket : public DatagramSocket {
 public:
  explicit ForwardingSocket(std::unique_ptr<DatagramSocket> inner) : inner_(std::move(inner)) {}

  SocketStatus Open() override { return inner_->Open(); }
  SocketStatus Bind(const NetAddress& address) override { return inner_->Bind(address); }
  SocketStatus SendTo(const uint8_t* data, size_t size, const NetAddress& to) override {
    return inner_->SendTo(data, size, to);
  }
  SocketStatus ReceiveFrom(uint8_t* buffer, size_t capacity, uint64_t waitMicroseconds,
                           ReceivedDatagram& out) override {
    return inner_->ReceiveFrom(buffer, capacity, waitMicroseconds, out);
  }
  NetAddress LocalAddress() const override { return inner_->LocalAddress(); }
  void Close() override { inner_->Close(); }
  void Wake() override { inner_->Wake(); }

 private:
  std::unique_ptr<DatagramSocket> inner_;
};
