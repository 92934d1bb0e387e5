#pragma once
// The process's session transport over the simulated link on a manual
// clock: the peers' listener passes run when the test moves the clock, and
// a session object's waits move it. Raw remote ends send sealed datagrams
// from any address and read what comes back.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "network/transport/datagram.h"
#include "network/transport/datagram_codec.h"
#include "network/transport/datagram_scrambler.h"
#include "network/transport/datagram_socket.h"
#include "network/transport/link_simulator.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_peer_udp.h"
#include "network/transport/net_pool.h"
#include "network/transport/net_random.h"
#include "network/transport/session/net_client.h"
#include "network/transport/session/net_server.h"
#include "network/transport/session/session_environment.h"
#include "network/transport/session_transport.h"

namespace session_test {

inline constexpr uint16_t kServerPort = 2302;
inline constexpr uint64_t kStart = 1000000000;
inline constexpr uint64_t kStep = 1000;
// How long the clock runs for a peer to answer a request.
inline constexpr uint64_t kReplyTime = 20000;

// A datagram as a remote end saw it.
struct Received {
  DatagramHeader header;
  std::vector<uint8_t> body;
  NetAddress from;
};

class SessionWorld {
 public:
  explicit SessionWorld(const LinkSettings& link = {})
      : clock_(kStart), link_(clock_, link, 7), random_(11) {
    TransportOptions options;
    options.bindAddress = "127.0.0.1";
    options.configuredPort = kServerPort;
    SetSessionTransportOptions(options);
    SetSessionFactoryMaker([this] {
      return Ref<PeerChannelFactory>(new PeerChannelFactoryUDP(
          [this] {
            std::unique_ptr<DatagramSocket> socket = link_.CreateSocket();
            socket->Open();
            return socket;
          },
          clock_, false));
    });
  }
  ~SessionWorld() {
    ShutdownSessionTransport();
    SetSessionFactoryMaker({});
    SetSessionTransportOptions({});
  }

  SessionEnvironment Environment() {
    SessionEnvironment environment;
    environment.clock = &clock_;
    environment.random = &random_;
    environment.wait = [this](uint64_t microseconds) { Run(microseconds); };
    return environment;
  }

  ManualNetClock& Clock() { return clock_; }
  LinkSimulator& Link() { return link_; }
  uint64_t Now() const { return clock_.NowMicroseconds(); }

  // Moves the clock in steps of a millisecond, running every pass due.
  void Run(uint64_t microseconds) {
    const uint64_t end = Now() + microseconds;
    while (Now() < end) {
      clock_.Advance(std::min(kStep, end - Now()));
      Passes();
    }
  }
  // Passes of both peers until neither has work and nothing is in flight
  // that is due now.
  void Passes() {
    for (int round = 0; round < 200; ++round) {
      bool busy = false;
      for (NetPeerUDP* peer : Peers()) busy |= peer->RunListenerPass(Now());
      if (!busy) break;
    }
  }

 private:
  std::vector<NetPeerUDP*> Peers() {
    std::vector<NetPeerUDP*> peers;
    for (const Ref<NetPeer>& peer : {GetServerPeer(false), GetClientPeer()}) {
      if (peer) peers.push_back(static_cast<NetPeerUDP*>(peer.Get()));
    }
    return peers;
  }

  ManualNetClock clock_;
  LinkSimulator link_;
  SeededNetRandom random_;
};

// A remote end at any address that speaks raw datagrams.
class RawRemote {
 public:
  RawRemote(SessionWorld& world, NetAddress address) : world_(world) {
    socket_ = world.Link().CreateSocket();
    socket_->Open();
    EXPECT_EQ(socket_->Bind(address), SocketStatus::kOk);
    address_ = socket_->LocalAddress();
  }

  const NetAddress& Address() const { return address_; }

  void Send(const std::vector<uint8_t>& body, uint16_t flags,
            NetAddress to = NetAddress::Loopback(kServerPort), uint32_t serial = 1) {
    DatagramHeader header;
    header.length = static_cast<uint16_t>(kDatagramHeaderSize + body.size());
    header.flags = flags;
    header.serial = serial;
    std::vector<uint8_t> clear(header.length);
    header.Encode(clear.data());
    if (!body.empty()) std::memcpy(clear.data() + kDatagramHeaderSize, body.data(), body.size());
    std::vector<uint8_t> wire(clear.size());
    SealDatagram(scrambler_, clear.data(), clear.size(), wire.data());
    ASSERT_EQ(socket_->SendTo(wire.data(), wire.size(), to), SocketStatus::kOk);
  }

  // Everything that has arrived, opened; control datagrams of the
  // transport are left out.
  std::vector<Received> Take(bool withControl = false) {
    std::vector<Received> all;
    uint8_t buffer[4096];
    for (;;) {
      ReceivedDatagram info;
      if (socket_->ReceiveFrom(buffer, sizeof(buffer), 0, info) != SocketStatus::kOk) break;
      AcceptedDatagram accepted;
      if (AcceptDatagram(scrambler_, buffer, info.size, accepted) != OpenResult::kOpened) continue;
      if (!withControl && (accepted.header.flags & net_flags::kControl) != 0) continue;
      all.push_back({accepted.header,
                     std::vector<uint8_t>(accepted.body, accepted.body + accepted.bodySize),
                     info.from});
    }
    return all;
  }

 private:
  SessionWorld& world_;
  DatagramScrambler scrambler_;
  std::unique_ptr<DatagramSocket> socket_;
  NetAddress address_;
};

// Hello and login as a raw remote: the accepted player's id, or none.
inline std::optional<int32_t> JoinAsRawPlayer(SessionWorld& world, RawRemote& remote,
                                              int32_t base) {
  remote.Send(EncodeHello({kVornSessionMagic, 62}), session_flags::kSetUp);
  world.Run(20000);
  std::optional<uint32_t> key;
  for (const Received& r : remote.Take()) {
    if (!key) key = DecodeHelloReply(r.body.data(), r.body.size());
  }
  if (!key) return std::nullopt;
  LoginRecord login;
  login.sessionMagic = kVornSessionMagic;
  login.playerName = "Raw";
  login.clientVersion = 62;
  login.lowestServerVersion = 62;
  login.playerIdBase = base;
  login.loginKey = *key;
  LoginPasswordProof({}, *key, kVornSessionMagic, login.passwordProof);
  remote.Send(EncodeLogin(login), session_flags::kSetUp);
  world.Run(20000);
  for (const Received& r : remote.Take()) {
    const std::optional<LoginReplyRecord> reply = DecodeLoginReply(r.body.data(), r.body.size());
    if (reply && reply->result == login_result::kAccepted) return reply->playerId;
  }
  return std::nullopt;
}

}  // namespace session_test
