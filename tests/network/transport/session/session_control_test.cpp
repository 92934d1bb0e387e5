// The control records on the wire: layouts, sizes, the decoders' limits on
// what they accept, and the login's password proof.

#include "network/transport/session/session_control.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "network/transport/datagram.h"

namespace {

// Pins the byte layout of the session control records by encoding them, reading fields back at
// fixed offsets and decoding the same bytes again. Several tests damage or shorten an encoded body
// first, which shows where a decoder refuses the input and where it trims it instead. The expected
// sizes and offsets are written as literal numbers, so a changed field width fails here even if
// encoder and decoder still agree with each other. The digests of the password proof are compared
// as hex text, two digits per byte, made by this helper.
std::string Hex(const uint8_t* bytes, size_t size) {
  std::string text;
  char pair[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
    text += pair;
  }
  return text;
}

// A kick has a fixed size here because its text is empty: magic, reason and text length take four
// bytes each, which makes 12. In the same way the session query is 8 bytes because a padded size
// of 0 adds nothing.
TEST(SessionControlTest, FixedSizeMessagesHaveTheirSizeAndMagicFirst) {
  struct Case {
    std::vector<uint8_t> body;
    size_t size;
    uint32_t magic;
  };
  const Case cases[] = {
      {EncodeHello({kVornSessionMagic, 62}), 12, 0xBBBA1564},
      {EncodeHelloReply(5), 8, 0xA5A48965},
      {EncodeLogin({}), 198, 0xCCCA5E62},
      {EncodeLoginReply({0, 20}), 12, 0xAAA51A7E},
      {EncodeReInit(20), 8, 0x111044EC},
      {EncodeQueueAlive({20, 1}), 9, 0x6668241C},
      {EncodeQueueUpdate(3), 8, 0x0CCC1542},
      {EncodeKick({1, ""}), 12, 0x777814A1},
      {EncodeDestroyPlayer(), 4, 0xDDD15072},
      {EncodeSessionQuery(kVornSessionMagic, 0), 8, 0xEEE191AE},
      {EncodeSessionDescription({}), 476, 0xFFF1E8AC},
  };
  for (const Case& c : cases) {
    // The size is asserted before the magic is read, so a body shorter than four bytes ends the
    // test instead of being read past its end.
    ASSERT_EQ(c.body.size(), c.size);
    EXPECT_EQ(ReadLe32(c.body.data()), c.magic) << std::hex << c.magic;
  }
}

// The layout runs without gaps at its end: name at 8 (40 bytes), proof at 48 (40), mod text at 88
// (80), versions at 168 and 172, host flag at 188 (2), player id base at 190 (4) and login key at
// 194 (4), which gives the 198 bytes of the whole record.
TEST(SessionControlTest, LoginFieldsSitAtTheirOffsets) {
  LoginRecord login;
  login.sessionMagic = kVornSessionMagic;
  login.playerName = std::string(50, 'n');
  login.passwordProof.fill(0xAB);
  login.modText = "@mod";
  login.clientVersion = 62;
  login.lowestServerVersion = 61;
  login.otherValue1 = 7;
  login.otherValue2 = 8;
  login.hostFlag = 1;
  login.playerIdBase = 123456;
  login.loginKey = 0xCAFEBABE;
  const std::vector<uint8_t> body = EncodeLogin(login);
  // Little-endian, this value is the bytes 56 6F 72 6E, the ASCII text "Vorn".
  EXPECT_EQ(ReadLe32(body.data() + 4), 0x6E726F56u);
  // The name is cut to 39 characters and keeps its terminator.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.data() + 8)), std::string(39, 'n'));
  // Offsets 48 and 87 are the first and the last byte of the 40-byte proof, so both ends of the
  // field are checked.
  EXPECT_EQ(body[48], 0xAB);
  EXPECT_EQ(body[87], 0xAB);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.data() + 88)), "@mod");
  EXPECT_EQ(ReadLe32(body.data() + 168), 62u);
  EXPECT_EQ(ReadLe32(body.data() + 172), 61u);
  EXPECT_EQ(ReadLe32(body.data() + 184), 142963u);
  EXPECT_EQ(ReadLe16(body.data() + 188), 1);
  // The two-byte host flag leaves this field at 190, which is no multiple of four: the record is
  // packed, and its fields have to be read bytewise.
  EXPECT_EQ(ReadLe32(body.data() + 190), 123456u);
  EXPECT_EQ(ReadLe32(body.data() + 194), 0xCAFEBABEu);

  const std::optional<LoginRecord> back = DecodeLogin(body.data(), body.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->playerName, std::string(39, 'n'));
  EXPECT_EQ(back->modText, "@mod");
  EXPECT_EQ(back->loginKey, 0xCAFEBABEu);
  EXPECT_EQ(back->playerIdBase, 123456);
  // A 194-byte login (no key) is no login.
  EXPECT_FALSE(DecodeLogin(body.data(), 194));
}

