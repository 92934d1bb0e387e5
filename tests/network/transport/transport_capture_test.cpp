// Datagrams of every header form cross a real loopback socket and the
// simulated link with a capture tap on both ends. The captures are read back
// here, and tools/net_checker checks them in a test of its own.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "network/transport/datagram.h"
#include "network/transport/datagram_codec.h"
#include "network/transport/datagram_scrambler.h"
#include "network/transport/link_simulator.h"
#include "network/transport/net_clock.h"
#include "network/transport/pcap_tap_writer.h"
#include "network/transport/posix_udp_socket.h"
#include "tests/support/temp_dir.h"

namespace {

// Where the captures go: the folder the checker's test reads, or a
// temporary one when the tests run on their own.
std::filesystem::path CaptureFolder(const vorn::test::TempDir& fallback) {
  if (const char* folder = std::getenv("VORN_CAPTURE_DIR")) {
    std::filesystem::create_directories(folder);
    return folder;
  }
  return fallback.Path();
}

// One end of a test link: seals, sends and taps; receives, opens and taps.
class TappedEnd {
 public:
  TappedEnd(DatagramSocket& socket, const NetClock& clock, DatagramTap& tap)
      : socket_(socket), clock_(clock), tap_(tap) {}

  void Send(std::vector<uint8_t> clear, const NetAddress& to) {
    std::vector<uint8_t> wire(clear.size());
    SealDatagram(scrambler_, clear.data(), clear.size(), wire.data());
    tap_.OnDatagram(TapDirection::kSent, to, clock_.NowMicroseconds(), clear.data(), wire.data(),
                    wire.size());
    ASSERT_EQ(socket_.SendTo(wire.data(), wire.size(), to), SocketStatus::kOk);
  }

  // The clear datagrams that arrive within the wait.
  std::vector<std::vector<uint8_t>> Receive(size_t expected, uint64_t wait) {
    std::vector<std::vector<uint8_t>> accepted;
    uint8_t buffer[kMaxReceivedDatagram];
    for (int attempt = 0; attempt < 400 && accepted.size() < expected; ++attempt) {
      ReceivedDatagram received;
      if (socket_.ReceiveFrom(buffer, sizeof buffer, wait, received) != SocketStatus::kOk) continue;
      const std::vector<uint8_t> wire(buffer, buffer + std::min(received.size, sizeof buffer));
      if (OpenDatagram(scrambler_, buffer, received.size) != OpenResult::kOpened) continue;
      tap_.OnDatagram(TapDirection::kReceived, received.from, clock_.NowMicroseconds(), buffer,
                      wire.data(), wire.size());
      accepted.emplace_back(buffer, buffer + received.size);
    }
    return accepted;
  }

 private:
  DatagramScrambler scrambler_;
  DatagramSocket& socket_;
  const NetClock& clock_;
  DatagramTap& tap_;
};

std::vector<uint8_t> Datagram(uint16_t flags, uint32_t serial, uint32_t ackBase, uint64_t ackBits,
                              uint32_t extra, const std::vector<uint8_t>& body) {
  DatagramHeader header;
  header.length = static_cast<uint16_t>(kDatagramHeaderSize + body.size());
  header.flags = flags;
  header.serial = serial;
  header.ackBase = ackBase;
  header.ackBits = ClampAckBits(ackBase, ackBits, header.AckWidth());
  header.extra = extra;
  std::vector<uint8_t> bytes(header.length);
  header.Encode(bytes.data());
  std::copy(body.begin(), body.end(), bytes.begin() + kDatagramHeaderSize);
  return bytes;
}

// A sample of every header form the transport sends.
std::vector<std::vector<uint8_t>> EveryHeaderForm() {
  using namespace net_flags;
  ExtendedAck ack;
  ack.bandwidthReport = 48000;
  ack.low = 1;
  ack.high = 96;
  ack.words = {0xFFFFFFFEu, 0x0000FFFFu, 0x80000001u};
  const std::vector<uint8_t> game(200, 0x42);
  return {
      Datagram(kGuaranteed, 1, 1, 0, 0, {'a', 'b', 'c'}),
      Datagram(kGuaranteed | kPaired, 2, 5, 0x2D, 0, game),
      Datagram(kGuaranteed | kOrdered, 3, 6, 0x3, 2, game),
      Datagram(kGuaranteed | kUrgent | kSessionControl, 4, 6, 0x7, 0, {1, 2}),
      Datagram(kControl | kTimingRequest, 5, 70, ~uint64_t{0}, 0, {}),
      Datagram(kControl | kTimingReply, 6, 41, 0xFFFF, 1500, {}),
      Datagram(kBandwidthReport, 7, 90, 0xF0F0, 64000, game),
      Datagram(kControl, 8, 96, 0, 0, EncodeExtendedAck(ack)),
      Datagram(kGuaranteed | kSplitPart, 9, 96, 1, 0, std::vector<uint8_t>(1348, 7)),
      Datagram(kGuaranteed | kSplitPart | kLastPart, 10, 96, 1, 0, {9}),
      Datagram(kUnsequenced | kSetUp, 0xFFFFFFFFu, 3, 0, 0, {5, 5, 5}),
  };
}

struct PcapRecord {
  uint32_t seconds, micros;
  std::vector<uint8_t> packet;
};

std::vector<PcapRecord> ReadPcap(const std::filesystem::path& path, uint32_t& linkType) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<PcapRecord> records;
  if (bytes.size() < 24 || ReadLe32(bytes.data()) != 0xA1B2C3D4) return records;
  linkType = ReadLe32(bytes.data() + 20);
  for (size_t offset = 24; offset + 16 <= bytes.size();) {
    const uint32_t length = ReadLe32(bytes.data() + offset + 8);
    PcapRecord record{ReadLe32(bytes.data() + offset), ReadLe32(bytes.data() + offset + 4), {}};
    offset += 16;
    record.packet.assign(bytes.begin() + offset, bytes.begin() + offset + length);
    offset += length;
    records.push_back(std::move(record));
  }
  return records;
}

