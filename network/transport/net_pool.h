#pragma once
// The pool of the session layer's peers and channels. It creates UDP peers
// on the first free candidate port and channels on a peer, keeps each in a
// table, finds them again by port or address and closes them on request.
// Peers and channels come from a PeerChannelFactory; the UDP one is the
// only one in the server, tests give theirs over a simulated link.
//
// Each table has its own lock; the pool has no other. The session layer
// calls it under the network manager's lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/ref_count.h"
#include "network/transport/net_address.h"
#include "network/transport/net_channel.h"
#include "network/transport/net_peer.h"
#include "network/transport/net_peer_udp.h"

class NetPool;
struct ChannelTableKey;
struct PeerTableKey;
template <class T, class KeyOf>
class KeyedRefTable;

// Candidate ports, tried in ascending order.
using PortSet = std::vector<uint16_t>;

class PeerChannelFactory : public RefCountSafe {
 public:
  // A peer bound to the first candidate port that binds (the pool's set
  // when `ports` is none), or none. A set of the port 0 alone binds to any
  // free port.
  virtual Ref<NetPeer> CreatePeer(NetPool& pool, const PortSet* ports,
                                  RawDatagramHandler rawHandler, uint32_t scramblerParameter,
                                  const TransportOptions& options) = 0;
  // A new closed channel.
  virtual Ref<NetChannel> CreateChannel(NetPool& pool, bool connectionless) = 0;

 protected:
  ~PeerChannelFactory() override = default;
};

class NetPool final : public RefCountSafe {
 public:
  // `registrar`, when given, is handed the new pool.
  explicit NetPool(Ref<PeerChannelFactory> factory, const PortSet* ports = nullptr,
                   const std::function<void(NetPool&)>& registrar = {});
  NetPool(const NetPool&) = delete;
  NetPool& operator=(const NetPool&) = delete;

  const PortSet* GetPortSet() const { return ports_ ? &*ports_ : nullptr; }
  PeerChannelFactory& GetFactory() const { return *factory_; }

  // A new peer, kept under its port (replacing a peer of the same port).
  Ref<NetPeer> createPeer(const PortSet* ports, RawDatagramHandler rawHandler,
                          uint32_t scramblerParameter, const TransportOptions& options);
  Ref<NetPeer> FindPeer(uint16_t port) const;
  // Closes the peer and forgets it.
  void ReleasePeer(NetPeer& peer);
  // A new channel opened towards `remote` on `peer` (the first peer when
  // none is given); none when there is no peer or the peer already has a
  // channel to that address.
  Ref<NetChannel> createChannel(const NetAddress& remote, NetPeer* peer);
  // A channel opened towards `remote` on `peer` that the tables do not
  // keep: for a peer with one owner, whose channel to a server would share
  // its key with other peers' channels to the same server.
  Ref<NetChannel> createUnlistedChannel(const NetAddress& remote, NetPeer& peer);
  Ref<NetChannel> FindChannel(const NetAddress& remote) const;
  // The first peer's default channel, or none.
  Ref<NetChannel> GetDefaultChannel() const;
  // Closes the channel and forgets it.
  void ReleaseChannel(NetChannel& channel);

  int32_t PeerCount() const;
  int32_t ChannelCount() const;

 protected:
  ~NetPool() override;

 private:
  Ref<NetPeer> FirstPeer() const;

  Ref<PeerChannelFactory> factory_;
  std::optional<PortSet> ports_;
  std::unique_ptr<KeyedRefTable<NetPeer, PeerTableKey>> peers_;
  std::unique_ptr<KeyedRefTable<NetChannel, ChannelTableKey>> channels_;
};

// Makes sockets for the UDP factory: open, with broadcast allowed and the
// receive buffer set; none when that fails.
using DatagramSocketMaker = std::function<std::unique_ptr<DatagramSocket>()>;

class PeerChannelFactoryUDP final : public PeerChannelFactory {
 public:
  // The system's sockets and clock, listener threads started.
  PeerChannelFactoryUDP();
  // Other sockets and another clock, for tests; `startListeners` false
  // leaves the passes to the test.
  PeerChannelFactoryUDP(DatagramSocketMaker makeSocket, const NetClock& clock, bool startListeners);

  Ref<NetPeer> CreatePeer(NetPool& pool, const PortSet* ports, RawDatagramHandler rawHandler,
                          uint32_t scramblerParameter, const TransportOptions& options) override;
  Ref<NetChannel> CreateChannel(NetPool& pool, bool connectionless) override;

  // The system's UDP socket, prepared as the factory needs it.
  static std::unique_ptr<DatagramSocket> MakeSystemSocket();

 protected:
  ~PeerChannelFactoryUDP() override;

 private:
  const DatagramSocketMaker makeSocket_;
  const NetClock& clock_;
  const bool startListeners_;
};

// The process's count of socket users. Linux needs no start-up of its
// sockets, so only the count is kept.
void StartSockets();
void CleanupSockets();
int SocketStartCount();