// With no zero byte from offset 8 to 87, a plain C string read of the name would run on into the y
// bytes. The decoder has to stop at the field's end and gives 39 characters, the same limit as in
// encoding.
TEST(SessionControlTest, LoginNameWithoutTerminatorStaysInsideItsField) {
  std::vector<uint8_t> body = EncodeLogin({});
  for (size_t i = 8; i < 48; ++i) body[i] = 'x';
  // The password field right behind it is full as well.
  for (size_t i = 48; i < 88; ++i) body[i] = 'y';
  const std::optional<LoginRecord> login = DecodeLogin(body.data(), body.size());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->playerName, std::string(39, 'x'));
}

TEST(SessionControlTest, KickTextIsReadOnlyAsFarAsItsLengthAndTheBodyAllow) {
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
    int32_t reason;
    std::string text;
  };
  // The body is 12 bytes of header and 3 of text. The length at offset 8 is overwritten
  // afterwards, because the encoder itself writes one that matches the text.
  std::vector<uint8_t> longer = EncodeKick({5, "bye"});
  WriteLe32(longer.data() + 8, 1000);  // claims more than the body holds
  std::vector<uint8_t> negative = EncodeKick({6, "bye"});
  WriteLe32(negative.data() + 8, static_cast<uint32_t>(-4));
  std::vector<uint8_t> shortText = EncodeKick({7, "bye"});
  WriteLe32(shortText.data() + 8, 2);
  const std::vector<uint8_t> huge = EncodeKick({8, std::string(900, 'k')});
  const Case cases[] = {
      {"magic only", {0xA1, 0x14, 0x78, 0x77}, kick_reason::kNoReason, ""},
      {"reason only", {0xA1, 0x14, 0x78, 0x77, 3, 0, 0, 0}, 3, ""},
      {"whole", EncodeKick({4, "go away"}), 4, "go away"},
      {"length beyond body", longer, 5, "bye"},
      {"negative length", negative, 6, ""},
      {"length below text", shortText, 7, "by"},
      {"longest text", huge, 8, std::string(511, 'k')},
  };
  for (const Case& c : cases) {
    const std::optional<KickRecord> kick = DecodeKick(c.body.data(), c.body.size());
    // A false length is no ground for refusal: the kick still decodes, with its text trimmed to
    // what the length and the body both allow. A body that ends after the magic decodes too, with
    // kNoReason in place of the reason.
    ASSERT_TRUE(kick) << c.what;
    EXPECT_EQ(kick->reason, c.reason) << c.what;
    EXPECT_EQ(kick->text, c.text) << c.what;
  }
  // The encoder cuts the text of 900 characters to 511 itself, so the body ends there and the
  // decoder meets no longer text in this case.
  EXPECT_EQ(huge.size(), 12u + 511u);
}

