#pragma once
// The client's connection to a server as the network client uses it: the
// send of one protected buffer, the received messages, the end of the
// session and why it ended. The remote client's session runs over the
// transport's session client; the server's own local client holds one that
// is configured but never connects; tests put an in-process link in its
// place.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "core/ref_count.h"
#include "network/transport/net_channel.h"

class ClientTransportControls;
struct NetTransportConfig;

class ClientSession {
 public:
  using UserMessageHandler = std::function<void(std::span<uint8_t> packet)>;

  virtual ~ClientSession() = default;
  // Hands one protected buffer to the server; false when it was refused.
  virtual bool Send(std::span<const uint8_t> buffer, int32_t& messageId, int32_t flags) = 0;
  // Every received message, in order.
  virtual void ProcessUserMessages(const UserMessageHandler& handler) = 0;
  // The session's own system messages; the client ignores them.
  virtual void DropSystemMessages() = 0;
  // True once the session has ended (lost, kicked, banned, ...).
  virtual bool IsSessionLost() = 0;
  // Why it ended: 0 time-out, 2 kicked, 3 banned, 7 locked, 8 kicked by the
  // anti-cheat component, 9 authentication time-out, 10 platform
  // authentication failed; any other value: lost.
  virtual int32_t EndReason() const = 0;
  // The text the server gave with the end; may be empty.
  virtual std::string EndText() const = 0;
  virtual void Disconnect() = 0;
  // The player id the server gave the connection; 0 before one.
  virtual int32_t PlayerId() const { return 0; }
  // The place the server last gave it in its login queue; -1 before one.
  virtual int32_t QueuePosition() const { return -1; }
  // Latency and packet loss for the connection-quality levels.
  virtual float PacketLoss() const { return 0.0f; }
  // The address the session uses on this side.
  virtual bool LocalAddress(uint32_t& ip, uint16_t& port) const { return false; }
  // Stops or resumes everything the session sends, the transport's own
  // acknowledgements included; false when this session cannot.
  virtual bool SetSilent(bool) { return false; }
  // The voice client, login-queue place and message pool of the
  // transport; null for a session without them.
  virtual ClientTransportControls* Controls() { return nullptr; }
  // The transport channel to the server, for traffic beside the game's
  // messages (voice); null without one.
  virtual Ref<NetChannel> TransportChannel() const { return {}; }
};

// The server's own local client's session: made from the transport
// configuration, never connected, never lost.
std::unique_ptr<ClientSession> MakeUnconnectedClientSession();

// Connects a session client of the transport to "host:port" (an empty
// address is 127.0.0.1 on `port`) with the player's name and password.
// `result` is 0 on success, 3 when no session client could be made or no
// reply came, else the server's refusal; null unless 0.
struct ClientConnectRequest {
  std::string address;
  uint16_t port = 0;
  std::string playerName;
  std::string password;
  std::string contentHash;
  // A local port of its own, so that several clients of one process can
  // join; else the process's client peer.
  bool ownPort = false;
  // Ends the connect early once set (NetClientLogin::cancel).
  const std::atomic<bool>* cancel = nullptr;
};
std::unique_ptr<ClientSession> ConnectTransportClientSession(const ClientConnectRequest& request,
                                                             int32_t& result);
