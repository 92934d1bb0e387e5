#pragma once
// The UDP peer: one bound socket and everything that talks through it. It
// keeps the channels by remote address, a connectionless default channel
// for datagrams from unknown addresses, and a listener thread
// ("NetPeerUDP::listener") that receives datagrams, hands them to their
// channels and sends what the channels have ready. Every outgoing datagram
// is checksummed and scrambled here, every incoming one checked; foreign
// datagrams go to the raw-datagram handler. A peer that serves a network
// server also keeps flood statistics and blocks flooding sources.
//
// The listener's work is one pass at a time, a function of the time, so
// that tests run it on a manual clock over a simulated link; the thread is
// a loop around it.
//
// Locks: the peer lock guards the channel table and the send phase; channel
// locks are taken inside it. Receive handlers and message notifications run
// without the peer lock. Close joins the listener without holding it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "network/transport/datagram_scrambler.h"
#include "network/transport/datagram_socket.h"
#include "network/transport/flood_statistics.h"
#include "network/transport/net_drop_counters.h"
#include "network/transport/net_peer.h"
#include "network/transport/transport_options.h"
#include "platform/socket.h"
#include "platform/thread.h"

class DatagramTap;
class NetClock;
struct ChannelTableKey;
template <class T, class KeyOf>
class KeyedRefTable;

// Offered every datagram that is no transport datagram; true when taken.
using RawDatagramHandler =
    std::function<bool(const uint8_t* data, size_t size, const NetAddress& source)>;

namespace net_drop_reason {
inline constexpr const char* kRateLimited = "rate limited under flood alert";
}  // namespace net_drop_reason

struct NetPeerUdpSettings {
  const NetClock* clock = nullptr;  // none: the system's clock
  TransportOptions options;
  uint32_t scramblerParameter = DefaultScramblerParameter();
  // Tests drive the passes themselves.
  bool startListener = true;
};

class NetPeerUDP final : public NetPeer {
 public:
  static constexpr int kReceivesPerPass = 3;
  // Datagrams one system call reads ahead; a pass still handles at most
  // kReceivesPerPass of them before its send phase.
  static constexpr size_t kReadAhead = platform::UdpSocket::kMaxBatch;
  static constexpr int kSendsPerPass = 3;
  // The wait for a datagram of a pass that follows an idle one.
  static constexpr uint64_t kIdleWait = 5000;
  static constexpr int kTickCountdown = 40;
  static constexpr int kControlCountdown = 400;
  static constexpr uint64_t kAlertInterval = 1000000;
  static constexpr uint64_t kStatisticsInterval = 60000000;
  // The largest datagram taken; the buffer holds one byte more, so that a
  // larger one shows as such and is dropped instead of cut off.
  static constexpr size_t kMaxDatagram = 2048;

  // `socket` is open and bound to `port`.
  NetPeerUDP(std::unique_ptr<DatagramSocket> socket, uint16_t port, NetPool* pool,
             RawDatagramHandler rawHandler, const NetPeerUdpSettings& settings);

  NetAddress GetLocalAddress() const override;
  bool AddChannel(const NetAddress& address, NetChannel& channel) override;
  void RemoveChannel(NetChannel& channel) override;
  Ref<NetChannel> FindChannel(const NetAddress& address) const override;
  uint32_t GetMaxDataSize() const override;
  void Close() override;
  void StopThreads() override;
  void OnMessageQueued() override;
  uint32_t SendDatagram(NetMessage& message, const NetAddress& to) override;
  void SendRawData(const NetAddress& to, const uint8_t* data, size_t size) override;
  NetDropCounters* GetDropCounters() override { return &drops_; }
  bool SetMuted(bool muted) override {
    muted_.store(muted);
    return true;
  }

  // CancelQueued on every registered channel.
  void CancelAllQueued();

  // The size of the queue statistics record; zeroes `record` when given
  // and stores that size in its size field.
  static uint32_t GetSendStatsSize(QueueStatsRecord* record);
  // This peer's scrambling. Each is its own inverse. The header part
  // touches bytes 2-3 and 8-23 of a datagram of at least 24 bytes; the body
  // part takes the length and serial from `clearHeader` (which may be
  // `datagram` itself once its header is clear).
  void ScrambleHeader(uint8_t* datagram) const;
  void ScrambleBody(const uint8_t* clearHeader, uint8_t* datagram) const;
  // Sees every datagram this peer sends or accepts; set before traffic.
  void SetTap(DatagramTap* tap);

  // One pass of the listener at `now`: the flood passes when due, up to
  // three receives, up to three sends and the periodic work. True when the
  // pass was busy, so that the next one does not wait.
  bool RunListenerPass(uint64_t now);
  // Datagrams read from the socket and not yet handled (listener thread,
  // or the test driving the passes).
  size_t ReadAheadWaiting() const { return readCount_ - readNext_; }

  bool IsListening() const { return running_.load(); }
  bool IsStopping() const { return stopping_.load(); }
  bool IsClosed() const;
  const TransportOptions& Options() const { return options_; }

  // Figures for tests and benchmarks.
  struct Figures {
    uint64_t passes = 0;
    uint64_t idleWaits = 0;     // passes that waited for a datagram
    uint64_t blockedDrops = 0;  // datagrams of blocked sources
    uint64_t accepted = 0;
    uint64_t sent = 0;
  };
  Figures GetFigures() const;
  // The flood statistics, when this peer keeps them; listener thread only.
  const FloodStatistics* Flood() const { return flood_.get(); }

