#include "network/transport/session_transport.h"

#include <mutex>
#include <system_error>

#include "network/transport/datagram_scrambler.h"
#include "network/transport/net_transport_config.h"
#include "network/transport/network_pool_lock.h"
#include "platform/socket.h"

namespace {

constexpr int kCandidatePorts = 15;
constexpr uint32_t kPortStep = 12;
constexpr uint32_t kClientPortOffset = 2;
constexpr const char* kLoopbackText = "127.0.0.1";
constexpr const char* kEveryInterfaceText = "0.0.0.0";

struct SessionTransport {
  // Guards the fields beside the network pool lock, which may be absent.
  std::mutex lock;
  // Held while the registered server and client are being stopped, and by
  // every change of the registrations: a server or client cannot go while
  // it is stopped. Stopping takes the session's own lock, which the
  // listener holds while it takes the pool lock, so the pool lock must not
  // serve for this. Recursive: stopping may unregister.
  std::recursive_mutex stopLock;
  Ref<NetPool> pool;
  Ref<NetPeer> clientPeer;
  Ref<NetPeer> serverPeer;
  Ref<NetVoiceSystem> voice;
  NetSessionServer* server = nullptr;
  NetSessionClient* client = nullptr;
  NetSessionEnumerator* enumerator = nullptr;
  SessionPeerHandlers handlers;
  TransportOptions options;
  std::function<Ref<PeerChannelFactory>()> makeFactory;
  // Why there is no server peer, once one was asked for and not made or
  // taken away; cleared when one is made.
  ServerPeerProblem serverPeerProblem;
};

SessionTransport& State() {
  static SessionTransport state;
  return state;
}

bool NeverTaken(const uint8_t*, size_t, const NetAddress&) {
  return false;
}

PortSet PortsFrom(uint32_t first, int count) {
  PortSet ports;
  for (int n = 0; n < count; ++n) {
    const uint32_t port = first + kPortStep * static_cast<uint32_t>(n);
    if (port == 0 || port > 0xFFFF) continue;
    ports.push_back(static_cast<uint16_t>(port));
  }
  return ports;
}

Ref<NetPool> PoolLocked(SessionTransport& state) {
  if (!state.pool) {
    Ref<PeerChannelFactory> factory = state.makeFactory
                                          ? state.makeFactory()
                                          : Ref<PeerChannelFactory>(new PeerChannelFactoryUDP);
    state.pool = new NetPool(std::move(factory));
  }
  return state.pool;
}

Ref<NetPeer> MakePeer(SessionTransport& state, const PortSet& ports,
                      const TransportOptions& options, NetMessageHandler handler, void* context) {
  const Ref<NetPool> pool = PoolLocked(state);
  Ref<NetPeer> peer = pool->createPeer(&ports, &NeverTaken, SessionPeerKey(), options);
  if (peer && handler != nullptr) {
    if (const Ref<NetChannel> channel = peer->GetDefaultChannel()) {
      channel->SetReceiveHandler(handler, context);
    }
  }
  return peer;
}

Ref<NetPeer> ClientPeerLocked(SessionTransport& state) {
  if (!state.clientPeer) {
    TransportOptions options = state.options;
    options.servesNetworkServer = false;
    if (options.bindAddress.empty()) options.bindAddress = kLoopbackText;
    state.clientPeer = MakePeer(state, ClientPortSet(options), options, state.handlers.clientPeer,
                                state.handlers.clientPeerContext);
  }
  return state.clientPeer;
}

// What keeps the server peer from the first candidate port: the system's
// words for the bind that fails, or what else went wrong when the port can
// be bound now.
std::string ServerPortRefusal(const std::string& address, const PortSet& ports) {
  NetAddress parsed;
  if (!address.empty() && !NetAddress::Parse(address, 0, parsed)) {
    return "the address cannot be read";
  }
  if (ports.empty()) return "no candidate port is left";
  platform::UdpSocket probe;
  const platform::UdpResult opened = probe.Open();
  if (opened.status != platform::UdpStatus::kOk) {
    if (opened.error == 0) return "the socket could not be opened";
    return std::system_category().message(opened.error);
  }
  const platform::UdpResult bound = probe.Bind(parsed.ip, ports.front());
  if (bound.status != platform::UdpStatus::kOk && bound.error != 0) {
    return std::system_category().message(bound.error);
  }
  return "the port can be bound, but the transport made no peer on it";
}

Ref<NetPeer> ServerPeerLocked(SessionTransport& state, bool create) {
  if (!state.serverPeer && create) {
    TransportOptions options = state.options;
    options.servesNetworkServer = true;
    const PortSet ports = ServerPortSet(options);
    state.serverPeer = MakePeer(state, ports, options, state.handlers.serverConnection,
                                state.handlers.serverConnectionContext);
    if (state.serverPeer) {
      state.serverPeerProblem = {};
    } else {
      state.serverPeerProblem.address =
          options.bindAddress.empty() ? kEveryInterfaceText : options.bindAddress;
      state.serverPeerProblem.port = ports.empty() ? options.configuredPort : ports.front();
      state.serverPeerProblem.reason = ServerPortRefusal(options.bindAddress, ports);
    }
  }
  return state.serverPeer;
}

}  // namespace

