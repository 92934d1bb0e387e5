// The session browser's answer handler on arbitrary bodies from arbitrary
// sources, over the simulated link on a manual clock. One enumerator lives
// for the whole run. Every input is a run of records: a control byte, a
// source (u32 address, u16 port, little-endian), a little-endian u16
// length and that many body bytes. Bit 0 of the control byte first sends a
// query to the source, bit 1 writes the serial of the last query sent
// there into the body's echo field (so that answers get past the match),
// bits 2-7 move the clock (up to 6.3 s, so sessions and queries expire).
// After each input the sessions are listed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "fuzz/network/transport/simulated_session_link.h"
#include "fuzz/support/fuzz_entry.h"
#include "network/transport/datagram.h"
#include "network/transport/datagram_socket.h"
#include "network/transport/datagram_tap.h"
#include "network/transport/link_simulator.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_message.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_peer_udp.h"
#include "network/transport/net_pool.h"
#include "network/transport/session/net_session_enum.h"
#include "network/transport/session_transport.h"

namespace session_enum_fuzz {

namespace {

constexpr size_t kEchoOffset = 356;

class SerialTap final : public DatagramTap {
 public:
  void OnDatagram(TapDirection direction, const NetAddress& remote, uint64_t, const uint8_t* clear,
                  const uint8_t*, size_t size) override {
    if (direction != TapDirection::kSent || size < kDatagramHeaderSize) return;
    std::lock_guard guard(lock_);
    serials_[remote.Key()] = DatagramHeader::Decode(clear).serial;
  }
  uint32_t SerialTo(const NetAddress& to) {
    std::lock_guard guard(lock_);
    const auto found = serials_.find(to.Key());
    return found == serials_.end() ? 0 : found->second;
  }

 private:
  std::mutex lock_;
  std::map<uint64_t, uint32_t> serials_;
};

class FuzzWorld {
 public:
  FuzzWorld() {
    SessionEnvironment environment;
    environment.clock = &link_.Clock();
    enumerator_ = std::make_unique<NetSessionEnum>(environment);
    enumerator_->Init(0x6E726F56);
    if (const Ref<NetPeer> peer = GetClientPeer()) {
      static_cast<NetPeerUDP*>(peer.Get())->SetTap(&tap_);
    }
  }

  void Feed(uint8_t control, const NetAddress& from, const uint8_t* body, size_t size) {
    if ((control & 0x01) != 0) {
      enumerator_->StartSearch(from.Text(), 0);
      link_.Passes({GetClientPeer()});
    }
    std::vector<uint8_t> bytes(body, body + size);
    if ((control & 0x02) != 0 && bytes.size() >= kEchoOffset + 4) {
      WriteLe32(bytes.data() + kEchoOffset, tap_.SerialTo(from));
    }
    const Ref<NetMessage> message =
        GlobalNetMessagePool().newMessage(static_cast<uint32_t>(bytes.size()), nullptr);
    if (!message) return;
    message->setData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    message->SetRawFlags(static_cast<uint16_t>(net_flags::kSetUp | net_flags::kSessionControl));
    message->SetAddress(from);
    message->SetTime(link_.Clock().NowMicroseconds());
    enumerator_->OnPeerMessage(*message);
    link_.Clock().Advance(static_cast<uint64_t>(control >> 2) * 100000);
  }

  void AfterInput() {
    std::vector<SessionInfo> sessions;
    enumerator_->GetSessions(sessions);
  }

 private:
  SimulatedSessionLink link_;
  SerialTap tap_;
  std::unique_ptr<NetSessionEnum> enumerator_;
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(session_enum_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  // The session objects are the process's: made once, as in a program.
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

}  // namespace session_enum_fuzz
