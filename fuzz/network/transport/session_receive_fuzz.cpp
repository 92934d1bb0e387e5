// The sessions' user-message receive paths on arbitrary sequences: split
// parts and whole messages with any header flags (split, last, urgent,
// guaranteed, ignored, control), serials and sizes, into the server's
// player-channel handler and the client's channel handler, with the main
// thread collecting or clearing the queues between them. One server and a
// client connected to it live for the whole run, over the simulated link
// on a manual clock; when the client's player is destroyed (a destroy
// message or a full queue) a new client connects.
//
// Each input is a run of records: a control byte, the little-endian u16
// header flags, u32 serial and u16 body size, then up to that many body
// bytes (the rest of the body is zeros). Control bits: 0 the client's
// channel instead of the server's, 1 a source address without a player,
// 2-3 what the main thread does after the record (nothing, collect,
// clear, or lower the joined-size limit to 4 KiB), 4-6 move the clock by
// that many 5 s steps, 7 the size counts in 16-byte units.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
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
#include "network/transport/session_transport.h"

namespace session_receive_fuzz {

namespace {

constexpr size_t kRecordHeader = 9;
constexpr size_t kSmallJoinLimit = 4096;

class FuzzWorld {
 public:
  FuzzWorld() : environment_(link_.Environment()) {
    server_ = std::make_unique<NetServer>(environment_);
    NetServerSettings settings;
    settings.sessionName = "fuzz";
    settings.maxPlayers = 4;
    settings.versions = {62, 62, 0, 0, ""};
    server_->Init(settings);
  }

  // A connected client whose player the server knows.
  void EnsurePlayer() {
    if (client_ && server_->GetPlayerChannel(playerId_)) return;
    client_.reset();
    server_->ProcessSystemMessages({}, {});
    client_ = std::make_unique<NetClient>(environment_);
    NetClientLogin login;
    login.versions = {62, 62, 0, 0, ""};
    uint16_t port = 2302;
    client_->Connect("", port, login);
    playerId_ = client_->GetPlayerId();
    server_->ProcessSystemMessages({}, {});
  }

  void Feed(uint8_t control, uint16_t flags, uint32_t serial, const uint8_t* body, size_t available,
            size_t size) {
    const Ref<NetMessage> message =
        GlobalNetMessagePool().newMessage(static_cast<uint32_t>(size), nullptr);
    if (!message) return;
    std::vector<uint8_t> bytes(size, 0);
    std::copy_n(body, std::min(available, size), bytes.begin());
    message->setData(bytes.data(), static_cast<uint32_t>(size));
    message->SetRawFlags(flags);
    message->SetSerial(serial);
    message->SetTime(link_.Clock().NowMicroseconds());
    if ((control & 0x01) != 0) {
      client_->OnChannelMessage(*message);
    } else {
      const Ref<NetChannel> channel = server_->GetPlayerChannel(playerId_);
      if (channel) {
        message->SetChannel(channel.Get());
        message->SetAddress(channel->GetRemoteAddress());
      }
      if ((control & 0x02) != 0) message->SetAddress({0x0A000001, 999});
      server_->OnChannelMessage(*message);
    }
    switch (control >> 2 & 0x03) {
      case 1:
        server_->ProcessUserMessages([](int32_t, const uint8_t*, uint32_t) {});
        client_->ProcessUserMessages([](const uint8_t*, uint32_t) {});
        break;
      case 2:
        server_->ClearReceivedMessages();
        client_->ClearReceivedMessages();
        break;
      case 3:
        server_->SetMaxJoinedSize(kSmallJoinLimit);
        client_->SetMaxJoinedSize(kSmallJoinLimit);
        break;
      default:
        break;
    }
    link_.Clock().Advance(static_cast<uint64_t>(control >> 4 & 0x07) * 5000000);
  }

  void AfterInput() {
    server_->ProcessUserMessages([](int32_t, const uint8_t*, uint32_t) {});
    client_->ProcessUserMessages([](const uint8_t*, uint32_t) {});
    server_->SetMaxJoinedSize(JoinLimits::kDefaultMaxJoinedSize);
    client_->SetMaxJoinedSize(JoinLimits::kDefaultMaxJoinedSize);
    link_.SessionPasses();
    server_->ProcessSystemMessages({}, {});
  }

 private:
  SimulatedSessionLink link_;
  SessionEnvironment environment_;
  std::unique_ptr<NetServer> server_;
  std::unique_ptr<NetClient> client_;
  int32_t playerId_ = kNoPlayer;
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(session_receive_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  // The session objects are the process's: made once, as in a server.
  static FuzzWorld* const world = new FuzzWorld;
  world->EnsurePlayer();
  size_t offset = 0;
  while (offset + kRecordHeader <= size) {
    const uint8_t control = data[offset];
    const uint16_t flags = ReadLe16(data + offset + 1);
    const uint32_t serial = ReadLe32(data + offset + 3);
    size_t length = ReadLe16(data + offset + 7);
    if ((control & 0x80) != 0) length *= 16;
    offset += kRecordHeader;
    const size_t available = std::min(length, size - offset);
    world->Feed(control, flags, serial, data + offset, available, length);
    offset += available;
  }
  world->AfterInput();
  return 0;
}

}  // namespace session_receive_fuzz
