// The seed inputs of the transport's fuzz targets, made by the transport's
// own encoders so that a run starts from valid datagrams and handshakes.
// Every seed is checked to be what its target reads as valid; with
// VORN_WRITE_FUZZ_SEEDS naming a folder, each target's seeds are also
// written there, into <target>_seeds/ (the committed corpora in
// fuzz/network/transport/ came from this).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/transport/datagram.h"
#include "network/transport/datagram_codec.h"
#include "network/transport/datagram_scrambler.h"
#include "network/transport/session/session_control.h"
#include "tests/support/fuzz_seed_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes& to, const Bytes& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

// The record layout the session and peer targets read: a control byte, a
// source (u32 address, u16 port) and a u16 length, little-endian.
Bytes Record(uint8_t control, const NetAddress& from, const Bytes& body) {
  Bytes record(9);
  record[0] = control;
  WriteLe32(record.data() + 1, from.ip);
  WriteLe16(record.data() + 5, from.port);
  WriteLe16(record.data() + 7, static_cast<uint16_t>(body.size()));
  Append(record, body);
  return record;
}

Bytes ClearDatagram(uint16_t flags, uint32_t serial, const Bytes& body, uint32_t extra = 0) {
  DatagramHeader header;
  header.length = static_cast<uint16_t>(kDatagramHeaderSize + body.size());
  header.flags = flags;
  header.serial = serial;
  header.ackBase = serial > 1 ? serial - 1 : 1;
  header.ackBits = 0x5;
  header.extra = extra;
  Bytes bytes(header.length);
  header.Encode(bytes.data());
  std::copy(body.begin(), body.end(), bytes.begin() + kDatagramHeaderSize);
  return bytes;
}

Bytes Sealed(const Bytes& clear) {
  const DatagramScrambler scrambler;
  Bytes wire(clear.size());
  Bytes copy = clear;
  SealDatagram(scrambler, copy.data(), copy.size(), wire.data());
  return wire;
}

LoginRecord Login(uint32_t key, int32_t base) {
  LoginRecord login;
  login.sessionMagic = kVornSessionMagic;
  login.playerName = "Seed";
  login.clientVersion = 62;
  login.lowestServerVersion = 62;
  login.playerIdBase = base;
  login.loginKey = key;
  LoginPasswordProof("pw", key, kVornSessionMagic, login.passwordProof);
  return login;
}

SessionDescription Description() {
  SessionDescription description;
  description.name = "Seed server";
  description.version = 62;
  description.lowestClientVersion = 62;
  description.maxPlayers = 8;
  description.currentPlayers = 3;
  description.port = 2302;
  description.modText = "@core";
  return description;
}

struct Seeds {
  std::string target;
  std::vector<Bytes> inputs;
};

