/*
 * Checks the channel's cryptographic functions against published vectors, then checks the inputs
 * they have to refuse. Hex and HexArray turn the vectors' text into bytes, and AsVector brings
 * fixed-size results into the same type so that they can be compared. The key agreement is run
 * from both sides, and the key derivation as its two steps, where the extracted key feeds the
 * expansion. Sealing and opening change the text in place and keep the tag apart, so the tests
 * copy a sealed text before they open it.
 */
#include "network/messages/channel_crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes two digits per byte and drops an odd last digit: "0b1" gives the single byte 0x0b.
// Comparing i + 1 with the size, rather than i with size - 1, keeps an empty text from wrapping
// around.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

// A wrong length is reported but does not stop the test, since a fatal assertion cannot be used in
// a function that returns a value. The copy is therefore limited to the shorter length, and bytes
// not filled stay zero.
template <size_t N>
std::array<uint8_t, N> HexArray(const std::string& text) {
  const std::vector<uint8_t> bytes = Hex(text);
  std::array<uint8_t, N> out{};
  EXPECT_EQ(bytes.size(), N);
  std::copy_n(bytes.begin(), std::min(N, bytes.size()), out.begin());
  return out;
}

template <class Bytes>
std::vector<uint8_t> AsVector(const Bytes& bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// RFC 7748 section 6.1.
TEST(ChannelCrypto, X25519GivesTheRfc7748KeyAgreementVector) {
  const auto alicePrivate =
      HexArray<32>("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
  const auto bobPrivate =
      HexArray<32>("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
  X25519Key alicePublic{};
  X25519Key bobPublic{};
  ASSERT_TRUE(X25519PublicKey(alicePrivate, alicePublic));
  ASSERT_TRUE(X25519PublicKey(bobPrivate, bobPublic));
  EXPECT_EQ(AsVector(alicePublic),
            Hex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a"));
  EXPECT_EQ(AsVector(bobPublic),
            Hex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f"));
  X25519Key aliceShared{};
  X25519Key bobShared{};
  // Each side joins its own private key with the other's public key. Checking both results against
  // the vector, not just against each other, also catches an error that both sides share.
  ASSERT_TRUE(X25519SharedSecret(alicePrivate, bobPublic, aliceShared));
  ASSERT_TRUE(X25519SharedSecret(bobPrivate, alicePublic, bobShared));
  const auto expected = Hex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
  EXPECT_EQ(AsVector(aliceShared), expected);
  EXPECT_EQ(AsVector(bobShared), expected);
}

TEST(ChannelCrypto, LowOrderPointsGiveNoSharedSecret) {
  // A random scalar is enough because the expected refusal does not depend on its value.
  const X25519Key scalar = GenerateX25519Scalar();
  X25519Key secret{};
  // u = 0 and u = 1 are of small order: every scalar maps them to zero.
  X25519Key zero{};
  X25519Key one{};
  // Coordinates are stored lowest byte first, so this sets u = 1.
  one[0] = 1;
  EXPECT_FALSE(X25519SharedSecret(scalar, zero, secret));
  EXPECT_FALSE(X25519SharedSecret(scalar, one, secret));
}

TEST(ChannelCrypto, GeneratedScalarsAreClampedAndDiffer) {
  const X25519Key a = GenerateX25519Scalar();
  const X25519Key b = GenerateX25519Scalar();
  EXPECT_NE(a, b);
  // Clamping clears the three lowest bits of the first byte, and in the last byte clears the top
  // bit and sets the one below. A last byte of 0x7F passes, as 0x7F & 0xC0 is 0x40; 0xFF would
  // give 0xC0.
  EXPECT_EQ(a[0] & 7, 0);
  EXPECT_EQ(a[31] & 0xC0, 0x40);
}

// RFC 5869 appendix A.1.
TEST(ChannelCrypto, HkdfGivesTheRfc5869FirstCase) {
  const std::vector<uint8_t> ikm(22, 0x0b);
  const auto salt = Hex("000102030405060708090a0b0c");
  const auto info = Hex("f0f1f2f3f4f5f6f7f8f9");
  std::array<uint8_t, kSha256Size> prk{};
  ASSERT_TRUE(HkdfSha256Extract(salt, ikm, prk));
  EXPECT_EQ(AsVector(prk), Hex("077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5"));
  // The size of the output sets how much is derived. 42 bytes take one full 32-byte block and 10
  // bytes of a second, so both the chaining of blocks and the cut at the end are covered.
  std::vector<uint8_t> okm(42);
  ASSERT_TRUE(HkdfSha256Expand(prk, info, okm));
  EXPECT_EQ(okm, Hex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b"
                     "887185865"));
}

TEST(ChannelCrypto, HkdfRefusesMoreThan255Blocks) {
  std::array<uint8_t, kSha256Size> prk{};
  // 255 * 32 + 1 = 8161 bytes, one more than the block counter's single byte allows.
  std::vector<uint8_t> output(255 * kSha256Size + 1);
  EXPECT_FALSE(HkdfSha256Expand(prk, {}, output));
}

// RFC 8439 section 2.8.2.
TEST(ChannelCrypto, AeadGivesTheRfc8439Vector) {
  const auto key = HexArray<32>("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
  const auto nonce = HexArray<12>("070000004041424344454647");
  const auto additional = Hex("50515253c0c1c2c3c4c5c6c7");
  const std::string plain =
      "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
      "future, sunscreen would be it.";
  std::vector<uint8_t> text(plain.begin(), plain.end());
  AeadTag tag{};
  ASSERT_TRUE(AeadSeal(key, nonce, additional, text, tag));
  EXPECT_EQ(text, Hex("d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d63dbea45e8c"
                      "a9671282fafb69da92728b1a71de0a9e060b2905d6a5b67ecd3b3692ddbd7f2d778b8c9803"
                      "aee328091b58fab324e4fad675945585808b4831d7bc3ff4def08e4b7a9de576d26586cec6"
                      "4b6116"));
  EXPECT_EQ(AsVector(tag), Hex("1ae10b594f09e26a7e902ecbd0600691"));

  // AeadOpen overwrites its input, so it gets a copy.
  std::vector<uint8_t> opened = text;
  ASSERT_TRUE(AeadOpen(key, nonce, additional, opened, tag));
  EXPECT_EQ(std::string(opened.begin(), opened.end()), plain);
}

// Every attempt changes one input and starts again from the sealed bytes, so that a refusal cannot
// come from what an earlier attempt left in text.
TEST(ChannelCrypto, AeadOpenRefusesAnyChange) {
  const AeadKey key{};
  const AeadNonce nonce{};
  const std::vector<uint8_t> additional = {1, 2, 3};
  std::vector<uint8_t> sealed = {10, 20, 30, 40};
  AeadTag tag{};
  ASSERT_TRUE(AeadSeal(key, nonce, additional, sealed, tag));

  std::vector<uint8_t> text = sealed;
  text[2] ^= 1;
  EXPECT_FALSE(AeadOpen(key, nonce, additional, text, tag));
  text = sealed;
  // The additional data is not encrypted, but the tag covers it: changing its last byte from 3 to
  // 4 is refused although text and tag are intact.
  EXPECT_FALSE(AeadOpen(key, nonce, std::vector<uint8_t>{1, 2, 4}, text, tag));
  text = sealed;
  AeadTag badTag = tag;
  badTag[15] ^= 0x80;
  EXPECT_FALSE(AeadOpen(key, nonce, additional, text, badTag));
  text = sealed;
  AeadNonce otherNonce{};
  otherNonce[11] = 1;
  EXPECT_FALSE(AeadOpen(key, otherNonce, additional, text, tag));

  // An empty text still carries a tag over the additional data.
  std::vector<uint8_t> empty;
  AeadTag emptyTag{};
  ASSERT_TRUE(AeadSeal(key, nonce, additional, empty, emptyTag));
  EXPECT_TRUE(AeadOpen(key, nonce, additional, empty, emptyTag));
}

}  // namespace
