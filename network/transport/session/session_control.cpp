/*
 * Turns the session's control records into byte bodies and back. An encoder fills a zeroed buffer,
 * magic first, and hands it over; a decoder checks pointer, size and magic before it reads a
 * field, and answers nullopt when they do not fit. Offsets are written out by hand on both sides,
 * so a change of layout has to be made in the encoder and the decoder together. The password proof
 * carried by the login is computed and compared here too, from the password, the login key and the
 * session magic.
 */
#include "network/transport/session/session_control.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "banks/gcrypt_library.h"
#include "network/transport/datagram.h"

namespace {

// The login's fields follow each other without gaps: name 8 + 40 = 48, password 48 + 40 = 88, mod
// text 88 + 80 = 168, then four 32-bit values up to the build at 184. The 16-bit host flag at 188
// puts the last two values off a four-byte boundary, and 194 + 4 gives the body's 198 bytes.
constexpr size_t kLoginNameOffset = 8;
constexpr size_t kLoginPasswordOffset = 48;
constexpr size_t kLoginModOffset = 88;
constexpr size_t kLoginVersionOffset = 168;
constexpr size_t kLoginBuildOffset = 184;
constexpr size_t kLoginHostOffset = 188;
constexpr size_t kLoginIdBaseOffset = 190;
constexpr size_t kLoginKeyOffset = 194;
// The password's bytes that key the proof, as the field holds at most 39.
constexpr size_t kPasswordKeyBytes = 39;
// The digest fills the first half of the 40-byte password field; the other 20 bytes stay zero.
constexpr size_t kSha1Size = 20;

// Fixed fields of the session description: offset and size.
struct Field {
  size_t offset;
  size_t size;
};
// Sizes include the terminator, so the name holds 255 characters. A single byte at 284 sits
// between the first two short texts, which is why the second starts at 285; it ends at 285 + 39 =
// 324, where the third begins.
constexpr Field kName{4, 256};
constexpr Field kTextA{276, 8};
constexpr Field kTextB{285, 39};
constexpr Field kTextC{324, 16};
constexpr Field kMod{360, 80};
constexpr Field kShard{458, 8};

// Writes little-endian values and fixed texts into a body of known size.
class BodyWriter {
 public:
  // The zero fill supplies the text terminators, the padding and any byte no setter touches. The
  // setters do not check bounds, so every offset plus its width must lie within the size given
  // here.
  explicit BodyWriter(size_t size) : bytes_(size, 0) {}
  void U32(size_t offset, uint32_t value) { WriteLe32(bytes_.data() + offset, value); }
  // Negative values travel in two's complement: -1 is written as FF FF FF FF, and I32At turns it
  // back into -1.
  void I32(size_t offset, int32_t value) { U32(offset, static_cast<uint32_t>(value)); }
  void U16(size_t offset, uint16_t value) { WriteLe16(bytes_.data() + offset, value); }
  void Byte(size_t offset, uint8_t value) { bytes_[offset] = value; }
  // At most size - 1 characters and a terminator.
  void Text(Field field, const std::string& text) {
    // A 45-character player name in the 40-byte field at 8 is cut to 39 bytes, and byte 47 keeps
    // its zero as the terminator. The field size must be at least 1, or the subtraction wraps
    // round.
    const size_t length = std::min(text.size(), field.size - 1);
    std::memcpy(bytes_.data() + field.offset, text.data(), length);
  }
  void Bytes(size_t offset, const uint8_t* data, size_t size) {
    std::memcpy(bytes_.data() + offset, data, size);
  }
  // Moves the buffer out, so the writer must not be written to afterwards.
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

int32_t I32At(const uint8_t* body, size_t offset) {
  return static_cast<int32_t>(ReadLe32(body + offset));
}

// The order matters: the magic is read only once the size is known to match, so `expected` must be
// at least 4. A body longer than expected is refused just like a shorter one.
bool Is(const uint8_t* body, size_t size, size_t expected, uint32_t magic) {
  return body != nullptr && size == expected && ReadLe32(body) == magic;
}

std::vector<uint8_t> MagicOnly(uint32_t magic, size_t size) {
  BodyWriter writer(size);
  writer.U32(0, magic);
  return writer.Take();
}

// Closes the handle on each way out of the proof's calculation, the early returns included.
struct MacCloser {
  void operator()(gcry_mac_hd_t handle) const { gcry_mac_close(handle); }
};
using MacHandle = std::unique_ptr<std::remove_pointer_t<gcry_mac_hd_t>, MacCloser>;

}  // namespace

std::optional<uint32_t> ControlMagic(const uint8_t* body, size_t size) {
  if (body == nullptr || size < 4) return std::nullopt;
  return ReadLe32(body);
}

// Text without a NUL is taken up to fieldSize. The decoders pass one less than the field's size,
// so a 40-byte name field with no zero in it still gives 39 characters, the most an encoder
// writes.
std::string FieldText(const uint8_t* field, size_t fieldSize) {
  const char* text = reinterpret_cast<const char*>(field);
  return std::string(text, strnlen(text, fieldSize));
}

std::string PrintableText(const std::string& text) {
  std::string printable = text;
  for (char& c : printable) {
    // Where char is signed, bytes from 0x80 up would compare as negative and become '?'; as
    // unsigned values they pass through unchanged. A line feed, 0x0A, is replaced, so the text
    // stays on one log line.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return printable;
}

std::vector<uint8_t> EncodeHello(const HelloRecord& hello) {
  BodyWriter writer(session_size::kHello);
  writer.U32(0, session_magic::kHello);
  writer.I32(4, hello.sessionMagic);
  writer.I32(8, hello.clientVersion);
  return writer.Take();
}

std::optional<HelloRecord> DecodeHello(const uint8_t* body, size_t size) {
  if (!Is(body, size, session_size::kHello, session_magic::kHello)) return std::nullopt;
  // Filled by position: reordering HelloRecord's two members, both int32_t, would swap them here
  // without a compile error. The login reply is built the same way.
  return HelloRecord{I32At(body, 4), I32At(body, 8)};
}

std::vector<uint8_t> EncodeHelloReply(uint32_t loginKey) {
  BodyWriter writer(session_size::kHelloReply);
  writer.U32(0, session_magic::kHelloReply);
  writer.U32(4, loginKey);
  return writer.Take();
}

std::optional<uint32_t> DecodeHelloReply(const uint8_t* body, size_t size) {
  if (!Is(body, size, session_size::kHelloReply, session_magic::kHelloReply)) return std::nullopt;
  return ReadLe32(body + 4);
}

std::vector<uint8_t> EncodeLogin(const LoginRecord& login) {
  BodyWriter writer(session_size::kLogin);
  writer.U32(0, session_magic::kLogin);
  writer.I32(4, login.sessionMagic);
  writer.Text({kLoginNameOffset, session_size::kNameField}, login.playerName);
  // Copied whole as raw bytes, since a digest may contain zeros that would end a text.
  writer.Bytes(kLoginPasswordOffset, login.passwordProof.data(), login.passwordProof.size());
  writer.Text({kLoginModOffset, session_size::kModField}, login.modText);
  writer.I32(kLoginVersionOffset, login.clientVersion);
  writer.I32(kLoginVersionOffset + 4, login.lowestServerVersion);
  writer.I32(kLoginVersionOffset + 8, login.otherValue1);
  writer.I32(kLoginVersionOffset + 12, login.otherValue2);
  writer.I32(kLoginBuildOffset, login.buildNumber);
  writer.U16(kLoginHostOffset, login.hostFlag);
  writer.I32(kLoginIdBaseOffset, login.playerIdBase);
  writer.U32(kLoginKeyOffset, login.loginKey);
  return writer.Take();
}

std::optional<LoginRecord> DecodeLogin(const uint8_t* body, size_t size) {
  if (!Is(body, size, session_size::kLogin, session_magic::kLogin)) return std::nullopt;
  LoginRecord login;
  login.sessionMagic = I32At(body, 4);
  // The proof below is read at its full 40 bytes, but the texts stop one byte short of their
  // fields, whatever the last byte holds.
  login.playerName = FieldText(body + kLoginNameOffset, session_size::kNameField - 1);
  std::memcpy(login.passwordProof.data(), body + kLoginPasswordOffset, login.passwordProof.size());
  login.modText = FieldText(body + kLoginModOffset, session_size::kModField - 1);
  login.clientVersion = I32At(body, kLoginVersionOffset);
  login.lowestServerVersion = I32At(body, kLoginVersionOffset + 4);
  login.otherValue1 = I32At(body, kLoginVersionOffset + 8);
  login.otherValue2 = I32At(body, kLoginVersionOffset + 12);
  login.buildNumber = I32At(body, kLoginBuildOffset);
  login.hostFlag = ReadLe16(body + kLoginHostOffset);
  login.playerIdBase = I32At(body, kLoginIdBaseOffset);
  login.loginKey = ReadLe32(body + kLoginKeyOffset);
  return login;
}

std::vector<uint8_t> EncodeLoginReply(const LoginReplyRecord& reply) {
  BodyWriter writer(session_size::kLoginReply);
  writer.U32(0, session_magic::kLoginReply);
  writer.I32(4, reply.result);
  writer.I32(8, reply.playerId);
  return writer.Take();
}

std::optional<LoginReplyRecord> DecodeLoginReply(const uint8_t* body, size_t size) {
  if (!Is(body, size, session_size::kLoginReply, session_magic::kLoginReply)) return std::nullopt;
  return LoginReplyRecord{I32At(body, 4), I32At(body, 8)};
}

std::vector<uint8_t> EncodeReInit(int32_t playerId) {
  BodyWriter writer(session_size::kReInit);
  writer.U32(0, session_magic::kReInit);
  writer.I32(4, playerId);
  return writer.Take();
}

std::vector<uint8_t> EncodeQueueAlive(const QueueAliveRecord& alive) {
  BodyWriter writer(session_size::kQueueAlive);
  writer.U32(0, session_magic::kQueueAlive);
  writer.I32(4, alive.playerId);
  writer.Byte(8, alive.flag);
  return writer.Take();
}

std::optional<QueueAliveRecord> DecodeQueueAlive(const uint8_t* body, size_t size) {
  if (!Is(body, size, session_size::kQueueAlive, session_magic::kQueueAlive)) return std::nullopt;
  return QueueAliveRecord{I32At(body, 4), body[8]};
}

std::vector<uint8_t> EncodeQueueUpdate(int32_t position) {
  BodyWriter writer(session_size::kQueueUpdate);
  writer.U32(0, session_magic::kQueueUpdate);
  writer.I32(4, position);
  return writer.Take();
}

std::optional<int32_t> DecodeQueueUpdate(const uint8_t* body, size_t size) {
  if (!Is(body, size, session_size::kQueueUpdate, session_magic::kQueueUpdate)) return std::nullopt;
  return I32At(body, 4);
}

std::vector<uint8_t> EncodeKick(const KickRecord& kick) {
  // The body is only as long as the cut text needs, and no terminator is sent: 600 characters
  // become 511, the length field says 511 and the body is 12 + 511 = 523 bytes.
  const size_t length = std::min(kick.text.size(), session_size::kKickText);
  BodyWriter writer(session_size::kKickHeader + length);
  writer.U32(0, session_magic::kKick);
  writer.I32(4, kick.reason);
  writer.I32(8, static_cast<int32_t>(length));
  writer.Bytes(session_size::kKickHeader, reinterpret_cast<const uint8_t*>(kick.text.data()),
               length);
  return writer.Take();
}

std::optional<KickRecord> DecodeKick(const uint8_t* body, size_t size) {
  // ControlMagic gives nullopt for a null or too short body, and an empty optional differs from
  // any value, so this one test covers those cases and a wrong magic.
  if (ControlMagic(body, size) != session_magic::kKick) return std::nullopt;
  KickRecord kick;
  // From here on a short body is not refused: what was read so far is returned, with the record's
  // defaults for the rest.
  if (size < 8) return kick;
  kick.reason = I32At(body, 4);
  if (size < session_size::kKickHeader) return kick;
  const int32_t stated = I32At(body, 8);
  // Tested while still signed: a negative length cast to size_t would become huge.
  if (stated < 1) return kick;
  // The smallest limit wins: a 20-byte body that states 100 characters yields min(100, 511, 20 -
  // 12) = 8, so nothing past the body is read.
  const size_t length = std::min(
      {static_cast<size_t>(stated), session_size::kKickText, size - session_size::kKickHeader});
  kick.text.assign(reinterpret_cast<const char*>(body + session_size::kKickHeader), length);
  return kick;
}

std::vector<uint8_t> EncodeDestroyPlayer() {
  return MagicOnly(session_magic::kDestroyPlayer, session_size::kDestroyPlayer);
}

std::vector<uint8_t> EncodeSessionQuery(int32_t sessionMagic, size_t paddedSize) {
  // The query's own 8 bytes are the lower bound, so a paddedSize of 0 still leaves room for both
  // fields.
  BodyWriter writer(std::max(paddedSize, session_size::kSessionQuery));
  writer.U32(0, session_magic::kSessionQuery);
  writer.I32(4, sessionMagic);
  return writer.Take();
}

std::optional<int32_t> DecodeSessionQuery(const uint8_t* body, size_t size) {
  // A minimum and not an exact size, because a query may arrive padded. The padding's content is
  // not looked at.
  if (body == nullptr || size < session_size::kSessionQuery) return std::nullopt;
  if (ReadLe32(body) != session_magic::kSessionQuery) return std::nullopt;
  return I32At(body, 4);
}

std::vector<uint8_t> EncodeSessionDescription(const SessionDescription& d) {
  BodyWriter writer(session_size::kSessionDescription);
  writer.U32(0, session_magic::kSessionDescription);
  writer.Text(kName, d.name);
  writer.I32(260, d.version);
  writer.I32(264, d.lowestClientVersion);
  writer.I32(268, d.requiredBuild);
  writer.I32(272, d.allowedBuild);
  writer.Text(kTextA, d.textA);
  writer.Byte(284, d.countCharacter);
  writer.Text(kTextB, d.textB);
  writer.Text(kTextC, d.textC);
  writer.I32(340, d.valueD);
  writer.I32(344, d.maxPlayers);
  writer.U16(348, d.sessionFlags);
  writer.U16(350, d.port);
  writer.I32(352, d.currentPlayers);
  writer.I32(356, d.echoedSerial);
  writer.Text(kMod, d.modText);
  // Byte 441 is skipped and stays zero; the values after it start at 442, off a four-byte
  // boundary.
  writer.Byte(440, d.modTextMustMatch);
  writer.I32(442, d.valueF);
  writer.I32(446, d.valueG);
  writer.I32(450, d.valueH);
  writer.I32(454, d.economyMode);
  writer.Text(kShard, d.shardText);
  writer.Byte(466, d.serverFlag);
  writer.Byte(467, d.thirdPersonDisabled);
  writer.U32(468, d.timeAcceleration);
  // The float travels as its bit pattern, copied through an integer to fix the byte order: 0.5 is
  // 0x3F000000 and goes out as 00 00 00 3F.
  uint32_t timeOfDay = 0;
  std::memcpy(&timeOfDay, &d.timeOfDay, sizeof(timeOfDay));
  writer.U32(472, timeOfDay);
  return writer.Take();
}

std::optional<SessionDescription> DecodeSessionDescription(const uint8_t* body, size_t size) {
  if (body == nullptr) return std::nullopt;
  // Only these two lengths are accepted; the choice between them is made further down, after the
  // fields both share.
  if (size != session_size::kSessionDescription && size != session_size::kShortSessionDescription) {
    return std::nullopt;
  }
  if (ReadLe32(body) != session_magic::kSessionDescription) return std::nullopt;
  const auto text = [&](Field field) { return FieldText(body + field.offset, field.size - 1); };
  SessionDescription d;
  d.name = text(kName);
  d.version = I32At(body, 260);
  d.lowestClientVersion = I32At(body, 264);
  d.requiredBuild = I32At(body, 268);
  d.allowedBuild = I32At(body, 272);
  d.textA = text(kTextA);
  d.countCharacter = body[284];
  d.textB = text(kTextB);
  d.textC = text(kTextC);
  d.valueD = I32At(body, 340);
  d.maxPlayers = I32At(body, 344);
  d.sessionFlags = ReadLe16(body + 348);
  d.port = ReadLe16(body + 350);
  d.currentPlayers = I32At(body, 352);
  d.echoedSerial = I32At(body, 356);
  d.valueF = I32At(body, 442);
  d.valueG = I32At(body, 446);
  d.valueH = I32At(body, 450);
  // The three values up to byte 453 are in both forms, so they are read before this return. The
  // economy mode at 454 would already lie past the end of a short body. The members skipped here
  // keep their defaults.
  if (size < session_size::kSessionDescription) return d;
  d.modText = text(kMod);
  d.modTextMustMatch = body[440];
  d.economyMode = I32At(body, 454);
  d.shardText = text(kShard);
  d.serverFlag = body[466];
  d.thirdPersonDisabled = body[467];
  d.timeAcceleration = ReadLe32(body + 468);
  const uint32_t timeOfDay = ReadLe32(body + 472);
  std::memcpy(&d.timeOfDay, &timeOfDay, sizeof(timeOfDay));
  return d;
}

// The result depends on all three inputs, so both ends must use the same login key and session
// magic to get equal proofs.
bool LoginPasswordProof(const std::string& password, uint32_t loginKey, int32_t sessionMagic,
                        PasswordProof& proof) {
  proof.fill(0);
  // libgcrypt has to be initialized before its other functions are used.
  EnsureGcryptInitialized();
  gcry_mac_hd_t raw = nullptr;
  if (gcry_mac_open(&raw, GCRY_MAC_HMAC_SHA1, 0, nullptr) != 0) return false;
  // Takes ownership only after a successful open, so the closer gets a real handle.
  const MacHandle handle(raw);
  // An empty key is valid for HMAC; the library wants a non-null pointer.
  static const uint8_t kNoKey = 0;
  const size_t keyBytes = std::min(password.size(), kPasswordKeyBytes);
  const void* key = keyBytes == 0 ? static_cast<const void*>(&kNoKey) : password.data();
  // Both numbers are laid out little-endian whatever the machine, as the digest depends on byte
  // order: a key of 0x01020304 gives 04 03 02 01, followed by the magic's four bytes.
  uint8_t message[8];
  WriteLe32(message, loginKey);
  WriteLe32(message + 4, static_cast<uint32_t>(sessionMagic));
  // Goes in as the room available and comes back as the bytes written, hence the comparison with
  // the digest size after the read.
  size_t length = kSha1Size;
  if (gcry_mac_setkey(raw, key, keyBytes) != 0 ||
      gcry_mac_write(raw, message, sizeof(message)) != 0 ||
      gcry_mac_read(raw, proof.data(), &length) != 0 || length != kSha1Size) {
    // A failed read may have left part of a digest behind; the caller gets zeros instead.
    proof.fill(0);
    return false;
  }
  return true;
}

bool ProofsEqual(const PasswordProof& a, const PasswordProof& b) {
  uint8_t difference = 0;
  // Differences are gathered with OR and the loop has no early exit, so its length does not tell
  // where the first unequal byte is.
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<uint8_t>(a[i] ^ b[i]);
  return difference == 0;
}