std::vector<Seeds> TransportSeeds() {
  const NetAddress remote{0x0A000001, 2304};
  const NetAddress stranger{0x0A000063, 4000};
  const Bytes hello = EncodeHello({kVornSessionMagic, 62});
  const Bytes query = EncodeSessionQuery(kVornSessionMagic, session_size::kPaddedSessionQuery);

  Seeds control{"session_control_fuzz", {}};
  // Bits 0-1: server handshake, client peer, client channel, server channel.
  control.inputs.push_back(Record(0x00, stranger, hello));
  control.inputs.push_back(Record(0x08, stranger, EncodeLogin(Login(0x12345678, 5000))));
  control.inputs.push_back(Record(0x00, stranger, query));
  control.inputs.push_back(Record(0x00, stranger, EncodeQueueAlive({5000, 0})));
  control.inputs.push_back(Record(0x00, stranger, EncodeReInit(5000)));
  // A forged burst: 32 sources with hellos, every other one logging in.
  control.inputs.push_back(Record(0x00, {0x0B000010, 0x041F}, {}));
  control.inputs.push_back(Record(0x01, {0, 0}, EncodeHelloReply(0xCAFEF00D)));
  control.inputs.push_back(Record(0x01, {0, 0}, EncodeLoginReply({0, 5000})));
  control.inputs.push_back(Record(0x02, {0, 0}, EncodeKick({2, "seed"})));
  control.inputs.push_back(Record(0x02, {0, 0}, EncodeQueueUpdate(3)));
  control.inputs.push_back(Record(0x03, remote, EncodeDestroyPlayer()));
  Bytes mixed;
  for (const Bytes& input : control.inputs) Append(mixed, input);
  control.inputs.push_back(mixed);

  Seeds datagram{"datagram_fuzz", {}};
  const uint16_t flagSets[] = {0,
                               net_flags::kGuaranteed,
                               net_flags::kControl | net_flags::kTimingRequest,
                               net_flags::kControl | net_flags::kTimingReply,
                               net_flags::kSetUp | net_flags::kSessionControl,
                               net_flags::kGuaranteed | net_flags::kSplitPart};
  uint32_t serial = 1;
  for (const uint16_t flags : flagSets) {
    datagram.inputs.push_back(Sealed(ClearDatagram(flags, serial++, {1, 2, 3, 4, 5, 6, 7, 8})));
  }
  datagram.inputs.push_back(Sealed(ClearDatagram(0, serial++, {})));

  Seeds peer{"peer_receive_fuzz", {}};
  // Bit 0 seals the clear bytes, bit 1 runs a pass; from the open channel
  // and from a stranger.
  Bytes peerRun;
  for (const uint16_t flags : flagSets) {
    const Bytes clear = ClearDatagram(flags, serial++, {9, 8, 7, 6});
    peer.inputs.push_back(Record(0x03, remote, clear));
    Append(peerRun, Record(0x03, remote, clear));
    Append(peerRun, Record(0x01, stranger, clear));
  }
  Append(peerRun, Record(0xFF, remote, ClearDatagram(0, serial++, {})));
  peer.inputs.push_back(peerRun);

  Seeds browser{"session_enum_fuzz", {}};
  // Bit 0 queries the source first, bit 1 echoes that query's serial.
  const Bytes answer = EncodeSessionDescription(Description());
  browser.inputs.push_back(Record(0x03, stranger, answer));
  Bytes shortAnswer = answer;
  shortAnswer.resize(session_size::kSessionDescription - 22);
  browser.inputs.push_back(Record(0x03, {stranger.ip + 1, 2302}, shortAnswer));
  Bytes answers;
  for (uint32_t n = 0; n < 4; ++n) {
    Append(answers, Record(0x07, {stranger.ip + n, static_cast<uint16_t>(2302 + n)}, answer));
  }
  browser.inputs.push_back(answers);

  Seeds channel{"channel_receive_fuzz", {}};
  // A control byte (clock steps, send phase, tick, control check) and the
  // clear datagram behind a u16 length; the target mends length and sum.
  const auto channelRecord = [](uint8_t control, const Bytes& datagram) {
    Bytes record{control, 0, 0};
    WriteLe16(record.data() + 1, static_cast<uint16_t>(datagram.size()));
    Append(record, datagram);
    return record;
  };
  Bytes inOrder;
  Bytes outOfOrder;
  for (uint32_t n = 1; n <= 6; ++n) {
    Append(inOrder, channelRecord(0x21, ClearDatagram(net_flags::kGuaranteed, n, {1, 2, 3})));
    Append(outOfOrder,
           channelRecord(0x61, ClearDatagram(net_flags::kGuaranteed, 7 - n, {4, 5, 6})));
  }
  channel.inputs.push_back(inOrder);
  channel.inputs.push_back(outOfOrder);
  Bytes mixedFlags;
  serial = 1;
  for (const uint16_t flags : flagSets) {
    Append(mixedFlags, channelRecord(0xE3, ClearDatagram(flags, serial++, {7, 7, 7, 7})));
  }
  // Ordered after the one before it: the predecessor serial rides along.
  const uint32_t ordered = serial++;
  Append(mixedFlags, channelRecord(0x05, ClearDatagram(net_flags::kGuaranteed | net_flags::kOrdered,
                                                       ordered, {8}, ordered - 1)));
  Append(mixedFlags, channelRecord(0x1F, ClearDatagram(net_flags::kControl, serial++, {})));
  channel.inputs.push_back(mixedFlags);

  Seeds session{"session_receive_fuzz", {}};
  // A control byte (channel, source, main-thread step, clock), the session
  // flags, the serial and the body size, then the body.
  const auto sessionRecord = [](uint8_t control, uint16_t flags, uint32_t serial,
                                const Bytes& body) {
    Bytes record(9);
    record[0] = control;
    WriteLe16(record.data() + 1, flags);
    WriteLe32(record.data() + 3, serial);
    WriteLe16(record.data() + 7, static_cast<uint16_t>(body.size()));
    Append(record, body);
    return record;
  };
  const Bytes part(600, 0x41);
  const uint16_t split = net_flags::kGuaranteed | net_flags::kSplitPart;
  for (const uint16_t urgency : {uint16_t{0}, net_flags::kUrgent}) {
    Bytes joined;
    for (uint32_t n = 0; n < 3; ++n) Append(joined, sessionRecord(0x00, split | urgency, 10 + n, part));
    Append(joined, sessionRecord(0x04, split | urgency | net_flags::kLastPart, 13, {0x42}));
    session.inputs.push_back(joined);
  }
  Bytes both;
  for (uint32_t n = 0; n < 2; ++n) {
    Append(both, sessionRecord(0x00, split, 20 + n, part));
    Append(both, sessionRecord(0x00, split | net_flags::kUrgent, 30 + n, part));
  }
  Append(both, sessionRecord(0x00, split | net_flags::kLastPart, 22, {1}));
  Append(both, sessionRecord(0x04, split | net_flags::kUrgent | net_flags::kLastPart, 32, {2}));
  session.inputs.push_back(both);
  Bytes whole;
  Append(whole, sessionRecord(0x04, net_flags::kGuaranteed, 40, {3, 0x0F, 1, 2, 3, 4}));
  Append(whole, sessionRecord(0x05, net_flags::kGuaranteed, 41, {3, 0x0F, 1, 2, 3, 4}));
  Append(whole, sessionRecord(0x08, 0, 42, {9, 9}));
  Append(whole, sessionRecord(0x0C, split, 43, part));
  Append(whole, sessionRecord(0x06, split | net_flags::kLastPart, 44, part));
  session.inputs.push_back(whole);
  return {control, datagram, peer, browser, channel, session};
}

