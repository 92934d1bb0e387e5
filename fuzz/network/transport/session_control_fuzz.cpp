// The session layer's control handlers on arbitrary bodies from arbitrary
// sources: the server's handshake handler and player-channel handler, and
// the client's peer and channel handlers, over the simulated link on a
// manual clock. One server and one client connected to it live for the
// whole run, as in a server process; every input is a run of records: a
// control byte, a source (u32 address, u16 port, little-endian; address 0
// stands for the server's own), a little-endian u16 length and that many
// body bytes. Bits 0-1 of the control byte choose the handler, bit 2 adds
// the flag sessions ignore, bits 3-7 move the clock (up to 3.1 s, so keys
// expire and limits reset). A server-handshake record with an empty body
// is a forged burst instead: from as many sources as the port's low 6 bits
// plus one (the address and port counting up from the record's), a hello
// each, and from every other one a login with the key the server handed
// out, the id base taken from the address. After each input the peers'
// passes run, so replies leave and queues stay small, and the players the
// input created are destroyed again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "fuzz/network/transport/simulated_session_link.h"
#include "fuzz/support/fuzz_entry.h"
#include "network/transport/datagram.h"
#include "network/transport/datagram_socket.h"
#include "network/transport/link_simulator.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_message.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_peer_udp.h"
#include "network/transport/net_pool.h"
#include "network/transport/net_random.h"
#include "network/transport/session/net_client.h"
#include "network/transport/session/net_server.h"
#include "network/transport/session/session_control.h"
#include "network/transport/session_transport.h"

namespace session_control_fuzz {

namespace {

class FuzzWorld {
 public:
  FuzzWorld() {
    const SessionEnvironment environment = link_.Environment();
    server_ = std::make_unique<NetServer>(environment);
    NetServerSettings settings;
    settings.sessionName = "fuzz";
    settings.password = "pw";
    settings.maxPlayers = 4;
    settings.versions = {62, 62, 0, 0, ""};
    server_->Init(settings);
    client_ = std::make_unique<NetClient>(environment);
    NetClientLogin login;
    login.password = "pw";
    login.versions = {62, 62, 0, 0, ""};
    uint16_t port = 2302;
    client_->Connect("", port, login);
    // The run's own client stays; every later player is the input's.
    link_.SessionPasses();
    server_->ProcessSystemMessages({}, {});
  }

  void ForgedBurst(const NetAddress& first) {
    const int sources = (first.port & 0x3F) + 1;
    for (int n = 0; n < sources; ++n) {
      const NetAddress from{first.ip + static_cast<uint32_t>(n),
                            static_cast<uint16_t>(first.port + n)};
      Deliver(from, EncodeHello({kVornSessionMagic, 62}));
      if (n % 2 == 0) continue;
      const std::optional<uint32_t> key = server_->LoginKeyFor(from);
      if (!key) continue;
      LoginRecord login;
      login.sessionMagic = kVornSessionMagic;
      login.playerName = "forged";
      login.clientVersion = 62;
      login.lowestServerVersion = 62;
      login.playerIdBase = static_cast<int32_t>(20 + (from.ip & 0xFFFF) * 12);
      login.loginKey = *key;
      LoginPasswordProof((from.ip & 0x100) != 0 ? "pw" : "wrong", *key, kVornSessionMagic,
                         login.passwordProof);
      Deliver(from, EncodeLogin(login));
    }
  }

  void Deliver(const NetAddress& from, const std::vector<uint8_t>& body) {
    const Ref<NetMessage> message =
        GlobalNetMessagePool().newMessage(static_cast<uint32_t>(body.size()), nullptr);
    if (!message) return;
    message->setData(body.data(), static_cast<uint32_t>(body.size()));
    message->SetRawFlags(static_cast<uint16_t>(net_flags::kSetUp | net_flags::kSessionControl));
    message->SetAddress(from);
    message->SetTime(link_.Clock().NowMicroseconds());
    server_->OnConnection(*message);
  }

  void Feed(uint8_t control, NetAddress from, const uint8_t* body, size_t size) {
    if (from.ip == 0) from = NetAddress::Loopback(2302);
    if ((control & 0x03) == 0 && size == 0) {
      ForgedBurst(from);
      link_.Clock().Advance(static_cast<uint64_t>(control >> 3) * 100000);
      return;
    }
    const Ref<NetMessage> message =
        GlobalNetMessagePool().newMessage(static_cast<uint32_t>(size), nullptr);
    if (!message) return;
    message->setData(body, static_cast<uint32_t>(size));
    const uint16_t ignored = (control & 0x04) != 0 ? net_flags::kIgnored : 0;
    message->SetRawFlags(
        static_cast<uint16_t>(net_flags::kSetUp | net_flags::kSessionControl | ignored));
    message->SetAddress(from);
    message->SetTime(link_.Clock().NowMicroseconds());
    switch (control & 0x03) {
      case 0:
        server_->OnConnection(*message);
        break;
      case 1:
        client_->OnPeerMessage(*message);
        break;
      case 2:
        client_->OnChannelMessage(*message);
        break;
      default:
        server_->OnChannelMessage(*message);
        break;
    }
    link_.Clock().Advance(static_cast<uint64_t>(control >> 3) * 100000);
  }

  void AfterInput() {
    link_.SessionPasses();
    std::vector<int32_t> created;
    server_->ProcessSystemMessages([&](const CreatedPlayer& player) { created.push_back(player.id); },
                                   {});
    for (const int32_t id : created) server_->finishDestroyPlayer(id);
    server_->ProcessSystemMessages({}, {});
  }

 private:
  SimulatedSessionLink link_;
  std::unique_ptr<NetServer> server_;
  std::unique_ptr<NetClient> client_;
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(session_control_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  // The session objects are the process's: made once, as in a server.
  static FuzzWorld* const world = new FuzzWorld;
  size_t offset = 0;
  while (offset + 9 <= size) {
    const uint8_t control = data[offset];
    const NetAddress from{ReadLe32(data + offset + 1), ReadLe16(data + offset + 5)};
    size_t length = ReadLe16(data + offset + 7);
    offset += 9;
    length = std::min(length, size - offset);
    world->Feed(control, from, data + offset, length);
    offset += length;
  }
  world->AfterInput();
  return 0;
}

}  // namespace session_control_fuzz
