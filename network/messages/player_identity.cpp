/*
 * Moves a player's identity to and from login and update records, using one code path for both
 * directions. TransferMsg checks the record's format type, then hands it to TransferLogin or
 * TransferUpdate, which copy most items through Move; received login texts go through
 * CleanIdentityText instead. The constructors and the destructor report each identity to the
 * script class it holds, first taken from a process-wide pointer. PlayerIdentityNative answers
 * script queries from the same fields.
 */
#include "network/messages/player_identity.h"

#include <atomic>

#include "network/formats/system/login_and_server_state_messages.h"

namespace {

// Read only by the default constructor. An identity keeps the class it took then, so a later
// install changes nothing for identities that already exist.
std::atomic<PlayerIdentityScriptClass*> installedClass{nullptr};

void Attach(PlayerIdentityScriptClass* scriptClass) {
  if (scriptClass != nullptr) scriptClass->AttachInstance();
}

// Length of the UTF-8 character at `text`, 0 when the bytes are none.
size_t Utf8Length(std::string_view text) {
  // The caller must pass at least one byte.
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t length = 0;
  uint32_t lowest = 0;
  if (lead < 0x80) return 1;
  // Leads 0xC0 and 0xC1 could only encode values below 0x80, and leads above 0xF4 only values past
  // 0x10FFFF, so both fall through to 0, as does a stray continuation byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    lowest = 0x10000;
  } else {
    return 0;
  }
  // A character cut off by the end of the text counts as none; this also keeps the loop below
  // inside the view.
  if (text.size() < length) return 0;
  // The mask strips the length bits: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. For C3 A9 the lead
  // leaves 3, and 3 << 6 | 0x29 gives 0xE9.
  uint32_t code = lead & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  // Well-formed continuation bytes are not enough: E0 80 80 decodes to 0, below the 0x800 that
  // needs three bytes, and ED A0 80 decodes to the surrogate 0xD800.
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

template <class Value>
void Move(bool sending, Value& field, Value& item) {
  if (sending)
    item = field;
  else
    field = item;
}

RString Cleaned(const RString& text, size_t limit) {
  return RString(CleanIdentityText(text.CStr(), limit).c_str());
}

int32_t TransferLogin(PlayerIdentity& identity, NetworkLoginRecord& record, bool sending) {
  // Tested before the first Move, so a refused login leaves the identity as it was. A ticket of
  // exactly 1024 bytes still passes.
  if (!sending && record.steamSessionTicket.Size() > kIdentityTicketLimit)
    return kNetworkTransferBadRecord;
  Move(sending, identity.dpnid, record.dpnid);
  Move(sending, identity.playerid, record.playerid);
  Move(sending, identity.platformUserId, record.steamID);
  Move(sending, identity.platformTicket, record.steamSessionTicket);
  Move(sending, identity.pitch, record.pitch);
  Move(sending, identity.filesCount, record.filesCount);
  Move(sending, identity.clientState, record.clientState);
  Move(sending, identity.version, record.version);
  Move(sending, identity.build, record.build);
  if (sending) {
    // The texts are kept apart from the Move list because only the receiving direction cleans
    // them; they are sent as they stand.
    record.id = identity.id;
    record.name = identity.name;
    record.face = identity.face;
    record.glasses = identity.glasses;
    record.speaker = identity.speaker;
    return kNetworkTransferOk;
  }
  identity.id = Cleaned(record.id, kIdentityTextLimit);
  identity.name = Cleaned(record.name, kIdentityTextLimit);
  identity.face = Cleaned(record.face, kIdentityTextLimit);
  identity.glasses = Cleaned(record.glasses, kIdentityTextLimit);
  identity.speaker = Cleaned(record.speaker, kIdentityTextLimit);
  // No record item carries idText; it is derived here and needs the id already cleaned.
  identity.idText = RString(identity.id.CStr());
  identity.received = 1;
  return kNetworkTransferOk;
}

int32_t TransferUpdate(PlayerIdentity& identity, NetworkMessagePlayerUpdate& record, bool sending) {
  Move(sending, identity.minPing, record.minPing);
  Move(sending, identity.avgPing, record.avgPing);
  Move(sending, identity.maxPing, record.maxPing);
  Move(sending, identity.minBandwidth, record.minBandwidth);
  Move(sending, identity.avgBandwidth, record.avgBandwidth);
  Move(sending, identity.maxBandwidth, record.maxBandwidth);
  Move(sending, identity.desync, record.desync);
  Move(sending, identity.rights, record.rights);
  return kNetworkTransferOk;
}

}  // namespace

void InstallPlayerIdentityScriptClass(PlayerIdentityScriptClass* scriptClass) {
  // The pointer is not owned. Identities that took the class call it again from their destructors,
  // so it must outlive them.
  installedClass.store(scriptClass);
}

