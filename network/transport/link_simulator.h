#pragma once
// An in-process network for tests and benchmarks: sockets made by one
// simulator exchange datagrams through a LinkImpairment per sender, on a
// NetClock. Delivery is repeatable for a seed. Simulated sockets never
// block: a receive returns what has arrived by the clock's time, and the
// driver moves the clock.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <vector>

#include "network/transport/datagram_socket.h"
#include "network/transport/link_impairment.h"

class NetClock;

class LinkSimulator {
 public:
  LinkSimulator(const NetClock& clock, const LinkSettings& settings, uint32_t seed);
  ~LinkSimulator();
  LinkSimulator(const LinkSimulator&) = delete;
  LinkSimulator& operator=(const LinkSimulator&) = delete;

  // A socket on this link; the simulator must outlive it.
  std::unique_ptr<DatagramSocket> CreateSocket();

  // Changes every sender's bandwidth cap, as a path whose bottleneck moved.
  void SetBandwidth(uint64_t bytesPerSecond);

  // The earliest time a datagram is due anywhere, if any is in flight.
  std::optional<uint64_t> NextDeliveryTime() const;
  // Counters summed over every sender.
  LinkCounters Counters() const;
  // Datagrams sent to an address no socket is bound to.
  uint64_t Unroutable() const;

 private:
  class SimulatedSocket;
  struct InFlight {
    uint64_t arrival;
    uint64_t sequence;
    NetAddress from;
    std::vector<uint8_t> bytes;
    bool operator>(const InFlight& other) const {
      return arrival != other.arrival ? arrival > other.arrival : sequence > other.sequence;
    }
  };
  using Inbox = std::priority_queue<InFlight, std::vector<InFlight>, std::greater<>>;
  struct Endpoint {
    explicit Endpoint(const LinkImpairment& impairment) : uplink(impairment) {}
    LinkImpairment uplink;
    Inbox inbox;
    bool bound = false;
    NetAddress address;
  };

  SocketStatus Bind(Endpoint& endpoint, NetAddress address);
  SocketStatus Send(Endpoint& endpoint, const uint8_t* data, size_t size, const NetAddress& to);
  SocketStatus Receive(Endpoint& endpoint, uint8_t* buffer, size_t capacity, ReceivedDatagram& out);
  void Unbind(Endpoint& endpoint);

  const NetClock& clock_;
  const LinkSettings settings_;
  const uint32_t seed_;
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<Endpoint>> endpoints_;
  std::map<uint64_t, Endpoint*> byAddress_;
  uint64_t sequence_ = 0;
  uint16_t nextPort_ = 40000;
  uint64_t unroutable_ = 0;
};