TEST(SessionControlTest, DescriptionKeepsEveryFieldAndTheShortFormLacksTheModText) {
  SessionDescription d;
  d.name = "Vorn sample server";
  d.version = 62;
  d.lowestClientVersion = 62;
  d.requiredBuild = 1;
  d.allowedBuild = 2;
  // Ten characters go into a field that keeps seven and a terminator, so "abcdefg" comes back.
  d.textA = "abcdefghij";
  d.countCharacter = 33;
  d.textB = "b";
  d.textC = "c";
  d.valueD = 4;
  d.maxPlayers = 9;
  d.sessionFlags = 3;
  d.port = 2302;
  d.currentPlayers = 1;
  d.echoedSerial = 77;
  d.modText = "@a;@b";
  d.modTextMustMatch = 1;
  d.valueF = 0x10000;
  d.valueG = 6;
  d.valueH = 7;
  d.economyMode = 1;
  d.shardText = "shard";
  d.serverFlag = 5;
  d.thirdPersonDisabled = 1;
  d.timeAcceleration = 0x40000000;
  d.timeOfDay = 13.75f;
  const std::vector<uint8_t> body = EncodeSessionDescription(d);
  EXPECT_EQ(ReadLe16(body.data() + 350), 2302);
  EXPECT_EQ(ReadLe32(body.data() + 344), 9u);
  EXPECT_EQ(body[466], 5);

  const std::optional<SessionDescription> full = DecodeSessionDescription(body.data(), body.size());
  ASSERT_TRUE(full);
  EXPECT_EQ(full->name, d.name);
  EXPECT_EQ(full->textA, "abcdefg");
  EXPECT_EQ(full->modText, "@a;@b");
  EXPECT_EQ(full->modTextMustMatch, 1);
  EXPECT_EQ(full->shardText, "shard");
  EXPECT_EQ(full->echoedSerial, 77);
  EXPECT_EQ(full->timeOfDay, 13.75f);

  // The first 454 bytes form an accepted shorter record. It still holds valueH, while the mod text
  // and its match flag come back as empty and 0 instead of being read from beyond the given size.
  const std::optional<SessionDescription> shortForm = DecodeSessionDescription(body.data(), 454);
  ASSERT_TRUE(shortForm);
  EXPECT_EQ(shortForm->name, d.name);
  EXPECT_EQ(shortForm->valueH, 7);
  EXPECT_EQ(shortForm->modText, "");
  EXPECT_EQ(shortForm->modTextMustMatch, 0);
  // 460 lies between the two accepted sizes, 454 and 476. A record cut at some other place is
  // refused, not read in part.
  EXPECT_FALSE(DecodeSessionDescription(body.data(), 460));
}

TEST(SessionControlTest, QueryIsPaddedWithZerosAndStillReadsBack) {
  // 476 is also the size of a full session description, so a query padded this far is as large as
  // the description. The magic takes the first 8 bytes with its leading record magic; the rest is
  // padding.
  const std::vector<uint8_t> padded = EncodeSessionQuery(kVornSessionMagic, 476);
  ASSERT_EQ(padded.size(), 476u);
  EXPECT_EQ(DecodeSessionQuery(padded.data(), padded.size()), kVornSessionMagic);
  for (size_t i = 8; i < padded.size(); ++i) ASSERT_EQ(padded[i], 0);
}

TEST(SessionControlTest, DecodersRefuseWrongSizesAndWrongMagics) {
  const std::vector<uint8_t> hello = EncodeHello({1, 2});
  EXPECT_FALSE(DecodeHello(hello.data(), 11));
  // Eight bytes is the right size for a hello reply, so here the magic of the hello is what causes
  // the refusal.
  EXPECT_FALSE(DecodeHelloReply(hello.data(), 8));
  const std::vector<uint8_t> reply = EncodeLoginReply({0, 20});
  // The vector holds 12 bytes although 13 are claimed, so the decoder must compare the size before
  // it reads anything.
  EXPECT_FALSE(DecodeLoginReply(reply.data(), 13));
  EXPECT_FALSE(ControlMagic(reply.data(), 3));
  EXPECT_FALSE(DecodeKick(reply.data(), reply.size()));
}

// SHA-1 yields 20 bytes and the proof field holds 40, so the second half has to be zeroed. The
// login key is part of the authenticated message, and the same password gives another proof when
// that key changes by one.
TEST(SessionControlTest, PasswordProofIsHmacSha1OfKeyAndMagicThenZeros) {
  PasswordProof proof;
  ASSERT_TRUE(LoginPasswordProof("secret", 0x12345678, kVornSessionMagic, proof));
  EXPECT_EQ(Hex(proof.data(), 20), "3517affc8d18eda662ee8923c3a465ad7ca1701a");
  for (size_t i = 20; i < proof.size(); ++i) EXPECT_EQ(proof[i], 0);

  // Only the first 39 bytes of the password key the proof.
  ASSERT_TRUE(LoginPasswordProof(std::string(60, 'a'), 7, kVornSessionMagic, proof));
  EXPECT_EQ(Hex(proof.data(), 20), "8c12c8591932b53557904b93166dea59664764c8");

  PasswordProof other;
  ASSERT_TRUE(LoginPasswordProof("secret", 0x12345679, kVornSessionMagic, other));
  EXPECT_FALSE(ProofsEqual(proof, other));
  EXPECT_TRUE(ProofsEqual(proof, proof));
}

// The newline, the escape byte and 0x7F each become a question mark, so the length stays 11. The
// percent sign passes unchanged, which means the result may be an argument of a printf-style call
// but not its format.
TEST(SessionControlTest, PrintableTextReplacesControlCharacters) {
  EXPECT_EQ(PrintableText(std::string("a\nb\x1b[31m\x7f%s", 11)), "a?b?[31m?%s");
}

}  // namespace
