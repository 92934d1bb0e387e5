#pragma once
// What every transport peer offers its channels: one local port, a table of
// channels by remote address, a default channel for datagrams from unknown
// addresses, and the sending of datagrams. The UDP peer is the concrete one;
// tests put stand-ins in its place.

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/ref_count.h"
#include "network/transport/net_address.h"
#include "network/transport/net_channel.h"

class NetDropCounters;
class NetMessage;
class NetPool;

class NetPeer : public RefCountSafe {
 public:
  // SendDatagram's answers, which become the message's state.
  static constexpr uint32_t kSendFailed = 0;
  static constexpr uint32_t kSent = 9;

  NetPeer(NetPool* pool, uint16_t port) : pool_(pool), port_(port) {}
  NetPeer(const NetPeer&) = delete;
  NetPeer& operator=(const NetPeer&) = delete;

  NetPool* GetPool() const { return pool_; }
  uint16_t GetPort() const { return port_; }
  Ref<NetChannel> GetDefaultChannel() const;

  virtual NetAddress GetLocalAddress() const = 0;
  // False when the address already has a channel.
  virtual bool AddChannel(const NetAddress& address, NetChannel& channel) = 0;
  virtual void RemoveChannel(NetChannel& channel) = 0;
  virtual Ref<NetChannel> FindChannel(const NetAddress& address) const = 0;
  virtual uint32_t GetMaxDataSize() const { return NetChannel::kMaxDataSizeWithoutPeer; }
  virtual void Close() = 0;
  virtual void StopThreads() {}
  // Called by a channel after it queued a message, so that a sender that
  // waits for work starts at once.
  virtual void OnMessageQueued() {}
  // Called with every accepted datagram.
  virtual void OnDatagramAccepted(const uint8_t*, const NetAddress&) {}
  // Checksums, scrambles and sends the message's datagram: kSent or
  // kSendFailed.
  virtual uint32_t SendDatagram(NetMessage& message, const NetAddress& to) = 0;
  virtual void SendRawData(const NetAddress& to, const uint8_t* data, size_t size) = 0;
  // Where the channels of this peer count the datagrams they drop; none
  // when the peer keeps no counts.
  virtual NetDropCounters* GetDropCounters() { return nullptr; }
  // While muted, nothing this peer sends leaves it (acknowledgements and
  // control datagrams included): each datagram counts as sent and is lost
  // on the way, as from a host that went silent. False when the peer
  // cannot be muted.
  virtual bool SetMuted(bool) { return false; }

  // The peer lock: the listener holds it through its send and periodic
  // work, and takes channel locks inside it. It is recursive because a sent
  // notification, run under it, may close its channel, which unregisters
  // the channel from this peer.
  std::recursive_mutex& Lock() const { return lock_; }

 protected:
  ~NetPeer() override = default;
  void SetDefaultChannel(NetChannel* channel);

  mutable std::recursive_mutex lock_;

 private:
  NetPool* const pool_;
  const uint16_t port_;
  Ref<NetChannel> defaultChannel_;
};