void SetSessionPeerHandlers(const SessionPeerHandlers& handlers) {
  const NetworkPoolLockGuard poolGuard;
  SessionTransport& state = State();
  std::lock_guard guard(state.lock);
  state.handlers = handlers;
}

void SetSessionTransportOptions(const TransportOptions& options) {
  const NetworkPoolLockGuard poolGuard;
  SessionTransport& state = State();
  std::lock_guard guard(state.lock);
  state.options = options;
  SetBandwidthAlgorithm(options.bandwidthAlgorithm);
}

void SetSessionFactoryMaker(std::function<Ref<PeerChannelFactory>()> maker) {
  const NetworkPoolLockGuard poolGuard;
  SessionTransport& state = State();
  std::lock_guard guard(state.lock);
  state.makeFactory = std::move(maker);
}

PortSet ServerPortSet(const TransportOptions& options) {
  // Port 0 asks for any free port, not for the ports above 0: those are
  // privileged, and every process asking for 0 would share them.
  if (options.configuredPort == 0) return PortSet{0};
  if (options.pidFileGiven) return PortsFrom(options.configuredPort, 1);
  return PortsFrom(options.configuredPort, kCandidatePorts);
}

PortSet ClientPortSet(const TransportOptions& options) {
  if (options.configuredPort == 0) return PortSet{0};
  return PortsFrom(uint32_t{options.configuredPort} + kClientPortOffset, kCandidatePorts);
}

uint32_t SessionPeerKey() {
  return DefaultScramblerParameter();
}

Ref<NetPool> GetNetPool() {
  const NetworkPoolLockGuard poolGuard;
  SessionTransport& state = State();
  std::lock_guard guard(state.lock);
  return PoolLocked(state);
}

Ref<NetPeer> GetClientPeer() {
  const NetworkPoolLockGuard poolGuard;
  SessionTransport& state = State();
  std::lock_guard guard(state.lock);
  return ClientPeerLocked(state);
}

Ref<NetPeer> GetServerPeer(bool create) {
  const NetworkPoolLockGuard poolGuard;
  SessionTransport& state = State();
  std::lock_guard guard(state.lock);
  return ServerPeerLocked(state, create);
}

ServerPeerProblem MissingServerPeerProblem() {
  const NetworkPoolLockGuard poolGuard;
  SessionTransport& state = State();
  std::lock_guard guard(state.lock);
  if (state.serverPeer) return {};
  return state.serverPeerProblem;
}

