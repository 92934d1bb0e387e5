#pragma once
// The players' identities as the scripts see them: one instance of the
// scripts' "PlayerIdentity" class per player the network manager knows,
// made on first use and kept while the player is known, so that every
// list and every call names a player by the same instance. The natives of
// the class read the network manager's record of that player.

#include <cstdint>
#include <map>
#include <vector>

#include "src/script/vm/script_types.h"

class PlayerIdentity;

namespace game {

class PlayerIdentityScripts {
 public:
  PlayerIdentityScripts() = default;
  ~PlayerIdentityScripts();
  PlayerIdentityScripts(const PlayerIdentityScripts&) = delete;
  PlayerIdentityScripts& operator=(const PlayerIdentityScripts&) = delete;

  // The instance of the player's identity; null while the network manager
  // knows no such player or the scripts have no "PlayerIdentity" class.
  zrn::Instance* Find(int32_t player);
  // The instances of every identity of the network manager, in its order;
  // those of players no longer known are given back.
  std::vector<zrn::Instance*> All();
  // Gives every instance back (the game scripts are unloaded).
  void Clear();

 private:
  zrn::Instance* Make(int32_t player);

  std::map<int32_t, zrn::Instance*> instances_;
};

// The process's identities.
PlayerIdentityScripts& ThePlayerIdentityScripts();

// The network manager's record of the player an identity instance stands
// for; null for another instance or a player no longer known.
PlayerIdentity* IdentityRecordOf(zrn::Instance* instance);

// The natives of "PlayerIdentity" over the record: pings, bandwidths and
// texts ("GetName", "GetFullName", "GetId"); the neutral value without one.
enum class IdentityField { kPingMin, kPingMax, kPingAvg, kBandwidthMin, kBandwidthMax,
                           kBandwidthAvg, kName, kFullName, kId };
void AnswerIdentityField(IdentityField field, zrn::Instance* self, zrn::Variable* result);
template <IdentityField Field>
void IdentityFieldNative(zrn::Instance* self, void**, zrn::Variable* result) {
  AnswerIdentityField(Field, self, result);
}

}  // namespace game
