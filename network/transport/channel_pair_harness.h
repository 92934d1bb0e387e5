#pragma once
// Two channels joined by a simulated link, driven the way the UDP peer's
// listener drives its channels, on a manual clock: each pass receives up to
// three datagrams the link has delivered, lets every channel prepare, stamp, send and
// finish its datagrams, ticks the channels every 41st pass and runs their
// control check every 401st. Tests, benchmarks and fuzz targets use it;
// the channel knows nothing of it.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "network/transport/datagram_scrambler.h"
#include "network/transport/link_simulator.h"
#include "network/transport/net_channel_basic.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_drop_counters.h"
#include "network/transport/net_peer.h"

class DatagramSocket;
class DatagramTap;

// A peer over any datagram socket, without a thread: its owner calls the
// receive and send phases.
class LinkedPeer final : public NetPeer {
 public:
  LinkedPeer(std::unique_ptr<DatagramSocket> socket, const NetClock& clock);

  NetAddress GetLocalAddress() const override;
  bool AddChannel(const NetAddress& address, NetChannel& channel) override;
  void RemoveChannel(NetChannel& channel) override;
  Ref<NetChannel> FindChannel(const NetAddress& address) const override;
  uint32_t GetMaxDataSize() const override;
  void Close() override;
  uint32_t SendDatagram(NetMessage& message, const NetAddress& to) override;
  void SendRawData(const NetAddress& to, const uint8_t* data, size_t size) override;
  NetDropCounters* GetDropCounters() override { return &drops_; }

  // Sees every datagram this peer sends or accepts.
  void SetTap(DatagramTap* tap) { tap_ = tap; }
  // Hands up to `limit` datagrams that have arrived to their channels; how
  // many.
  int ReceivePhase(int limit);
  // Sends up to `limit` datagrams of the registered channels; how many.
  int SendPhase(int limit);
  void TickChannels();
  void SendControls(uint64_t now);

 protected:
  ~LinkedPeer() override;

 private:
  std::vector<Ref<NetChannel>> Channels() const;

  std::unique_ptr<DatagramSocket> socket_;
  const NetClock& clock_;
  DatagramScrambler scrambler_;
  NetDropCounters drops_;
  DatagramTap* tap_ = nullptr;
  std::map<uint64_t, Ref<NetChannel>> channels_;
  size_t nextSender_ = 0;
};

class ChannelPairHarness {
 public:
  static constexpr uint64_t kTickEvery = 41;
  static constexpr uint64_t kControlEvery = 401;

  struct Options {
    LinkSettings link;
    uint32_t seed = 1;
    // Datagrams each side may receive and send in one pass, as the
    // listener does: the two directions alternate in small batches.
    int receivesPerPass = 3;
    int sendsPerPass = 3;
  };

  ChannelPairHarness(ManualNetClock& clock, const Options& options);
  ~ChannelPairHarness();
  ChannelPairHarness(const ChannelPairHarness&) = delete;
  ChannelPairHarness& operator=(const ChannelPairHarness&) = delete;

  // Side 0 and side 1; each channel is open towards the other side.
  NetChannelBasic& Channel(int side) { return *channels_[side]; }
  NetChannelBasic& A() { return Channel(0); }
  NetChannelBasic& B() { return Channel(1); }
  LinkedPeer& Peer(int side) { return *peers_[side]; }
  LinkSimulator& Link() { return link_; }
  void SetTap(int side, DatagramTap* tap) { peers_[side]->SetTap(tap); }

  // One listener pass of both sides at `now`.
  void RunPass(uint64_t now);
  uint64_t Passes() const { return passes_; }

 private:
  ManualNetClock& clock_;
  const Options options_;
  LinkSimulator link_;
  Ref<LinkedPeer> peers_[2];
  Ref<NetChannelBasic> channels_[2];
  uint64_t passes_ = 0;
};