Ref<NetPeer> MakeOwnClientPeer(const NetAddress& server, NetMessageHandler handler, void* context) {
  const NetworkPoolLockGuard poolGuard;
  SessionTransport& state = State();
  std::lock_guard guard(state.lock);
  TransportOptions options = state.options;
  options.servesNetworkServer = false;
  if (options.bindAddress.empty() && (server.ip >> 24) == 127) options.bindAddress = kLoopbackText;
  const PortSet anyPort{0};
  return MakePeer(state, anyPort, options, handler, context);
}

void RegisterNetServer(NetSessionServer* server) {
  SessionTransport& state = State();
  std::lock_guard stopGuard(state.stopLock);
  const NetworkPoolLockGuard poolGuard;
  std::lock_guard guard(state.lock);
  state.server = server;
  if (server == nullptr) return;
  PoolLocked(state);
  ClientPeerLocked(state);
  ServerPeerLocked(state, true);
}

void RegisterNetClient(NetSessionClient* client) {
  SessionTransport& state = State();
  std::lock_guard stopGuard(state.stopLock);
  const NetworkPoolLockGuard poolGuard;
  std::lock_guard guard(state.lock);
  state.client = client;
  if (client == nullptr) return;
  PoolLocked(state);
  ClientPeerLocked(state);
}

void RegisterNetSessionEnum(NetSessionEnumerator* enumerator) {
  const NetworkPoolLockGuard poolGuard;
  SessionTransport& state = State();
  std::lock_guard guard(state.lock);
  state.enumerator = enumerator;
  if (enumerator == nullptr) return;
  PoolLocked(state);
  ClientPeerLocked(state);
}

void StopSessions() {
  SessionTransport& state = State();
  const std::lock_guard stopGuard(state.stopLock);
  NetSessionServer* server = nullptr;
  NetSessionClient* client = nullptr;
  {
    std::lock_guard guard(state.lock);
    server = state.server;
    client = state.client;
  }
  // Under the stop lock, which keeps the registrations alive, but not the
  // state's own: stopping may unregister.
  if (server != nullptr) server->Stop();
  if (client != nullptr) client->Disconnect();
}

void ShutdownSessionTransport() {
  Ref<NetPool> pool;
  Ref<NetPeer> peers[2];
  Ref<NetVoiceSystem> voice;
  {
    const NetworkPoolLockGuard poolGuard;
    SessionTransport& state = State();
    std::lock_guard guard(state.lock);
    peers[0] = std::move(state.clientPeer);
    peers[1] = std::move(state.serverPeer);
    if (peers[1]) {
      // A server that asks for its peer from now on learns where it went.
      state.serverPeerProblem.address =
          state.options.bindAddress.empty() ? kEveryInterfaceText : state.options.bindAddress;
      state.serverPeerProblem.port = peers[1]->GetPort();
      state.serverPeerProblem.reason = "the session transport was shut down";
    }
    voice = std::move(state.voice);
    pool = std::move(state.pool);
  }
  // Closing joins each listener, whose handlers may wait for the pool lock:
  // it is not held here.
  for (Ref<NetPeer>& peer : peers) {
    if (!peer) continue;
    if (pool) {
      pool->ReleasePeer(*peer);
    } else {
      peer->Close();
    }
    peer.Free();
  }
  voice.Free();
  pool.Free();
}

void SetVoiceSystem(Ref<NetVoiceSystem> voice) {
  const NetworkPoolLockGuard poolGuard;
  SessionTransport& state = State();
  std::lock_guard guard(state.lock);
  state.voice = std::move(voice);
}

Ref<NetVoiceSystem> GetVoiceSystem() {
  const NetworkPoolLockGuard poolGuard;
  SessionTransport& state = State();
  std::lock_guard guard(state.lock);
  return state.voice;
}

void ReleaseVoiceSystem() {
  Ref<NetVoiceSystem> voice;
  {
    const NetworkPoolLockGuard poolGuard;
    SessionTransport& state = State();
    std::lock_guard guard(state.lock);
    voice = std::move(state.voice);
  }
}
