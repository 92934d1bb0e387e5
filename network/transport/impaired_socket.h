#pragma once
// A real socket whose receive path goes through a LinkImpairment: what the
// socket receives is dropped, duplicated, delayed and reordered on the way
// to the caller as a bad link would.

#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

#include "network/transport/datagram_socket.h"
#include "network/transport/link_impairment.h"

class NetClock;

class ImpairedSocket final : public DatagramSocket {
 public:
  ImpairedSocket(std::unique_ptr<DatagramSocket> inner, const NetClock& clock,
                 const LinkSettings& settings, uint32_t seed);

  SocketStatus Open() override { return inner_->Open(); }
  SocketStatus Bind(const NetAddress& address) override { return inner_->Bind(address); }
  SocketStatus SendTo(const uint8_t* data, size_t size, const NetAddress& to) override {
    return inner_->SendTo(data, size, to);
  }
  SocketStatus ReceiveFrom(uint8_t* buffer, size_t capacity, uint64_t waitMicroseconds,
                           ReceivedDatagram& out) override;
  NetAddress LocalAddress() const override { return inner_->LocalAddress(); }
  void Close() override;
  void Wake() override { inner_->Wake(); }

  const LinkCounters& Counters() const { return impairment_.Counters(); }

 private:
  struct Held {
    uint64_t arrival;
    uint64_t sequence;
    ReceivedDatagram header;
    std::vector<uint8_t> bytes;
    bool operator>(const Held& other) const {
      return arrival != other.arrival ? arrival > other.arrival : sequence > other.sequence;
    }
  };

  // Moves what the inner socket has into the held queue; the inner status
  // when it failed, else kOk.
  SocketStatus Pull(uint64_t waitMicroseconds);
  bool PopDue(uint8_t* buffer, size_t capacity, ReceivedDatagram& out);

  std::unique_ptr<DatagramSocket> inner_;
  const NetClock& clock_;
  LinkImpairment impairment_;
  std::priority_queue<Held, std::vector<Held>, std::greater<>> held_;
  uint64_t sequence_ = 0;
  std::vector<uint8_t> scratch_;
};
