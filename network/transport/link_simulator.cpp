/*
 * Carries datagrams between in-process sockets by queueing each copy in the receiver's inbox under
 * its arrival time. A socket forwards its calls to the simulator with its Endpoint; Send runs the
 * sender's uplink impairment and looks the destination up in byAddress_, and Receive hands over
 * the inbox's top once the clock has reached it. A socket has to be opened and then bound before
 * it can send. One non-recursive mutex guards the endpoints, the address table and the counters,
 * so a method that holds it must not call another that locks.
 */
#include "network/transport/link_simulator.h"

#include <algorithm>
#include <cstring>

#include "network/transport/net_clock.h"

class LinkSimulator::SimulatedSocket final : public DatagramSocket {
 public:
  SimulatedSocket(LinkSimulator& link, Endpoint& endpoint) : link_(link), endpoint_(endpoint) {}
  ~SimulatedSocket() override { Close(); }

  SocketStatus Open() override {
    open_ = true;
    return SocketStatus::kOk;
  }
  SocketStatus Bind(const NetAddress& address) override {
    return open_ ? link_.Bind(endpoint_, address) : SocketStatus::kClosed;
  }
  SocketStatus SendTo(const uint8_t* data, size_t size, const NetAddress& to) override {
    return open_ ? link_.Send(endpoint_, data, size, to) : SocketStatus::kClosed;
  }
  SocketStatus ReceiveFrom(uint8_t* buffer, size_t capacity, uint64_t,
                           ReceivedDatagram& out) override {
    return open_ ? link_.Receive(endpoint_, buffer, capacity, out) : SocketStatus::kClosed;
  }
  NetAddress LocalAddress() const override {
    std::lock_guard guard(link_.lock_);
    return endpoint_.bound ? endpoint_.address : NetAddress{};
  }
  // Closing twice does nothing the second time, which lets the destructor call it freely. The
  // Endpoint itself stays in the simulator, so the counters of a closed socket remain in the
  // totals.
  void Close() override {
    if (!open_) return;
    open_ = false;
    link_.Unbind(endpoint_);
  }

 private:
  LinkSimulator& link_;
  Endpoint& endpoint_;
  bool open_ = false;
};

LinkSimulator::LinkSimulator(const NetClock& clock, const LinkSettings& settings, uint32_t seed)
    : clock_(clock), settings_(settings), seed_(seed) {}

LinkSimulator::~LinkSimulator() = default;

std::unique_ptr<DatagramSocket> LinkSimulator::CreateSocket() {
  std::lock_guard guard(lock_);
  // Each sender draws from its own sequence, so adding a socket does not
  // change what the others' datagrams go through.
  const auto index = static_cast<uint32_t>(endpoints_.size());
  // Endpoints are allocated one by one because sockets and byAddress_ keep their addresses, which
  // must survive growth of the vector. The unsigned product wraps, and index + 1 gives the first
  // socket a seed other than seed_ itself.
  endpoints_.push_back(
      std::make_unique<Endpoint>(LinkImpairment(settings_, seed_ ^ (index + 1) * 0x9E3779B9u)));
  return std::make_unique<SimulatedSocket>(*this, *endpoints_.back());
}

void LinkSimulator::SetBandwidth(uint64_t bytesPerSecond) {
  std::lock_guard guard(lock_);
  for (const std::unique_ptr<Endpoint>& endpoint : endpoints_) {
    endpoint->uplink.SetBandwidth(bytesPerSecond);
  }
}

SocketStatus LinkSimulator::Bind(Endpoint& endpoint, NetAddress address) {
  std::lock_guard guard(lock_);
  if (endpoint.bound) return SocketStatus::kError;
  if (address.ip == 0) address.ip = NetAddress::Loopback(0).ip;
  // Port 0 asks for a free one: with 40000 and 40001 taken on this address and nextPort_ at 40000,
  // the socket gets 40002 and the search resumes at 40003.
  if (address.port == 0) {
    while (byAddress_.count(NetAddress{address.ip, nextPort_}.Key()) != 0) ++nextPort_;
    address.port = nextPort_++;
  }
  // The endpoint is changed only after the table has accepted the address, so a bind to one
  // already in use leaves it unbound.
  if (!byAddress_.emplace(address.Key(), &endpoint).second) return SocketStatus::kError;
  endpoint.bound = true;
  endpoint.address = address;
  return SocketStatus::kOk;
}

