// The receiving half of an open channel on arbitrary datagrams. The input is
// a run of records: one control byte, then a little-endian u16 length and
// that many bytes of datagram. The length field and checksum of each
// datagram are fixed up as the peer would have required, so that every
// record reaches the channel. The control byte advances the manual clock
// and interleaves the listener's send phase and periodic tick.
//
// Checked: no guaranteed serial is delivered twice.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "network/transport/channel_pair_harness.h"
#include "network/transport/datagram.h"
#include "network/transport/datagram_crc32.h"
#include "network/transport/net_message_pool.h"

namespace channel_receive_fuzz {

namespace {

struct Deliveries {
  std::unordered_set<uint32_t> guaranteed;
};

uint32_t Record(NetMessage& message, uint32_t state, void* context) {
  auto& deliveries = *static_cast<Deliveries*>(context);
  const uint16_t flags = message.GetFlags();
  // Unsequenced messages bypass the duplicate check by design.
  if ((flags & net_flags::kGuaranteed) != 0 && (flags & net_flags::kUnsequenced) == 0) {
    if (!deliveries.guaranteed.insert(message.GetSerial()).second) __builtin_trap();
  }
  return state;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(channel_receive_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  ManualNetClock clock(100000000);
  LinkSimulator link(clock, LinkSettings{}, 1);
  const Ref<LinkedPeer> peer(new LinkedPeer(link.CreateSocket(), clock));
  const Ref<NetChannelBasic> channel(new NetChannelBasic(false, clock));
  const NetAddress remote = NetAddress::Loopback(9);
  if (channel->Open(peer.Get(), remote) != channel_open::kOpened) return 0;
  Deliveries deliveries;
  channel->SetReceiveHandler(&Record, &deliveries);

  std::vector<uint8_t> datagram;
  size_t offset = 0;
  while (offset + 3 <= size) {
    const uint8_t control = data[offset];
    size_t length = ReadLe16(data + offset + 1);
    offset += 3;
    length = std::min(length, size - offset);
    length = std::min(length, kMaxReceivedDatagram);
    if (length >= kDatagramHeaderSize) {
      datagram.assign(data + offset, data + offset + length);
      WriteLe16(datagram.data() + kLengthOffset, static_cast<uint16_t>(length));
      WriteLe32(datagram.data() + kChecksumOffset, 0);
      WriteLe32(datagram.data() + kChecksumOffset, DatagramCrc32(datagram.data(), length));
      channel->ProcessIncoming(datagram.data(), remote);
    }
    offset += length;
    // Low bits: time steps of 20 ms; bit 5: a send phase; bit 6: a tick;
    // bit 7: the control check.
    clock.Advance(uint64_t{control & 0x1Fu} * 20000);
    if ((control & 0x20) != 0) peer->SendPhase(3);
    if ((control & 0x40) != 0) channel->Tick();
    if ((control & 0x80) != 0) channel->SendControlIfDue(0);
  }
  channel->Close();
  peer->Close();
  return 0;
}

}  // namespace channel_receive_fuzz
