#pragma once
// A UDP peer over the simulated link, driven pass by pass on a manual
// clock, and remote ends that send it sealed or raw datagrams from any
// address.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "network/transport/datagram.h"
#include "network/transport/datagram_codec.h"
#include "network/transport/datagram_scrambler.h"
#include "network/transport/datagram_socket.h"
#include "network/transport/link_simulator.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_peer_udp.h"

namespace peer_test {

// A channel that sends nothing and only notes what the listener asks of it
// periodically, its closing, and each time a send phase asks it.
class CountingChannel final : public NetChannel {
 public:
  explicit CountingChannel(const NetAddress& remote) : remote_(remote) {}

  int Open(NetPeer*, const NetAddress&) override { return channel_open::kOpened; }
  int Reconnect(const NetAddress&) override { return channel_open::kOpened; }
  NetAddress GetRemoteAddress() const override { return remote_; }
  NetAddress GetLocalAddress() const override { return {}; }
  uint32_t GetLatency(uint32_t*, uint32_t*) const override { return 0; }
  uint32_t GetBandwidth(BandwidthStats*) const override { return 0; }
  uint64_t GetLastReceiveTime() const override { return 0; }
  ChannelQueueStats GetQueueStats() const override { return {}; }
  void ProcessIncoming(const uint8_t*, const NetAddress&) override {}
  void AccountSent(uint32_t) override {}
  void CountQueued(QueueStatsRecord&) override {}
  bool PrepareNextSend(const QueueStatsRecord*) override { return false; }
  void sendRaw(const NetAddress&, const uint8_t*, size_t) override {}
  uint64_t StampSend(uint64_t) override { return 0; }
  void FinishSend() override {}
  Ref<NetMessage> TakeDatagramToSend(const QueueStatsRecord*, uint64_t, uint64_t&) override {
    if (onTake) onTake();
    return {};
  }
  uint64_t GetSendTime(uint32_t) const override { return 0; }
  void CancelQueued() override {}
  void SendControlIfDue(uint64_t time) override { controlTimes.push_back(time); }
  bool IsLost() const override { return false; }
  void Tick() override { ++ticks; }
  void Close() override {
    closed.store(true);
    if (onClose) onClose();
  }
  void RecordOutgoing(uint32_t, uint64_t) override {}
  bool Enqueue(NetMessage&, bool) override { return false; }
  Ref<NetMessage> GetLastGuaranteed(bool) override { return {}; }

  int ticks = 0;
  std::vector<uint64_t> controlTimes;
  std::atomic<bool> closed{false};
  std::function<void()> onClose;
  // Runs each time a send phase asks the channel for a datagram.
  std::function<void()> onTake;

 private:
  const NetAddress remote_;
};

class SimulatedPeer {
 public:
  static constexpr uint64_t kStart = 1000000000;

  explicit SimulatedPeer(bool server, RawDatagramHandler raw = {})
      : clock_(kStart), link_(clock_, LinkSettings{}, 3) {
    std::unique_ptr<DatagramSocket> socket = link_.CreateSocket();
    socket->Open();
    socket->Bind(NetAddress::Loopback(2302));
    address_ = socket->LocalAddress();
    NetPeerUdpSettings settings;
    settings.clock = &clock_;
    settings.options.servesNetworkServer = server;
    settings.startListener = false;
    peer_ = new NetPeerUDP(std::move(socket), address_.port, nullptr, std::move(raw), settings);
  }
  ~SimulatedPeer() { peer_->Close(); }

  NetPeerUDP& Peer() { return *peer_; }
  const NetAddress& Address() const { return address_; }
  ManualNetClock& Clock() { return clock_; }
  LinkSimulator& Link() { return link_; }

  // Sends bytes as they are from `from`.
  void SendRaw(const NetAddress& from, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(Remote(from).SendTo(bytes.data(), bytes.size(), address_), SocketStatus::kOk);
  }
  // Checksums and scrambles a clear datagram, then sends it from `from`.
  void SendSealed(const NetAddress& from, std::vector<uint8_t> clear) {
    std::vector<uint8_t> wire(clear.size());
    SealDatagram(scrambler_, clear.data(), clear.size(), wire.data());
    SendRaw(from, wire);
  }
  // Passes until the peer has taken everything sent to it.
  void Drain() {
    for (int pass = 0; pass < 1000 && (!Empty() || peer_->ReadAheadWaiting() > 0); ++pass) {
      peer_->RunListenerPass(Now());
    }
  }
  uint64_t Now() const { return clock_.NowMicroseconds(); }
  // One listener pass after the clock moved by `step`.
  bool Pass(uint64_t step = 0) {
    clock_.Advance(step);
    return peer_->RunListenerPass(Now());
  }

 private:
  bool Empty() const { return !link_.NextDeliveryTime().has_value(); }

  DatagramSocket& Remote(const NetAddress& from) {
    auto found = remotes_.find(from.Key());
    if (found == remotes_.end()) {
      std::unique_ptr<DatagramSocket> socket = link_.CreateSocket();
      socket->Open();
      EXPECT_EQ(socket->Bind(from), SocketStatus::kOk);
      found = remotes_.emplace(from.Key(), std::move(socket)).first;
    }
    return *found->second;
  }

  ManualNetClock clock_;
  LinkSimulator link_;
  DatagramScrambler scrambler_;
  NetAddress address_;
  Ref<NetPeerUDP> peer_;
  std::map<uint64_t, std::unique_ptr<DatagramSocket>> remotes_;
};

}  // namespace peer_test