void LinkSimulator::Unbind(Endpoint& endpoint) {
  std::lock_guard guard(lock_);
  if (endpoint.bound) byAddress_.erase(endpoint.address.Key());
  endpoint.bound = false;
  endpoint.inbox = Inbox();
}

SocketStatus LinkSimulator::Send(Endpoint& endpoint, const uint8_t* data, size_t size,
                                 const NetAddress& to) {
  std::lock_guard guard(lock_);
  if (!endpoint.bound) return SocketStatus::kError;
  const uint64_t now = clock_.NowMicroseconds();
  uint64_t arrivals[2];
  // Admitted before the destination is looked up, so a datagram to nowhere still takes bandwidth
  // and shows in the counters.
  const int count = endpoint.uplink.Admit(size, now, arrivals);
  const auto destination = byAddress_.find(to.Key());
  if (destination == byAddress_.end()) {
    // Counts copies rather than calls: a duplicated datagram adds 2 and a dropped one 0. The
    // sender is told kOk either way.
    unroutable_ += static_cast<uint64_t>(count);
    return SocketStatus::kOk;
  }
  for (int n = 0; n < count; ++n) {
    // Each copy owns its bytes, so the caller may reuse its buffer. The sequence number puts
    // copies with equal arrival times in sending order.
    destination->second->inbox.push(InFlight{arrivals[n], sequence_++, endpoint.address,
                                             std::vector<uint8_t>(data, data + size)});
  }
  return SocketStatus::kOk;
}

SocketStatus LinkSimulator::Receive(Endpoint& endpoint, uint8_t* buffer, size_t capacity,
                                    ReceivedDatagram& out) {
  std::lock_guard guard(lock_);
  if (endpoint.inbox.empty() || endpoint.inbox.top().arrival > clock_.NowMicroseconds()) {
    return SocketStatus::kTimedOut;
  }
  const InFlight& next = endpoint.inbox.top();
  // An empty datagram is a real one; its bytes may have no address.
  if (!next.bytes.empty()) {
    std::memcpy(buffer, next.bytes.data(), std::min(capacity, next.bytes.size()));
  }
  // The full size is reported even when the buffer was smaller: 1200 bytes received into 1000
  // copies 1000 and reports 1200.
  out.size = next.bytes.size();
  out.from = next.from;
  // Popped last, since next refers to the element this destroys.
  endpoint.inbox.pop();
  return SocketStatus::kOk;
}

std::optional<uint64_t> LinkSimulator::NextDeliveryTime() const {
  std::lock_guard guard(lock_);
  std::optional<uint64_t> earliest;
  for (const auto& endpoint : endpoints_) {
    if (endpoint->inbox.empty()) continue;
    const uint64_t arrival = endpoint->inbox.top().arrival;
    // Each inbox has its earliest datagram on top, so one look per endpoint is enough. The result
    // can lie in the past when a due datagram has not been received yet.
    if (!earliest || arrival < *earliest) earliest = arrival;
  }
  return earliest;
}

LinkCounters LinkSimulator::Counters() const {
  std::lock_guard guard(lock_);
  LinkCounters total;
  for (const auto& endpoint : endpoints_) {
    const LinkCounters& c = endpoint->uplink.Counters();
    total.offered += c.offered;
    total.lost += c.lost;
    total.queueDrops += c.queueDrops;
    total.duplicated += c.duplicated;
    total.reordered += c.reordered;
  }
  return total;
}

uint64_t LinkSimulator::Unroutable() const {
  std::lock_guard guard(lock_);
  return unroutable_;
}