uint16_t Be16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

TEST(TransportCaptureTest, LoopbackDatagramsArriveAndAreCapturedAsTheyTravelled) {
  vorn::test::TempDir temp;
  const auto folder = CaptureFolder(temp);
  PosixUdpSocket a, b;
  ASSERT_EQ(a.Open(), SocketStatus::kOk);
  ASSERT_EQ(b.Open(), SocketStatus::kOk);
  ASSERT_EQ(a.Bind(NetAddress::Loopback(0)), SocketStatus::kOk);
  ASSERT_EQ(b.Bind(NetAddress::Loopback(0)), SocketStatus::kOk);
  const auto path = folder / "transport_loopback_sender.pcap";
  {
    PcapTapWriter senderTap(a.LocalAddress());
    PcapTapWriter receiverTap(b.LocalAddress());
    ASSERT_TRUE(senderTap.Open(path.string()));
    ASSERT_TRUE(receiverTap.Open((folder / "transport_loopback_receiver.pcap").string()));
    const PerformanceNetClock clock;
    TappedEnd sender(a, clock, senderTap);
    TappedEnd receiver(b, clock, receiverTap);
    const auto datagrams = EveryHeaderForm();
    for (const auto& d : datagrams) sender.Send(d, b.LocalAddress());
    const auto arrived = receiver.Receive(datagrams.size(), 1000000);
    ASSERT_EQ(arrived.size(), datagrams.size());
    for (size_t n = 0; n < datagrams.size(); ++n) {
      // Equal apart from the checksum field, which the sender filled in.
      auto expected = datagrams[n];
      std::memcpy(expected.data() + kChecksumOffset, arrived[n].data() + kChecksumOffset, 4);
      EXPECT_EQ(arrived[n], expected) << "datagram " << n;
    }
  }

  uint32_t linkType = 0;
  const auto records = ReadPcap(path, linkType);
  EXPECT_EQ(linkType, PcapTapWriter::kLinkTypeIpv4);
  ASSERT_EQ(records.size(), EveryHeaderForm().size());
  const DatagramScrambler scrambler;
  for (const auto& record : records) {
    const uint8_t* ip = record.packet.data();
    ASSERT_GE(record.packet.size(), 28u);
    EXPECT_EQ(ip[0], 0x45);
    EXPECT_EQ(ip[9], 17);
    EXPECT_EQ(Be16(ip + 2), record.packet.size());
    EXPECT_EQ(Be16(ip + 20), a.LocalAddress().port);
    EXPECT_EQ(Be16(ip + 22), b.LocalAddress().port);
    EXPECT_EQ(Be16(ip + 24), record.packet.size() - 20);
    // The IPv4 header checksum sums to 0xFFFF.
    uint32_t sum = 0;
    for (int n = 0; n < 20; n += 2) sum += Be16(ip + n);
    while (sum >> 16 != 0) sum = (sum & 0xFFFF) + (sum >> 16);
    EXPECT_EQ(sum, 0xFFFFu);
    // The payload is the scrambled datagram: it opens with a good checksum.
    std::vector<uint8_t> payload(record.packet.begin() + 28, record.packet.end());
    EXPECT_EQ(OpenDatagram(scrambler, payload.data(), payload.size()), OpenResult::kOpened);
  }
}

TEST(TransportCaptureTest, ASimulatedLossyLinkCapturesOnlyWhatArrived) {
  vorn::test::TempDir temp;
  const auto folder = CaptureFolder(temp);
  ManualNetClock clock(5000000);
  LinkSettings settings;
  settings.lossRate = 0.3;
  settings.duplicateRate = 0.1;
  settings.delay = 20000;
  LinkSimulator link(clock, settings, 17);
  auto a = link.CreateSocket();
  auto b = link.CreateSocket();
  a->Open();
  b->Open();
  a->Bind(NetAddress::Loopback(2302));
  b->Bind(NetAddress::Loopback(2304));
  const auto path = folder / "transport_simulated_receiver.pcap";
  size_t arrived = 0;
  {
    PcapTapWriter senderTap(a->LocalAddress());
    PcapTapWriter receiverTap(b->LocalAddress());
    ASSERT_TRUE(senderTap.Open((folder / "transport_simulated_sender.pcap").string()));
    ASSERT_TRUE(receiverTap.Open(path.string()));
    TappedEnd sender(*a, clock, senderTap);
    TappedEnd receiver(*b, clock, receiverTap);
    for (int round = 0; round < 20; ++round) {
      for (const auto& d : EveryHeaderForm()) sender.Send(d, b->LocalAddress());
      clock.Advance(25000);
      arrived += receiver.Receive(SIZE_MAX, 0).size();
    }
  }
  const auto counters = link.Counters();
  EXPECT_EQ(arrived, counters.offered - counters.lost + counters.duplicated);
  uint32_t linkType = 0;
  EXPECT_EQ(ReadPcap(path, linkType).size(), arrived);
}

TEST(PcapTapWriterTest, ReportsAFileItCannotCreate) {
  PcapTapWriter tap(NetAddress::Loopback(1));
  EXPECT_FALSE(tap.Open("/nonexistent-folder/capture.pcap"));
  EXPECT_FALSE(tap.IsOpen());
  const uint8_t bytes[24] = {};
  tap.OnDatagram(TapDirection::kSent, NetAddress::Loopback(2), 0, bytes, bytes, sizeof bytes);
}

}  // namespace
