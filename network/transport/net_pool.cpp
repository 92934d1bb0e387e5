#include "network/transport/net_pool.h"

#include <algorithm>
#include <atomic>

#include "network/transport/datagram_socket.h"
#include "network/transport/keyed_ref_table.inl"
#include "network/transport/net_channel_basic.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_transport_config.h"
#include "network/transport/posix_udp_socket.h"
#include "network/transport/transport_table_keys.h"

namespace {

constexpr float kTableLoad = 0.5f;

std::atomic<int> socketStarts{0};

}  // namespace

void StartSockets() {
  socketStarts.fetch_add(1, std::memory_order_acq_rel);
}

void CleanupSockets() {
  int count = socketStarts.load(std::memory_order_acquire);
  while (!socketStarts.compare_exchange_weak(count, count > 0 ? count - 1 : 0,
                                             std::memory_order_acq_rel)) {
  }
}

int SocketStartCount() {
  return socketStarts.load(std::memory_order_acquire);
}

NetPool::NetPool(Ref<PeerChannelFactory> factory, const PortSet* ports,
                 const std::function<void(NetPool&)>& registrar)
    : factory_(std::move(factory)),
      peers_(std::make_unique<KeyedRefTable<NetPeer, PeerTableKey>>(kTableLoad)),
      channels_(std::make_unique<KeyedRefTable<NetChannel, ChannelTableKey>>(kTableLoad)) {
  if (ports != nullptr) ports_ = *ports;
  if (registrar) registrar(*this);
}

NetPool::~NetPool() {
  channels_->Clear();
  peers_->Clear();
}

Ref<NetPeer> NetPool::createPeer(const PortSet* ports, RawDatagramHandler rawHandler,
                                 uint32_t scramblerParameter, const TransportOptions& options) {
  Ref<NetPeer> peer =
      factory_->CreatePeer(*this, ports, std::move(rawHandler), scramblerParameter, options);
  if (peer) peers_->Insert(peer);
  return peer;
}

Ref<NetPeer> NetPool::FindPeer(uint16_t port) const {
  Ref<NetPeer> peer;
  peers_->Find(port, peer);
  return peer;
}

void NetPool::ReleasePeer(NetPeer& peer) {
  const Ref<NetPeer> held(&peer);
  peer.Close();
  Ref<NetPeer> registered;
  if (peers_->Find(peer.GetPort(), registered) && registered.Get() == &peer) {
    peers_->Remove(peer.GetPort());
  }
}

Ref<NetPeer> NetPool::FirstPeer() const {
  KeyedRefTable<NetPeer, PeerTableKey>::Cursor cursor = 0;
  Ref<NetPeer> peer;
  peers_->Iterate(cursor, peer);
  return peer;
}

Ref<NetChannel> NetPool::createChannel(const NetAddress& remote, NetPeer* peer) {
  Ref<NetPeer> target(peer);
  if (!target) target = FirstPeer();
  if (!target) return {};
  Ref<NetChannel> channel = factory_->CreateChannel(*this, false);
  if (!channel) return {};
  if (channel->Open(target.Get(), remote) != channel_open::kOpened) return {};
  channels_->Insert(channel);
  return channel;
}

Ref<NetChannel> NetPool::FindChannel(const NetAddress& remote) const {
  Ref<NetChannel> channel;
  channels_->Find(remote.Key(), channel);
  return channel;
}

Ref<NetChannel> NetPool::GetDefaultChannel() const {
  const Ref<NetPeer> peer = FirstPeer();
  return peer ? peer->GetDefaultChannel() : Ref<NetChannel>();
}

Ref<NetChannel> NetPool::createUnlistedChannel(const NetAddress& remote, NetPeer& peer) {
  Ref<NetChannel> channel = factory_->CreateChannel(*this, false);
  if (!channel) return {};
  if (channel->Open(&peer, remote) != channel_open::kOpened) return {};
  return channel;
}

void NetPool::ReleaseChannel(NetChannel& channel) {
  const Ref<NetChannel> held(&channel);
  const uint64_t key = channel.GetRemoteAddress().Key();
  channel.Close();
  Ref<NetChannel> registered;
  if (channels_->Find(key, registered) && registered.Get() == &channel) channels_->Remove(key);
}

int32_t NetPool::PeerCount() const {
  return peers_->Count();
}

int32_t NetPool::ChannelCount() const {
  return channels_->Count();
}

PeerChannelFactoryUDP::PeerChannelFactoryUDP()
    : PeerChannelFactoryUDP(&PeerChannelFactoryUDP::MakeSystemSocket, SystemNetClock(), true) {}

PeerChannelFactoryUDP::PeerChannelFactoryUDP(DatagramSocketMaker makeSocket, const NetClock& clock,
                                             bool startListeners)
    : makeSocket_(std::move(makeSocket)), clock_(clock), startListeners_(startListeners) {
  StartSockets();
}

PeerChannelFactoryUDP::~PeerChannelFactoryUDP() {
  CleanupSockets();
}

std::unique_ptr<DatagramSocket> PeerChannelFactoryUDP::MakeSystemSocket() {
  auto socket = std::make_unique<PosixUdpSocket>();
  // Linux reports no ICMP port-unreachable as a connection reset on an
  // unconnected UDP socket, so there is no switch to turn off here.
  if (socket->Open() != SocketStatus::kOk) return nullptr;
  if (socket->EnableBroadcast() != SocketStatus::kOk) return nullptr;
  // A buffer the system refuses leaves its default: not worth failing for.
  socket->SetReceiveBufferSize(NetTunables().rcvBufSize);
  // The address is never shared (no SO_REUSEADDR): on Linux that would let
  // another local socket take part of this port's datagrams.
  return socket;
}

Ref<NetPeer> PeerChannelFactoryUDP::CreatePeer(NetPool& pool, const PortSet* ports,
                                               RawDatagramHandler rawHandler,
                                               uint32_t scramblerParameter,
                                               const TransportOptions& options) {
  const PortSet* candidates = ports != nullptr ? ports : pool.GetPortSet();
  if (candidates == nullptr || candidates->empty()) return {};
  NetAddress bindAddress;
  if (!options.bindAddress.empty() && !NetAddress::Parse(options.bindAddress, 0, bindAddress)) {
    return {};
  }
  std::unique_ptr<DatagramSocket> socket = makeSocket_();
  if (!socket) return {};
  PortSet ascending = *candidates;
  std::sort(ascending.begin(), ascending.end());
  ascending.erase(std::unique(ascending.begin(), ascending.end()), ascending.end());
  for (uint16_t port : ascending) {
    // Port 0 is a candidate only alone: any free port the system picks.
    if (port == 0 && ascending.size() > 1) continue;
    bindAddress.port = port;
    if (socket->Bind(bindAddress) != SocketStatus::kOk) continue;
    if (port == 0) port = socket->LocalAddress().port;
    if (port == 0) break;
    NetPeerUdpSettings settings;
    settings.clock = &clock_;
    settings.options = options;
    settings.scramblerParameter = scramblerParameter;
    settings.startListener = startListeners_;
    return Ref<NetPeer>(
        new NetPeerUDP(std::move(socket), port, &pool, std::move(rawHandler), settings));
  }
  socket->Close();
  return {};
}

Ref<NetChannel> PeerChannelFactoryUDP::CreateChannel(NetPool&, bool connectionless) {
  return Ref<NetChannel>(new NetChannelBasic(connectionless, clock_));
}
