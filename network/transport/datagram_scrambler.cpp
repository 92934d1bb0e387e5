#include "network/transport/datagram_scrambler.h"

#include <algorithm>
#include <cstring>

#include "banks/hash_calculator.h"
#include "network/transport/datagram.h"
#include "network/transport/datagram_crc32.h"
#include "network/transport/stream_cipher.h"

namespace {

constexpr size_t kDiscardedKeystream = 512;
constexpr uint32_t kSecondKeySalt = 0xA5A5A5A5;
constexpr uint32_t kZeroSeedReplacement = 0x6C078965;
constexpr uint16_t kLfsrTaps = 0xB400;
constexpr uint16_t kZeroLfsrSeed = 0xACE1;
constexpr uint32_t kSerialHashMultiplier = 0x9E3779B1;

// A 20-byte key: SHA-1 of eight xorshift32 words (little-endian) seeded from
// `seed`, followed by the parameter's four bytes.
std::array<uint8_t, kSha1DigestSize> DeriveKey(uint32_t seed, uint32_t parameter) {
  uint8_t material[36];
  uint32_t x = seed != 0 ? seed : kZeroSeedReplacement;
  for (int n = 0; n < 8; ++n) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    WriteLe32(material + 4 * n, x);
  }
  WriteLe32(material + 32, parameter);
  std::array<uint8_t, kSha1DigestSize> key{};
  Sha1Hash sha1;
  sha1.Update(material, sizeof material);
  sha1.Final(key.data());
  return key;
}

template <size_t N>
std::array<uint8_t, N> KeystreamMask(const std::array<uint8_t, kSha1DigestSize>& key) {
  Rc4Keystream stream(nullptr, 0);
  StreamCipherSetup(key.data(), key.size(), stream, kDiscardedKeystream);
  std::array<uint8_t, N> mask{};
  for (auto& byte : mask) byte = stream.Next();
  return mask;
}

}  // namespace

uint32_t DefaultScramblerParameter() {
  static const uint32_t parameter = [] {
    uint8_t text[20] = {'V', 'R', 'N', '1'};
    for (uint8_t n = 0; n < 16; ++n) text[4 + n] = n;
    return DatagramCrc32(text, sizeof text);
  }();
  return parameter;
}

DatagramScrambler::DatagramScrambler(uint32_t parameter) {
  flagsMask_ = KeystreamMask<2>(DeriveKey(parameter, parameter));
  tailMask_ = KeystreamMask<16>(DeriveKey(parameter ^ kSecondKeySalt, parameter));

  uint16_t state = static_cast<uint16_t>((parameter ^ parameter >> 16) & 0xFFFF);
  if (state == 0) state = kZeroLfsrSeed;
  for (size_t n = 0; n < kBodyTableSize; ++n) {
    for (int step = 0; step < 8; ++step) {
      const bool lsb = (state & 1) != 0;
      state >>= 1;
      if (lsb) state ^= kLfsrTaps;
    }
    bodyTable_[n] = bodyTable_[n + kBodyTableSize] = static_cast<uint8_t>(state);
  }
}

void DatagramScrambler::ScrambleHeader(uint8_t* datagram) const {
  datagram[kFlagsOffset] ^= flagsMask_[0];
  datagram[kFlagsOffset + 1] ^= flagsMask_[1];
  for (size_t n = 0; n < tailMask_.size(); ++n) datagram[kSerialOffset + n] ^= tailMask_[n];
}

uint32_t DatagramScrambler::BodyOffset(uint32_t serial) {
  return (serial * kSerialHashMultiplier) >> 17;
}

void DatagramScrambler::ScrambleBody(uint32_t clearSerial, uint8_t* datagram, size_t size) const {
  // Byte i takes table[(h + i) mod 2048]; the doubled table lets each run of
  // up to 2,048 bytes read it straight, 8 bytes at a time.
  const uint32_t h = BodyOffset(clearSerial);
  for (size_t start = kDatagramHeaderSize; start < size; start += kBodyTableSize) {
    const size_t count = std::min(size - start, kBodyTableSize);
    const uint8_t* mask = bodyTable_.data() + ((h + start) & (kBodyTableSize - 1));
    uint8_t* bytes = datagram + start;
    size_t n = 0;
    for (; n + 8 <= count; n += 8) {
      uint64_t word, key;
      std::memcpy(&word, bytes + n, 8);
      std::memcpy(&key, mask + n, 8);
      word ^= key;
      std::memcpy(bytes + n, &word, 8);
    }
    for (; n < count; ++n) bytes[n] ^= mask[n];
  }
}