// Runs the records of a record seed to their end: every length must fit.
// A record is `header` bytes with the u16 length at `lengthAt`.
bool RecordsFit(const Bytes& input, size_t header = 9, size_t lengthAt = 7) {
  size_t offset = 0;
  while (offset + header <= input.size()) {
    offset += header + ReadLe16(input.data() + offset + lengthAt);
  }
  return offset == input.size();
}

TEST(TransportFuzzSeeds, AreValidInputsOfTheirTargets) {
  const DatagramScrambler scrambler;
  const std::vector<Seeds> all = TransportSeeds();
  for (const Seeds& seeds : all) {
    ASSERT_FALSE(seeds.inputs.empty()) << seeds.target;
    for (const Bytes& input : seeds.inputs) {
      if (seeds.target == "datagram_fuzz") {
        Bytes copy = input;
        AcceptedDatagram accepted;
        EXPECT_EQ(AcceptDatagram(scrambler, copy.data(), copy.size(), accepted),
                  OpenResult::kOpened);
      } else if (seeds.target == "channel_receive_fuzz") {
        EXPECT_TRUE(RecordsFit(input, 3, 1)) << seeds.target;
      } else {
        EXPECT_TRUE(RecordsFit(input)) << seeds.target;
      }
    }
  }
  const Seeds& control = all[0];
  // The handshake seeds decode as the server reads them.
  EXPECT_TRUE(DecodeHello(control.inputs[0].data() + 9, control.inputs[0].size() - 9));
  EXPECT_TRUE(DecodeLogin(control.inputs[1].data() + 9, control.inputs[1].size() - 9));

  for (const Seeds& seeds : all) vorn::test::WriteFuzzSeedsOnRequest(seeds.target, seeds.inputs);
}

}  // namespace
