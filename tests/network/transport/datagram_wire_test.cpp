/*
 * Checks the byte-level form of a datagram in three ways: against fixed answers, against a slow
 * bit-by-bit reference, and by round trips and deliberate damage. Most sealing tests follow one
 * path: a header and body are laid out in clear, SealDatagram stores the checksum in that clear
 * buffer and writes a scrambled copy, and OpenDatagram restores the copy in place and reports how
 * it went. The RC4 and stream cipher tests stand apart from that path. Random input comes from
 * generators with fixed seeds, so a failing size or round comes back on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "network/transport/datagram.h"
#include "network/transport/datagram_codec.h"
#include "network/transport/datagram_crc32.h"
#include "network/transport/datagram_scrambler.h"
#include "network/transport/rc4.h"
#include "network/transport/stream_cipher.h"

namespace {

// Spaces are dropped before the digits are paired, so expected values may be grouped freely: "1b00
// 3126" gives 1B 00 31 26. A single digit left at the end is ignored.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::string digits;
  for (char c : text) {
    if (c != ' ') digits += c;
  }
  // Comparing i + 1 with the size, rather than i with size - 1, keeps the unsigned arithmetic from
  // wrapping when there are no digits.
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// The header is taken by value, so the length set here never reaches the caller's copy. That
// length counts header and body: a body of "abc" gives 24 + 3 = 27. The checksum field is written
// as the caller left it; StoreDatagramChecksum or SealDatagram has to fill it in afterwards.
std::vector<uint8_t> MakeDatagram(DatagramHeader header, const std::string& body) {
  std::vector<uint8_t> bytes(kDatagramHeaderSize + body.size());
  header.length = static_cast<uint16_t>(bytes.size());
  header.Encode(bytes.data());
  std::memcpy(bytes.data() + kDatagramHeaderSize, body.data(), body.size());
  return bytes;
}

// The empty input gives 0 because the register starts as all ones and is inverted at the end. The
// last part covers a datagram with no body, where the checksum is taken over the header alone.
TEST(DatagramCrc32Test, KnownAnswers) {
  EXPECT_EQ(DatagramCrc32("", 0), 0u);
  EXPECT_EQ(DatagramCrc32("abc", 3), 0x48FAE09Cu);
  EXPECT_EQ(DatagramCrc32("123456789", 9), 0xB995A485u);

  DatagramHeader control;
  control.flags = net_flags::kControl;
  control.serial = 1;
  control.ackBase = 1;
  auto bytes = MakeDatagram(control, "");
  StoreDatagramChecksum(bytes.data(), bytes.size());
  EXPECT_EQ(ReadLe32(bytes.data() + kChecksumOffset), 0x706C2F17u);
  EXPECT_TRUE(DatagramChecksumMatches(bytes.data(), bytes.size()));
}

// The register shifts bytes in at the low end with no appended zeros, so the
// checksum equals a standard MSB-first CRC over the message followed by its
// own last four bytes as a big-endian word, with a shifted start value.
// The definition itself, one bit at a time: the register's top byte is
// reduced by the polynomial while the next byte shifts in at the low end.
uint32_t ShiftInReference(const std::vector<uint8_t>& data) {
  // With no data the loop is skipped and ~0xFFFFFFFF gives 0, the known answer for empty input.
  uint32_t r = 0xFFFFFFFF;
  for (const uint8_t b : data) {
    // The two shifts keep only the top byte. After eight steps that byte has left the word, and
    // what remains is the polynomial's share to be mixed into the new register.
    uint32_t top = r >> 24 << 24;
    for (int bit = 0; bit < 8; ++bit)
      top = (top & 0x80000000u) ? (top << 1) ^ 0x04C11DB7u : top << 1;
    // The other three bytes move up one place and b enters at the bottom unreduced. It feeds the
    // polynomial only once four more bytes have pushed it through the top, which is why the last
    // four bytes of a message appear as a plain XOR in the augmented form.
    r = top ^ ((r << 8) | b);
  }
  return ~r;
}

TEST(DatagramCrc32Test, MatchesTheDefinitionAtEverySizeUpToTwoKilobytes) {
  std::mt19937 random(3);
  std::vector<uint8_t> data;
  // Takes each size from 0 to 40, then 137, 234 and so on up to 2077. As 97 leaves a remainder of
  // 1 when divided by 8, the large sizes pass through each remainder of 8, where an implementation
  // working in blocks handles its leftover bytes differently.
  for (size_t size = 0; size <= 2100; size += size < 40 ? 1 : 97) {
    data.resize(size);
    for (auto& byte : data) byte = static_cast<uint8_t>(random());
    EXPECT_EQ(DatagramCrc32(data.data(), size), ShiftInReference(data)) << "size " << size;
  }
}

TEST(DatagramCrc32Test, AgreesWithTheAugmentedFormOnRandomBuffers) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    // Sizes run from 4 to 303. Four is the least this form can take, since the last four bytes are
    // set aside as the tail.
    std::vector<uint8_t> data(4 + random() % 300);
    for (auto& byte : data) byte = static_cast<uint8_t>(random());
    // Bitwise MSB-first CRC, polynomial 0x04C11DB7, start 0xC704DD7B, no
    // reflection, no final XOR, over all but the last 4 bytes.
    uint32_t crc = 0xC704DD7B;
    // For a buffer of exactly four bytes this loop does not run, and the result is the start value
    // XORed with the tail, then inverted. The start value is what an all-ones register becomes
    // after four zero bytes have gone through it.
    for (size_t i = 0; i + 4 < data.size(); ++i) {
      crc ^= static_cast<uint32_t>(data[i]) << 24;
      for (int bit = 0; bit < 8; ++bit)
        crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    const size_t n = data.size();
    // The cast on the first byte matters: a uint8_t is promoted to int, and a value of 0x80 or
    // more shifted left by 24 would run into the sign bit.
    const uint32_t tail = static_cast<uint32_t>(data[n - 4]) << 24 | data[n - 3] << 16 |
                          data[n - 2] << 8 | data[n - 1];
    EXPECT_EQ(DatagramCrc32(data.data(), n), (crc ^ tail) ^ 0xFFFFFFFFu) << "size " << n;
  }
}

// The stored checksum is the checksum of the datagram with its field read as
// zero, whatever the field held, at every size a datagram can have.
TEST(DatagramCrc32Test, StoredChecksumCountsTheFieldAsZeroAtEverySize) {
  std::mt19937 random(11);
  for (size_t size = kDatagramHeaderSize; size <= 300; ++size) {
    std::vector<uint8_t> datagram(size);
    for (auto& byte : datagram) byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> cleared = datagram;
    // The expected value is worked out from a copy, because the original must keep random bytes in
    // its checksum field until the store. A store that let the old field content into the sum
    // would then give a different result.
    std::fill_n(cleared.begin() + kChecksumOffset, 4, uint8_t{0});
    const uint32_t expected = ShiftInReference(cleared);

    StoreDatagramChecksum(datagram.data(), size);
    EXPECT_EQ(ReadLe32(datagram.data() + kChecksumOffset), expected) << "size " << size;
    EXPECT_TRUE(DatagramChecksumMatches(datagram.data(), size)) << "size " << size;
    // One flipped bit must be noticed with certainty, not just probably. In the checksum field it
    // changes the stored value but not the computed one; anywhere else it changes the computed
    // value, since a CRC detects every single-bit error.
    datagram[random() % size] ^= static_cast<uint8_t>(1u << (random() % 8));
    EXPECT_FALSE(DatagramChecksumMatches(datagram.data(), size)) << "size " << size;
  }
}

// Sixteen keystream bytes, in hex, that the key must produce from the given offset on. One test
// reaches the offset with Skip, the other by passing it as the cipher's drop count.
struct Rc4Vector {
  std::vector<uint8_t> key;
  size_t offset;
  std::string expected;
};

TEST(Rc4KeystreamTest, MatchesPublishedVectors) {
  const Rc4Vector vectors[] = {
      {{1, 2, 3, 4, 5}, 0, "b2396305f03dc027ccc3524a0a1118a8"},
      {{1, 2, 3, 4, 5}, 16, "6982944f18fc82d589c403a47a0d0919"},
      {{1, 2, 3, 4, 5}, 240, "28cb1132c96ce286421dcaadb8b69eae"},
      {{1, 2, 3, 4, 5}, 4096, "ff25b58995996707e51fbdf08b34d875"},
      {{1, 2, 3, 4, 5, 6, 7}, 0, "293f02d47f37c9b633f2af5285feb46b"},
      {{0x83, 0x32, 0x22, 0x77, 0x2a}, 0, "80ad97bdc973df8a2e879e92a497efda"},
  };
  for (const auto& vector : vectors) {
    Rc4Keystream stream(vector.key.data(), vector.key.size());
    // Skip has to advance the generator state exactly as that many calls of Next would. The rows
    // for offsets 0 and 16 of one key are neighbouring blocks, so a skip that is off by one shows
    // at once.
    stream.Skip(vector.offset);
    std::vector<uint8_t> produced(16);
    for (auto& byte : produced) byte = stream.Next();
    EXPECT_EQ(produced, Hex(vector.expected)) << "offset " << vector.offset;
  }
}

// The cipher's output over zero bytes is its keystream after the drop, so a
// drop of n must give the published RC4 bytes from offset n.
TEST(StreamCipherTest, DropCountStartsThePublishedKeystreamThere) {
  const Rc4Vector vectors[] = {
      {{1, 2, 3, 4, 5}, 0, "b2396305f03dc027ccc3524a0a1118a8"},
      {{1, 2, 3, 4, 5}, 240, "28cb1132c96ce286421dcaadb8b69eae"},
      {{1, 2, 3, 4, 5}, 4096, "ff25b58995996707e51fbdf08b34d875"},
      {{0x83, 0x32, 0x22, 0x77, 0x2a}, 0, "80ad97bdc973df8a2e879e92a497efda"},
  };
  for (const auto& vector : vectors) {
    // XOR with zero leaves the other operand, so the buffer ends up holding the keystream itself.
    std::vector<uint8_t> zeros(16, 0);
    StreamCipherXor(zeros.data(), zeros.size(), vector.key.data(), vector.key.size(), vector.offset);
    EXPECT_EQ(zeros, Hex(vector.expected)) << "drop " << vector.offset;
  }
  // Drop 512, the one every caller passes: the tail of an undropped run.
  const std::vector<uint8_t> key = {1, 2, 3, 4, 5};
  // The undropped run is 576 bytes long, and its bytes 512 to 575 must equal the 64 bytes made
  // with a drop of 512.
  std::vector<uint8_t> undropped(512 + 64, 0);
  StreamCipherXor(undropped.data(), undropped.size(), key.data(), key.size(), 0);
  std::vector<uint8_t> dropped(64, 0);
  StreamCipherXor(dropped.data(), dropped.size(), key.data(), key.size(), 512);
  EXPECT_TRUE(std::equal(dropped.begin(), dropped.end(), undropped.begin() + 512));
  // A kept state set up with the same drop continues where the XOR does.
  Rc4Keystream state(nullptr, 0);
  // The state was constructed without a key, so setup must replace it entirely and also perform
  // the drop. The next 64 bytes then have to match the ones the XOR used.
  StreamCipherSetup(key.data(), key.size(), state, 512);
  for (const uint8_t expected : dropped) ASSERT_EQ(state.Next(), expected);
}

TEST(StreamCipherTest, TwiceWithTheSameKeyAndDropRestoresTheData) {
  std::mt19937 random(7);
  for (const size_t length : {size_t{0}, size_t{1}, size_t{31}, size_t{1400}}) {
    // Key lengths run from 1 to 32; an empty key is not tried here.
    std::vector<uint8_t> key(1 + random() % 32);
    for (auto& byte : key) byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> data(length);
    for (auto& byte : data) byte = static_cast<uint8_t>(random());
    const std::vector<uint8_t> original = data;
    StreamCipherXor(data.data(), data.size(), key.data(), key.size(), 512);
    // Short data may come out unchanged: an empty buffer always does, and a single byte does
    // whenever its keystream byte is 0. From 16 bytes on an unchanged result is too unlikely to
    // matter, so the check applies to lengths 31 and 1400.
    if (length >= 16) {
      EXPECT_NE(data, original) << "length " << length;
    }
    StreamCipherXor(data.data(), data.size(), key.data(), key.size(), 512);
    EXPECT_EQ(data, original) << "length " << length;
  }
}

// Fixes the masks, the body table and one whole datagram for the default parameter. Any change to
// how they are derived breaks compatibility with peers that use the old derivation, even if
// sealing and opening still agree with each other.
TEST(DatagramScramblerTest, KnownAnswers) {
  EXPECT_EQ(DefaultScramblerParameter(), 0x3A9B8E0Fu);
  const DatagramScrambler scrambler;
  EXPECT_EQ(std::vector<uint8_t>(scrambler.FlagsMask().begin(), scrambler.FlagsMask().end()),
            Hex("31 A6"));
  EXPECT_EQ(std::vector<uint8_t>(scrambler.TailMask().begin(), scrambler.TailMask().end()),
            Hex("DE 0A 5F EF 84 02 8E 25 8C 35 A2 7B 7E AA 0A 69"));
  EXPECT_EQ(std::vector<uint8_t>(scrambler.BodyTable(), scrambler.BodyTable() + 8),
            Hex("94 87 BF 6A 12 2E 24 81"));
  EXPECT_EQ(DatagramScrambler::BodyOffset(1), 20251u);

  DatagramHeader header;
  header.flags = net_flags::kGuaranteed;
  header.serial = 1;
  header.ackBase = 1;
  auto clear = MakeDatagram(header, "abc");
  std::vector<uint8_t> wire(clear.size());
  // Sealing also stores the checksum in the clear buffer, as the next check reads it from there.
  // The clear buffer is therefore the complete unscrambled datagram, and the opened one can be
  // compared with it byte for byte.
  SealDatagram(scrambler, clear.data(), clear.size(), wire.data());
  EXPECT_EQ(ReadLe32(clear.data() + kChecksumOffset), 0xD72315F1u);
  // Length 1B 00 and the checksum appear unchanged. The serial's low byte 01 XOR tail mask DE
  // gives DF, and the next four bytes of the mask do the same for ackBase: 01 XOR 84 gives 85. The
  // acknowledgement bits are zero, so the rest of the tail shows the mask itself.
  EXPECT_EQ(wire, Hex("1b00 3126 f11523d7 df0a5fef 85028e25 8c35a27b 7eaa0a69 e0179e"));

  ASSERT_EQ(OpenDatagram(scrambler, wire.data(), wire.size()), OpenResult::kOpened);
  EXPECT_EQ(wire, clear);
}

TEST(DatagramScramblerTest, BodiesOfAnyLengthTakeTheTableFromTheSerialsOffset) {
  const DatagramScrambler scrambler;
  for (const uint32_t serial : {0u, 1u, 77u, 0xFFFFFFFFu}) {
    // The sizes sit around the edges: 24 is a bare header with nothing to scramble, 2072 is a body
    // of exactly one table length (24 + 2048), and 2073 goes one byte beyond it.
    for (const size_t size : {24u, 25u, 31u, 32u, 33u, 1372u, 2047u, 2072u, 2073u, 5000u}) {
      std::vector<uint8_t> bytes(size, 0);
      scrambler.ScrambleBody(serial, bytes.data(), size);
      const uint32_t h = DatagramScrambler::BodyOffset(serial);
      // The index counts from the start of the datagram, not of the body, so the first body byte
      // uses entry h + 24. For serial 1, h is 20251, which is 1819 within the table; byte 229 of
      // the datagram is then the first to start again at entry 0.
      for (size_t i = 0; i < size; ++i) {
        const uint8_t expected =
            i < kDatagramHeaderSize ? 0 : scrambler.BodyTable()[(h + i) & 2047];
        ASSERT_EQ(bytes[i], expected) << "serial " << serial << " size " << size << " byte " << i;
      }
    }
  }
}

TEST(DatagramScramblerTest, FlippingAnyScrambledByteFailsTheChecksum) {
  const DatagramScrambler scrambler;
  DatagramHeader header;
  header.flags = net_flags::kGuaranteed | net_flags::kOrdered;
  header.serial = 77;
  header.ackBase = 70;
  header.ackBits = 0x5;
  header.extra = 76;
  auto clear = MakeDatagram(header, "some body bytes");
  std::vector<uint8_t> wire(clear.size());
  SealDatagram(scrambler, clear.data(), clear.size(), wire.data());
  // Length and checksum travel in clear.
  EXPECT_EQ(ReadLe16(wire.data()), clear.size());
  EXPECT_EQ(ReadLe32(wire.data() + kChecksumOffset), ReadLe32(clear.data() + kChecksumOffset));
  for (size_t i = 0; i < wire.size(); ++i) {
    // Bytes 0-1 and 4-7 are the length and the checksum, which are not scrambled. A damaged length
    // would also be refused earlier, as kNotTransport, because it no longer matches the size
    // received.
    if (i < 2 || (i >= 4 && i < 8)) continue;
    // Visits the eight bits in turn. Shifting 128 once more gives 256, which the cast cuts to 0,
    // and that ends the loop.
    for (uint8_t bit = 1; bit != 0; bit = static_cast<uint8_t>(bit << 1)) {
      // Opening works inside the buffer it is given, so each flip needs a fresh copy of the wire
      // bytes.
      auto damaged = wire;
      damaged[i] ^= bit;
      EXPECT_EQ(OpenDatagram(scrambler, damaged.data(), damaged.size()), OpenResult::kBadChecksum)
          << "byte " << i << " bit " << int{bit};
    }
  }
}

// The length travels in clear, so the other peer still takes the bytes for a transport datagram.
// The wrong masks then yield wrong contents, and it is the checksum that turns the datagram away.
TEST(DatagramScramblerTest, PeersWithAnotherParameterCannotOpen) {
  const DatagramScrambler ours;
  const DatagramScrambler theirs(0x12345678);
  DatagramHeader header;
  header.serial = 3;
  auto clear = MakeDatagram(header, "xyz");
  std::vector<uint8_t> wire(clear.size());
  SealDatagram(ours, clear.data(), clear.size(), wire.data());
  EXPECT_EQ(OpenDatagram(theirs, wire.data(), wire.size()), OpenResult::kBadChecksum);
}

TEST(DatagramHeaderTest, RoundTripsInBothAcknowledgementForms) {
  // The first row is the wide form, with 64 acknowledgement bits and no extra value. The others
  // carry an extra value and so keep their acknowledgement bits within 32, because the upper word
  // and the extra field share the same four bytes.
  const struct {
    uint16_t flags;
    uint64_t ackBits;
    uint32_t extra;
  } cases[] = {
      {net_flags::kGuaranteed, 0xF00DFACE12345678ull, 0},
      {net_flags::kOrdered | net_flags::kGuaranteed, 0x89ABCDEFull, 41},
      {net_flags::kTimingReply | net_flags::kControl, 0x1ull, 2500},
      {net_flags::kBandwidthReport, 0xFFFFFFFFull, 64000},
  };
  for (const auto& c : cases) {
    DatagramHeader header;
    header.length = 40;
    header.flags = c.flags;
    header.checksum = 0xCAFEBABE;
    header.serial = 0xFFFFFFFF;
    header.ackBase = 1234;
    header.ackBits = c.ackBits;
    header.extra = c.extra;
    uint8_t bytes[kDatagramHeaderSize];
    header.Encode(bytes);
    const auto decoded = DatagramHeader::Decode(bytes);
    EXPECT_EQ(decoded.length, 40);
    EXPECT_EQ(decoded.flags, c.flags);
    EXPECT_EQ(decoded.checksum, 0xCAFEBABEu);
    EXPECT_EQ(decoded.serial, 0xFFFFFFFFu);
    EXPECT_EQ(decoded.ackBase, 1234u);
    EXPECT_EQ(decoded.ackBits, c.ackBits);
    EXPECT_EQ(decoded.extra, c.extra);
    EXPECT_EQ(decoded.AckWidth(), header.HasExtraField() ? 32 : 64);
  }
  // The wide form's upper word sits where the extra field would be.
  DatagramHeader wide;
  wide.ackBits = 0x1122334400000000ull;
  uint8_t bytes[kDatagramHeaderSize];
  wide.Encode(bytes);
  EXPECT_EQ(ReadLe32(bytes + kExtraOffset), 0x11223344u);
}

// Two conditions are tested separately. A length of 100 with 99 bytes received fails the match; a
// length of 20 with 20 bytes received matches but cannot hold the 24-byte header. A bare header of
// 24 bytes is enough.
TEST(DatagramHeaderTest, ValidityNeedsMatchingLengthAndAWholeHeader) {
  std::vector<uint8_t> bytes(100, 0);
  WriteLe16(bytes.data(), 24);
  EXPECT_TRUE(IsTransportDatagram(bytes.data(), 24));
  WriteLe16(bytes.data(), 100);
  EXPECT_FALSE(IsTransportDatagram(bytes.data(), 99));
  EXPECT_TRUE(IsTransportDatagram(bytes.data(), 100));
  WriteLe16(bytes.data(), 20);
  EXPECT_FALSE(IsTransportDatagram(bytes.data(), 20));
  const DatagramScrambler scrambler;
  WriteLe16(bytes.data(), 100);
  // A refused datagram must come back untouched, so the length check has to come before any
  // descrambling in place.
  const auto before = bytes;
  EXPECT_EQ(OpenDatagram(scrambler, bytes.data(), 99), OpenResult::kNotTransport);
  EXPECT_EQ(bytes, before);
}

// The first argument limits how many low bits survive: 5 leaves five (0x1F) and 0 leaves none. The
// values 63, 64 and 100 surround the point where the limit reaches the width, since shifting a
// 64-bit value by 64 is undefined in C++ and a full mask needs its own handling.
TEST(DatagramHeaderTest, AckBitsNeverStandForSerialZeroOrBelow) {
  EXPECT_EQ(ClampAckBits(5, ~uint64_t{0}, 64), 0x1Full);
  EXPECT_EQ(ClampAckBits(0, ~uint64_t{0}, 64), 0x0ull);
  EXPECT_EQ(ClampAckBits(63, ~uint64_t{0}, 64), ~uint64_t{0} >> 1);
  EXPECT_EQ(ClampAckBits(64, ~uint64_t{0}, 64), ~uint64_t{0});
  EXPECT_EQ(ClampAckBits(100, ~uint64_t{0}, 32), 0xFFFFFFFFull);
  EXPECT_EQ(ClampAckBits(5, ~uint64_t{0}, 32), 0x1Full);
}

TEST(ExtendedAckTest, ParsesWordsInsideTheBodyAndBelowTheHighSerial) {
  ExtendedAck ack;
  ack.bandwidthReport = 9000;
  ack.low = 100;
  ack.high = 100 + 64 + 30;  // the third word would end at 195 > 194
  // Each word covers 32 serials counted up from low: 100-131, 132-163 and 164-195. With high at
  // 194 the third does not fit and is left out whole. Bit 0 of the first word is serial 100, and
  // bit 31 of the second is 132 + 31 = 163.
  ack.words = {0x1, 0x80000000u, 0xFFFFFFFFu};
  auto body = EncodeExtendedAck(ack);
  const auto parsed = ParseExtendedAck(body.data(), body.size());
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->bandwidthReport, 9000u);
  EXPECT_EQ(parsed->words, (std::vector<uint32_t>{0x1, 0x80000000u}));
  std::vector<uint32_t> serials;
  parsed->ForEachAcknowledged([&](uint32_t serial) { serials.push_back(serial); });
  EXPECT_EQ(serials, (std::vector<uint32_t>{100, 163}));

  // A truncated trailing word is not read.
  EXPECT_EQ(ParseExtendedAck(body.data(), body.size() - 2)->words.size(), 2u);
  // Too short, or another magic: no extended acknowledgement.
  EXPECT_FALSE(ParseExtendedAck(body.data(), 19).has_value());
  body[0] ^= 1;
  EXPECT_FALSE(ParseExtendedAck(body.data(), body.size()).has_value());
  // A low serial near the top does not wrap round past the high one.
  ExtendedAck top;
  // A word starting here would end at 0xFFFFFFF0 + 31, which wraps to 0x0F in 32 bits and would
  // wrongly look lower than high.
  top.low = 0xFFFFFFF0u;
  top.high = 0xFFFFFFFFu;
  top.words = {0xFFFFFFFFu};
  const auto topBody = EncodeExtendedAck(top);
  EXPECT_TRUE(ParseExtendedAck(topBody.data(), topBody.size())->words.empty());
}

}  // namespace
