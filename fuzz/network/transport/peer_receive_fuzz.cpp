// A server peer's listener pass on arbitrary datagrams from arbitrary source
// addresses, with its flood statistics on. The input is a run of records:
// a control byte, a source (u32 address, u16 port, both little-endian), a
// little-endian u16 length and that many bytes. With bit 0 of the control
// byte the bytes are sealed as a sender would (length field and checksum
// fixed, then scrambled), so that they reach the channels; without it they
// travel as they are. Bit 1 runs a listener pass after the record, bits 2-7
// advance the clock (up to 1.3 s, so that alert passes run).
//
// One channel is open, to the source address 10.0.0.1:2304.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "network/transport/datagram.h"
#include "network/transport/datagram_codec.h"
#include "network/transport/datagram_scrambler.h"
#include "network/transport/datagram_socket.h"
#include "network/transport/link_simulator.h"
#include "network/transport/net_channel_basic.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_peer_udp.h"

namespace peer_receive_fuzz {

extern "C" int VORN_FUZZ_ENTRY(peer_receive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  ManualNetClock clock(1000000000);
  LinkSimulator link(clock, LinkSettings{}, 1);
  std::unique_ptr<DatagramSocket> socket = link.CreateSocket();
  socket->Open();
  socket->Bind(NetAddress::Loopback(2302));
  const NetAddress peerAddress = socket->LocalAddress();
  NetPeerUdpSettings settings;
  settings.clock = &clock;
  settings.options.servesNetworkServer = true;
  settings.startListener = false;
  const Ref<NetPeerUDP> peer(new NetPeerUDP(
      std::move(socket), peerAddress.port, nullptr,
      [](const uint8_t*, size_t size, const NetAddress&) { return size % 2 == 0; }, settings));
  const Ref<NetChannelBasic> channel(new NetChannelBasic(false, clock));
  channel->Open(peer.Get(), NetAddress{0x0A000001, 2304});

  const DatagramScrambler scrambler;
  std::map<uint64_t, std::unique_ptr<DatagramSocket>> sources;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> wire;
  size_t offset = 0;
  while (offset + 9 <= size) {
    const uint8_t control = data[offset];
    const NetAddress from{ReadLe32(data + offset + 1), ReadLe16(data + offset + 5)};
    size_t length = ReadLe16(data + offset + 7);
    offset += 9;
    length = std::min(length, size - offset);
    bytes.assign(data + offset, data + offset + length);
    offset += length;

    auto source = sources.find(from.Key());
    if (source == sources.end()) {
      if (sources.size() >= 64) continue;
      std::unique_ptr<DatagramSocket> sender = link.CreateSocket();
      sender->Open();
      if (sender->Bind(from) != SocketStatus::kOk) continue;
      source = sources.emplace(from.Key(), std::move(sender)).first;
    }
    if ((control & 0x01) != 0 && bytes.size() >= kDatagramHeaderSize && bytes.size() <= 0xFFFF) {
      WriteLe16(bytes.data() + kLengthOffset, static_cast<uint16_t>(bytes.size()));
      wire.resize(bytes.size());
      SealDatagram(scrambler, bytes.data(), bytes.size(), wire.data());
      bytes = wire;
    }
    source->second->SendTo(bytes.data(), bytes.size(), peerAddress);
    clock.Advance(static_cast<uint64_t>(control >> 2) * 20000);
    if ((control & 0x02) != 0) peer->RunListenerPass(clock.NowMicroseconds());
  }
  for (int pass = 0; pass < 8; ++pass) peer->RunListenerPass(clock.NowMicroseconds());
  channel->Close();
  peer->Close();
  sources.clear();
  return 0;
}

}  // namespace peer_receive_fuzz