 protected:
  ~NetPeerUDP() override;
  // The last reference may be dropped by a handler the listener pass runs:
  // the peer then stays until the pass has ended.
  void OnUsedZero() const override;

 private:
  using ChannelTable = KeyedRefTable<NetChannel, ChannelTableKey>;

  void ListenerLoop();
  // One pass; false when the peer's last reference went during it, in
  // which case the peer is gone when this returns.
  bool RunPassKeepingPeer(uint64_t now, bool& busy);
  bool RunPass(uint64_t now);
  void RunFloodPasses(uint64_t now);
  // Reads up to `count` waiting datagrams into the receive buffers; false
  // when none came within `wait`.
  bool ReceiveBatch(uint64_t wait, size_t count, size_t& received);
  // Handles the datagram in receive buffer `index`; true when it was
  // handled (not skipped as blocked).
  bool HandleReceived(size_t index);
  void Accept(uint8_t* clear, const uint8_t* wire, size_t size, const NetAddress& from);
  // One datagram of a send phase.
  struct PassSend {
    Ref<NetMessage> message;
    bool firstTransmission = false;
    bool batched = false;  // sealed and offered to the socket
  };
  int SendPhase();
  // Checksums, copies and scrambles the message's datagram into `wire`
  // (kMaxDatagram bytes) and shows it to the tap as sent at `sendTime`;
  // false when its size is wrong. Peer lock held.
  bool SealLocked(NetMessage& message, const NetAddress& to, uint64_t sendTime, uint8_t* wire);
  // Sends a pass's datagrams; delivered[i] tells whether the i-th left.
  void SendBatchLocked(const OutgoingDatagram* batch, size_t count, bool* delivered);
  // The next datagram to send, taken from its channel (`from`), or none;
  // peer lock held.
  Ref<NetMessage> NextDatagramLocked(const QueueStatsRecord& record, uint64_t burstStart,
                                     uint64_t now, uint64_t& sendTime, NetChannel*& from);
  // Brings sendOrder_ up to date with the channel table; peer lock held.
  void RefreshSendOrderLocked();
  size_t SendOrderIndexLocked(int32_t slot) const;
  void PeriodicWork(uint64_t now);
  std::vector<Ref<NetChannel>> ChannelsSnapshot() const;
  bool OwnsChannelLocked(uint32_t ip) const;

  const NetClock& clock_;
  const TransportOptions options_;
  const DatagramScrambler scrambler_;
  const RawDatagramHandler rawHandler_;
  std::unique_ptr<DatagramSocket> socket_;
  std::unique_ptr<ChannelTable> channels_;
  // Changes with every insertion into and removal from the table; peer lock.
  uint64_t channelsVersion_ = 0;
  // Channels per IP address, for the flood rules; peer lock.
  std::unordered_map<uint32_t, int> channelsByIp_;
  NetDropCounters drops_;
  std::unique_ptr<FloodStatistics> flood_;
  DatagramTap* tap_ = nullptr;

  // Listener state; listener thread (or the test driving the passes).
  bool busy_ = false;
  uint32_t idle_ = 0;
  uint64_t burstStart_ = 0;
  int32_t lastSenderSlot_ = -1;
  int tickCountdown_ = kTickCountdown;
  int controlCountdown_ = kControlCountdown;
  uint64_t nextAlertPass_ = 0;
  uint64_t nextStatisticsPass_ = 0;
  // The datagrams read ahead, one buffer each; [readNext_, readCount_) are
  // still to be handled.
  std::unique_ptr<uint8_t[]> receiveBuffers_;
  ReceivedDatagram received_[kReadAhead];
  size_t readNext_ = 0;
  size_t readCount_ = 0;
  // The last read filled every buffer: more is likely waiting, so the next
  // read does not wait first.
  bool lastReadFull_ = false;
  std::unique_ptr<uint8_t[]> wireCopy_;
  // One scrambled datagram per send of a pass.
  std::unique_ptr<uint8_t[]> sendBuffers_;
  // The registered channels in slot order, for the send phase's walks:
  // one hold of the table's lock and no reference counting a pass instead
  // of both for every channel visited. No references are held: the peer
  // lock keeps the channels in the table while they are used, and a walk
  // takes the table again once it changed (a handler a channel runs during
  // the walk may add or remove channels on this thread).
  struct SendSlot {
    NetChannel* channel = nullptr;
    int32_t slot = 0;
  };
  std::vector<SendSlot> sendOrder_;
  int32_t sendOrderSlots_ = 0;  // the table's slot count when taken
  uint64_t sendOrderVersion_ = ~uint64_t{0};
  // The periodic work's channels, kept for its next round to reuse.
  std::vector<Ref<NetChannel>> periodicChannels_;

  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  // Set while the listener may wait: a queued message then wakes it.
  std::atomic<bool> wakeArmed_{false};
  std::atomic<platform::ThreadId> listenerThread_{0};
  // The thread inside a listener pass, 0 between passes; a release to zero
  // on it is deferred to the pass's end.
  std::atomic<platform::ThreadId> passThread_{0};
  mutable std::atomic<bool> releaseDeferred_{false};
  mutable std::atomic<bool> released_{false};
  bool socketClosed_ = false;  // peer lock
  std::atomic<bool> muted_{false};
  std::mutex joinLock_;
  platform::Thread listener_;

  std::atomic<uint64_t> passes_{0};
  std::atomic<uint64_t> idleWaits_{0};
  std::atomic<uint64_t> blockedDrops_{0};
  std::atomic<uint64_t> accepted_{0};
  std::atomic<uint64_t> sent_{0};
};
