#pragma once
// The session control messages: the handshake (hello, login and their
// replies), leaving and kicking, the login queue, the obsolete re-login and
// the session query with the description it draws. Each travels as the body
// of a transport message carrying the session flag; the body starts with a
// 32-bit magic naming it. Every integer is little-endian; texts are 8-bit
// and NUL-terminated inside fixed fields.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace session_magic {
inline constexpr uint32_t kHello = 0xBBBA1564;
inline constexpr uint32_t kHelloReply = 0xA5A48965;
inline constexpr uint32_t kLogin = 0xCCCA5E62;
inline constexpr uint32_t kLoginReply = 0xAAA51A7E;
inline constexpr uint32_t kReInit = 0x111044EC;
inline constexpr uint32_t kQueueAlive = 0x6668241C;
inline constexpr uint32_t kQueueUpdate = 0x0CCC1542;
inline constexpr uint32_t kKick = 0x777814A1;
inline constexpr uint32_t kDestroyPlayer = 0xDDD15072;
inline constexpr uint32_t kSessionQuery = 0xEEE191AE;
inline constexpr uint32_t kSessionDescription = 0xFFF1E8AC;
}  // namespace session_magic

// The header flags the control messages travel with.
namespace session_flags {
// Set-up: delivered to the receiver's default channel.
inline constexpr uint16_t kSetUp = 0x0801;
// On an established channel.
inline constexpr uint16_t kOnChannel = 0x0001;
inline constexpr uint16_t kGuaranteedOnChannel = 0x8001;
// Through the default channel to an explicit address.
inline constexpr uint16_t kUnsequenced = 0x1001;
}  // namespace session_flags

// The value both ends of a session agree on: the bytes "Vorn", first letter
// lowest.
inline constexpr int32_t kVornSessionMagic = 0x6E726F56;
inline constexpr int32_t kSessionBuildNumber = 142963;
// Network players get ids from here on; the server's own client is 2.
inline constexpr int32_t kFirstNetworkPlayerId = 20;
inline constexpr int32_t kOwnPlayerId = 2;
// A login may take any of the ids base ... base + kPlayerIdRange - 1.
inline constexpr int32_t kPlayerIdRange = 12;
inline constexpr int32_t kNoPlayer = -1;

// Login results, also what a client's Connect answers.
namespace login_result {
inline constexpr int32_t kAccepted = 0;
inline constexpr int32_t kWrongPassword = 1;
inline constexpr int32_t kVersionMismatch = 2;
inline constexpr int32_t kFailed = 3;
inline constexpr int32_t kNoFreeId = 4;
inline constexpr int32_t kPending = -1;
}  // namespace login_result

// Kick reasons the session itself gives.
namespace kick_reason {
inline constexpr int32_t kServerStopped = 1;
inline constexpr int32_t kNoReason = 11;
}  // namespace kick_reason

namespace session_size {
inline constexpr size_t kHello = 12;
inline constexpr size_t kHelloReply = 8;
inline constexpr size_t kLogin = 198;
inline constexpr size_t kLoginReply = 12;
inline constexpr size_t kReInit = 8;
inline constexpr size_t kQueueAlive = 9;
inline constexpr size_t kQueueUpdate = 8;
inline constexpr size_t kKickHeader = 12;
inline constexpr size_t kDestroyPlayer = 4;
inline constexpr size_t kSessionQuery = 8;
// A query is answered only when padded to the size of the description, so
// that no reply is larger than what drew it.
inline constexpr size_t kPaddedSessionQuery = 476;
inline constexpr size_t kSessionDescription = 476;
inline constexpr size_t kShortSessionDescription = 454;
// The text fields of the login.
inline constexpr size_t kNameField = 40;
inline constexpr size_t kPasswordField = 40;
inline constexpr size_t kModField = 80;
// The longest kick text.
inline constexpr size_t kKickText = 511;
}  // namespace session_size

// The magic of a control body; none under 4 bytes.
std::optional<uint32_t> ControlMagic(const uint8_t* body, size_t size);

struct HelloRecord {
  int32_t sessionMagic = 0;
  int32_t clientVersion = 0;
};

struct LoginRecord {
  int32_t sessionMagic = 0;
  std::string playerName;  // at most 39 characters on the wire
  // The password field: a proof of the password, never the password.
  std::array<uint8_t, session_size::kPasswordField> passwordProof{};
  std::string modText;  // at most 79 characters
  int32_t clientVersion = 0;
  int32_t lowestServerVersion = 0;
  int32_t otherValue1 = 0;
  int32_t otherValue2 = 0;
  int32_t buildNumber = kSessionBuildNumber;
  uint16_t hostFlag = 0;
  int32_t playerIdBase = kFirstNetworkPlayerId;
  uint32_t loginKey = 0;
};