std::string CleanIdentityText(std::string_view text, size_t limit) {
  std::string cleaned;
  while (!text.empty()) {
    const size_t length = Utf8Length(text);
    if (length == 0) {
      // Only one byte is dropped, so a good character right after a bad one survives: E2 41 loses
      // E2 and keeps "A".
      text.remove_prefix(1);
      continue;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    const bool control = length == 1 && (lead < 0x20 || lead == 0x7F);
    if (!control) {
      // Stops at the first character that does not fit instead of trying shorter ones after it.
      // With a limit of 64 and 63 bytes held, a 2-byte character ends the text at 63.
      if (cleaned.size() + length > limit) break;
      cleaned.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return cleaned;
}

PlayerIdentity::PlayerIdentity() : scriptClass_(installedClass.load()) {
  Attach(scriptClass_);
}

PlayerIdentity::PlayerIdentity(const PlayerIdentity& other)
    : NetworkSimpleObject(), scriptClass_(other.scriptClass_) {
  CopyFields(other);
  // The destructor will detach once for this copy, so it has to attach once of its own.
  Attach(scriptClass_);
}

PlayerIdentity& PlayerIdentity::operator=(const PlayerIdentity& other) {
  if (this != &other) CopyFields(other);
  return *this;
}

PlayerIdentity::~PlayerIdentity() {
  if (scriptClass_ != nullptr) scriptClass_->DetachInstance();
}

// Shared by the copy constructor and assignment, so a new field must be added here too.
// scriptClass_ is left out: overwriting it in an assignment would detach from a class this object
// never attached to.
void PlayerIdentity::CopyFields(const PlayerIdentity& other) {
  dpnid = other.dpnid;
  playerid = other.playerid;
  idText = other.idText;
  localPlayerInfoList = other.localPlayerInfoList;
  platformUserId = other.platformUserId;
  platformTicket = other.platformTicket;
  attachment = other.attachment;
  block16 = other.block16;
  id = other.id;
  heldBytes = other.heldBytes;
  heldArray = other.heldArray;
  heldValue = other.heldValue;
  name = other.name;
  face = other.face;
  glasses = other.glasses;
  speaker = other.speaker;
  pitch = other.pitch;
  fullName = other.fullName;
  heldTexts = other.heldTexts;
  filesCount = other.filesCount;
  received = other.received;
  heldNumbers = other.heldNumbers;
  clientState = other.clientState;
  version = other.version;
  build = other.build;
  minPing = other.minPing;
  avgPing = other.avgPing;
  maxPing = other.maxPing;
  minBandwidth = other.minBandwidth;
  avgBandwidth = other.avgBandwidth;
  maxBandwidth = other.maxBandwidth;
  desync = other.desync;
  rights = other.rights;
}

int32_t PlayerIdentity::GetNMType(int32_t updateClass) const {
  if (updateClass == -1) return NetworkMessageLogin::kType;
  if (updateClass == 2) return NetworkMessagePlayerUpdate::kType;
  return -1;
}

int32_t PlayerIdentity::TransferMsg(NetworkMessageContext& context) {
  NetworkMessage* const record = context.Record();
  if (record == nullptr) return kNetworkTransferBadRecord;
  if (context.MessageClass() == 2) {
    // The static_cast below relies on this match; a record of another format is refused before
    // anything is moved.
    if (record->FormatType() != NetworkMessagePlayerUpdate::kType) return kNetworkTransferBadRecord;
    return TransferUpdate(*this, static_cast<NetworkMessagePlayerUpdate&>(*record),
                          context.IsSending());
  }
  if (record->FormatType() != NetworkMessageLogin::kType) return kNetworkTransferBadRecord;
  return TransferLogin(*this, static_cast<NetworkLoginRecord&>(*record), context.IsSending());
}

bool PlayerIdentityNative(const PlayerIdentity& identity, std::string_view native,
                          ScriptValue& answer) {
  const struct {
    const char* name;
    int32_t PlayerIdentity::*number;
  } numbers[] = {
      {"GetPingMin", &PlayerIdentity::minPing},
      {"GetPingMax", &PlayerIdentity::maxPing},
      {"GetPingAvg", &PlayerIdentity::avgPing},
      {"GetBandwidthMin", &PlayerIdentity::minBandwidth},
      {"GetBandwidthMax", &PlayerIdentity::maxBandwidth},
      {"GetBandwidthAvg", &PlayerIdentity::avgBandwidth},
      {"GetDesynch", &PlayerIdentity::desync},
  };
  for (const auto& entry : numbers) {
    // Names are compared with case. An unmatched name leaves the answer untouched.
    if (native != entry.name) continue;
    answer = ScriptValue{};
    answer.kind = ScriptValueKind::Scalar;
    // Whole numbers are exact in a float up to 16777216; larger ones may be rounded.
    answer.scalar = static_cast<float>(identity.*entry.number);
    return true;
  }
  const struct {
    const char* name;
    RString PlayerIdentity::*text;
  } texts[] = {
      {"GetName", &PlayerIdentity::name},
      {"GetFullName", &PlayerIdentity::fullName},
      {"GetId", &PlayerIdentity::id},
  };
  for (const auto& entry : texts) {
    if (native != entry.name) continue;
    answer = ScriptValue{};
    answer.kind = ScriptValueKind::String;
    const RString& text = identity.*entry.text;
    answer.text = text.CStr();
    return true;
  }
  return false;
}
