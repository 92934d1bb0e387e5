#pragma once
// One connected player as every process sees it: filled from the login
// message, refreshed by the player update, and visible to scripts as an
// instance of their "PlayerIdentity" class when they registered one.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "network/formats/network_simple_object.h"
#include "network/formats/network_value_types.h"
#include "network/messages/script_value.h"

// The script class identities attach to: each identity holding the class
// counts as one instance of it.
class PlayerIdentityScriptClass {
 public:
  virtual ~PlayerIdentityScriptClass() = default;
  virtual void AttachInstance() = 0;
  virtual void DetachInstance() = 0;
};

// The class new identities attach to; null while the scripts registered
// none (identities then hold no attachment).
void InstallPlayerIdentityScriptClass(PlayerIdentityScriptClass* scriptClass);

// Bounds on what a login may claim.
inline constexpr size_t kIdentityTextLimit = 64;
inline constexpr int kIdentityTicketLimit = 1024;

// One entry of an identity's list of local players.
struct LocalPlayerInfo {
  RString name;
  uint8_t flag = 0;
};

// The identity's list of local players. It has a message type of its own
// (131) but moves nothing in either direction.
class LocalPlayerInfoList final : public NetworkSimpleObject {
 public:
  static constexpr int32_t kType = 131;
  LocalPlayerInfoList() = default;
  LocalPlayerInfoList(const LocalPlayerInfoList& other) : NetworkSimpleObject(), list(other.list) {}
  LocalPlayerInfoList& operator=(const LocalPlayerInfoList& other) {
    list = other.list;
    return *this;
  }
  int32_t GetNMType(int32_t) const override { return kType; }
  int32_t TransferMsg(NetworkMessageContext&) override { return 0; }

  AutoArray<LocalPlayerInfo> list;
};

class PlayerIdentity final : public NetworkSimpleObject {
 public:
  PlayerIdentity();
  // The copy attaches to the source's class; assignment keeps the
  // destination's own attachment.
  PlayerIdentity(const PlayerIdentity& other);
  PlayerIdentity& operator=(const PlayerIdentity& other);
  ~PlayerIdentity() override;

  // 13 for creation (-1), 82 for class 2, -1 otherwise.
  int32_t GetNMType(int32_t updateClass) const override;
  // Class 2 moves the eight statistics; any other class the login items.
  // A received login is cleaned: texts lose control characters and bytes
  // that are no UTF-8 and are cut to 64 bytes; a longer ticket is refused.
  int32_t TransferMsg(NetworkMessageContext& context) override;

  const RString& GetName() const { return name; }
  PlayerIdentityScriptClass* ScriptClass() const { return scriptClass_; }

  int32_t dpnid = 0;
  int32_t playerid = 0;
  RString idText;
  LocalPlayerInfoList localPlayerInfoList;
  int64_t platformUserId = 0;
  AutoArray<uint8_t> platformTicket;
  // Held for other parts of the game: copied and released with the
  // identity, never moved by its transfers.
  Ref<RefCount> attachment;
  NetworkBlock16 block16;
  RString id;
  std::array<AutoArray<uint8_t>, 3> heldBytes;
  AutoArray<uint8_t> heldArray;
  int64_t heldValue = 0;
  RString name;
  RString face;
  RString glasses;
  RString speaker;
  float pitch = 0.0f;
  RString fullName;
  std::array<RString, 3> heldTexts;
  int32_t filesCount = 0;
  int32_t received = 0;
  std::array<int32_t, 2> heldNumbers{};
  int32_t clientState = 0;
  int32_t version = 0;
  int32_t build = 0;
  int32_t minPing = 0;
  int32_t avgPing = 0;
  int32_t maxPing = 0;
  int32_t minBandwidth = 0;
  int32_t avgBandwidth = 0;
  int32_t maxBandwidth = 0;
  int32_t desync = 0;
  int32_t rights = 0;

 private:
  void CopyFields(const PlayerIdentity& other);

  PlayerIdentityScriptClass* scriptClass_ = nullptr;
};

// What a script native of the identity's class answers: the statistics as
// numbers, "GetName", "GetFullName" and "GetId" as texts (empty for none).
// False for a name that is no native of the class.
bool PlayerIdentityNative(const PlayerIdentity& identity, std::string_view native,
                          ScriptValue& answer);

// A received text made fit to log and show: bytes that are no UTF-8 and
// control characters (below 0x20, and 0x7F) removed, then cut to `limit`
// bytes without splitting a character.
std::string CleanIdentityText(std::string_view text, size_t limit);
