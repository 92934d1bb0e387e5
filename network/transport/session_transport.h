#pragma once
// The transport objects the session objects of the process share: the pool
// of peers and channels, the client peer, the server peer and the voice
// system, each made on first need, and one registration each for the
// session server, the session client and the enumerator. They are read and
// changed under the network pool lock when one is published.
//
// The sessions come later than the transport: they reach these objects
// through the small interfaces below, and hand in their handlers and the
// start-up options before the first peer is made.

#include <cstdint>
#include <functional>
#include <string>

#include "core/ref_count.h"
#include "network/transport/net_message.h"
#include "network/transport/net_pool.h"
#include "network/transport/transport_options.h"

// What the transport asks of the registered session objects.
class NetSessionServer {
 public:
  virtual ~NetSessionServer() = default;
  virtual void Stop() = 0;
};

class NetSessionClient {
 public:
  virtual ~NetSessionClient() = default;
  virtual void Disconnect() = 0;
};

class NetSessionEnumerator {
 public:
  virtual ~NetSessionEnumerator() = default;
};

class NetVoiceSystem : public RefCountSafe {
 protected:
  ~NetVoiceSystem() override = default;
};

// The receive handlers of the two peers' default channels: the client's
// handler of peer messages, the server's handler of connection attempts.
// None leaves the default channel without a handler.
struct SessionPeerHandlers {
  NetMessageHandler clientPeer = nullptr;
  void* clientPeerContext = nullptr;
  NetMessageHandler serverConnection = nullptr;
  void* serverConnectionContext = nullptr;
};

void SetSessionPeerHandlers(const SessionPeerHandlers& handlers);
// Filled by the session's creator from the start-up options; also sets the
// channels' send scheduling variant ("bandwidthAlg").
void SetSessionTransportOptions(const TransportOptions& options);
// Where the pool gets its factory; none restores the UDP factory.
void SetSessionFactoryMaker(std::function<Ref<PeerChannelFactory>()> maker);

// The candidate ports: the server's, the configured port alone when "pid"
// named a file, else it and the 14 ports 12, 24, ... 168 above it; the
// client's, 15 ports from the configured port + 2 in steps of 12.
PortSet ServerPortSet(const TransportOptions& options);
PortSet ClientPortSet(const TransportOptions& options);
// The scrambling parameter of every session peer.
uint32_t SessionPeerKey();

Ref<NetPool> GetNetPool();
// Made on first call; the client peer of a dedicated server binds to
// 127.0.0.1 unless "ip" is given, so that only the game port listens on
// outside interfaces. None when no port binds (the next call tries again).
Ref<NetPeer> GetClientPeer();
// Made only when `create` and there is none yet.
Ref<NetPeer> GetServerPeer(bool create);
// Why there is no server peer: where the last attempt tried to bind it (the
// address, "0.0.0.0" for every interface, and the first candidate port, 0
// for any free one) and the system's words for what failed; or, when the
// transport was shut down since the peer was made, that. Empty while there
// is a server peer or none was asked for.
struct ServerPeerProblem {
  std::string address;
  uint16_t port = 0;
  std::string reason;
};
ServerPeerProblem MissingServerPeerProblem();
// A client peer for one session client alone, on any free port, so that
// several clients of one process each have their own address. It binds
// where the client peer would when "ip" is given, else to 127.0.0.1 for a
// server on the loopback interface and to every interface otherwise. The
// default channel hands its messages to `handler`; the pool keeps the peer
// until ReleasePeer.
Ref<NetPeer> MakeOwnClientPeer(const NetAddress& server, NetMessageHandler handler, void* context);

void RegisterNetServer(NetSessionServer* server);
void RegisterNetClient(NetSessionClient* client);
void RegisterNetSessionEnum(NetSessionEnumerator* enumerator);

// Stops the registered server and disconnects the registered client.
void StopSessions();
// Closes the client and server peers, then drops the voice system and the
// pool. The listeners are joined without the network pool lock held.
void ShutdownSessionTransport();

void SetVoiceSystem(Ref<NetVoiceSystem> voice);
Ref<NetVoiceSystem> GetVoiceSystem();
void ReleaseVoiceSystem();