struct LoginReplyRecord {
  int32_t result = 0;
  int32_t playerId = 0;
};

struct QueueAliveRecord {
  int32_t playerId = 0;
  uint8_t flag = 0;
};

struct KickRecord {
  int32_t reason = kick_reason::kNoReason;
  std::string text;
};

// The server's session description, as a query's answer carries it.
struct SessionDescription {
  std::string name;  // at most 255 characters
  int32_t version = 0;
  int32_t lowestClientVersion = 0;
  int32_t requiredBuild = 0;
  int32_t allowedBuild = 0;
  std::string textA;  // at most 7
  uint8_t countCharacter = 32;
  std::string textB;  // at most 38
  std::string textC;  // at most 15
  int32_t valueD = 0;
  int32_t maxPlayers = 0;
  uint16_t sessionFlags = 0;  // bit 0 the session flag, bit 1 password required
  uint16_t port = 0;
  int32_t currentPlayers = 0;
  int32_t echoedSerial = 0;
  std::string modText;  // at most 79
  uint8_t modTextMustMatch = 0;
  int32_t valueF = 0;
  int32_t valueG = 0;
  int32_t valueH = 0;
  int32_t economyMode = 0;
  std::string shardText;  // at most 7
  uint8_t serverFlag = 0;
  uint8_t thirdPersonDisabled = 0;
  uint32_t timeAcceleration = 0;  // the 4 bytes as they are
  float timeOfDay = 0.0f;
};

namespace session_flag_bits {
inline constexpr uint16_t kSessionFlag = 0x1;
inline constexpr uint16_t kPasswordRequired = 0x2;
}  // namespace session_flag_bits

std::vector<uint8_t> EncodeHello(const HelloRecord& hello);
std::optional<HelloRecord> DecodeHello(const uint8_t* body, size_t size);
std::vector<uint8_t> EncodeHelloReply(uint32_t loginKey);
std::optional<uint32_t> DecodeHelloReply(const uint8_t* body, size_t size);
std::vector<uint8_t> EncodeLogin(const LoginRecord& login);
std::optional<LoginRecord> DecodeLogin(const uint8_t* body, size_t size);
std::vector<uint8_t> EncodeLoginReply(const LoginReplyRecord& reply);
std::optional<LoginReplyRecord> DecodeLoginReply(const uint8_t* body, size_t size);
std::vector<uint8_t> EncodeReInit(int32_t playerId);
std::vector<uint8_t> EncodeQueueAlive(const QueueAliveRecord& alive);
std::optional<QueueAliveRecord> DecodeQueueAlive(const uint8_t* body, size_t size);
std::vector<uint8_t> EncodeQueueUpdate(int32_t position);
std::optional<int32_t> DecodeQueueUpdate(const uint8_t* body, size_t size);
// The text is cut to what its length field can say and the body can hold.
std::vector<uint8_t> EncodeKick(const KickRecord& kick);
// Under 8 bytes: reason 11 and no text; the text is read as far as its
// length field, the body and the longest kick text allow.
std::optional<KickRecord> DecodeKick(const uint8_t* body, size_t size);
std::vector<uint8_t> EncodeDestroyPlayer();
// Padded with zeros to `paddedSize` when that is larger than the query.
std::vector<uint8_t> EncodeSessionQuery(int32_t sessionMagic, size_t paddedSize);
std::optional<int32_t> DecodeSessionQuery(const uint8_t* body, size_t size);
std::vector<uint8_t> EncodeSessionDescription(const SessionDescription& description);
// 454 or 476 bytes; the mod text and its flag are read only from 476.
std::optional<SessionDescription> DecodeSessionDescription(const uint8_t* body, size_t size);

// The login's password field: HMAC-SHA1 keyed by the password's bytes (cut
// to 39) over the login key and the session magic, then zeros. False (and
// a field of zeros) when the library fails.
using PasswordProof = std::array<uint8_t, session_size::kPasswordField>;
bool LoginPasswordProof(const std::string& password, uint32_t loginKey, int32_t sessionMagic,
                        PasswordProof& proof);
// Compares two proofs in constant time.
bool ProofsEqual(const PasswordProof& a, const PasswordProof& b);

// Received text made fit for a log line: control characters become '?'.
std::string PrintableText(const std::string& text);
// The text of a fixed field: up to its first NUL, never past the field.
std::string FieldText(const uint8_t* field, size_t fieldSize);
