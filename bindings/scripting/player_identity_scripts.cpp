/*
 * Keeps a map from player number to script instance and answers the identity natives from the
 * network manager's records. Find and All both create missing instances through Make, and the map
 * holds the reference each one was created with. An instance stores just the player number, so
 * every field read looks the record up again and sees its current values. References are given
 * back in All, for players that have gone, and in Clear.
 */
#include "bindings/scripting/player_identity_scripts.h"

#include <set>

#include "bindings/scripting/native_objects.h"
#include "bindings/scripting/quillon_api.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "network/messages/player_identity.h"
#include "src/script/classes/native_args.h"
#include "src/script/vm/script_context.h"

namespace game {

namespace {

NetworkManagerForwarding IdentityNetwork() {
  return NetworkManagerForwarding::Of(GetNetworkManager());
}

}  // namespace

PlayerIdentityScripts::~PlayerIdentityScripts() {
  Clear();
}

zrn::Instance* PlayerIdentityScripts::Make(int32_t player) {
  zrn::ScriptModule* const module = GetGameScriptModule();
  zrn::Class* const cls = module != nullptr ? module->FindClass("PlayerIdentity", true) : nullptr;
  zrn::ScriptContext* const context = module != nullptr ? module->Context() : nullptr;
  if (cls == nullptr || context == nullptr) return nullptr;
  zrn::Instance* const instance = context->CreateClassInstance(*cls, false);
  // Only this native type has room for the player number. An instance of another type is released
  // at once, since nothing would hold it afterwards.
  auto* const native = dynamic_cast<PlayerIdentityNative*>(instance);
  if (native == nullptr) {
    if (instance != nullptr) instance->Release();
    return nullptr;
  }
  native->player = player;
  // Overwrites any entry without releasing it, so Make may be called only after a lookup in the
  // map has missed, as Find and All do. The returned pointer is borrowed from the map.
  instances_[player] = instance;
  return instance;
}

zrn::Instance* PlayerIdentityScripts::Find(int32_t player) {
  // The network manager is asked before the map, because the map may still hold an instance of a
  // departed player until the next All or Clear.
  if (IdentityNetwork().FindIdentity(player) == nullptr) return nullptr;
  const auto found = instances_.find(player);
  return found != instances_.end() ? found->second : Make(player);
}

std::vector<zrn::Instance*> PlayerIdentityScripts::All() {
  std::vector<zrn::Instance*> all;
  std::set<int32_t> known;
  if (const std::vector<PlayerIdentity>* const identities = IdentityNetwork().GetIdentities()) {
    for (const PlayerIdentity& identity : *identities) {
      known.insert(identity.dpnid);
      const auto found = instances_.find(identity.dpnid);
      zrn::Instance* const instance =
          found != instances_.end() ? found->second : Make(identity.dpnid);
      if (instance != nullptr) all.push_back(instance);
    }
  }
  // Drops the instances whose player was not in the list just read. With 3, 5 and 8 in the map and
  // identities for 3 and 8, the instance of 5 is released. When there is no identity list, the
  // known set is empty and every instance goes.
  for (auto entry = instances_.begin(); entry != instances_.end();) {
    if (known.count(entry->first) != 0) {
      ++entry;
      continue;
    }
    entry->second->Release();
    // Erasing invalidates the entry, so the release comes first and the loop continues from the
    // iterator that erase returns.
    entry = instances_.erase(entry);
  }
  return all;
}

void PlayerIdentityScripts::Clear() {
  for (const auto& [player, instance] : instances_) instance->Release();
  // Emptying the map keeps a later Clear, such as the destructor's, from releasing the same
  // instances twice.
  instances_.clear();
}

PlayerIdentityScripts& ThePlayerIdentityScripts() {
  static PlayerIdentityScripts identities;
  return identities;
}

PlayerIdentity* IdentityRecordOf(zrn::Instance* instance) {
  const auto* const native = dynamic_cast<PlayerIdentityNative*>(instance);
  // A negative player number is turned away without a lookup.
  return native != nullptr && native->player >= 0 ? IdentityNetwork().FindIdentity(native->player)
                                                  : nullptr;
}

void AnswerIdentityField(IdentityField field, zrn::Instance* self, zrn::Variable* result) {
  const PlayerIdentity* const identity = IdentityRecordOf(self);
  // Taking a pointer to member lets one lambda serve every numeric field, with the missing record
  // handled in a single place; the text lambda below works the same way.
  const auto number = [&](int32_t PlayerIdentity::*member) {
    zrn::native_args::ResultInt(result, identity != nullptr ? identity->*member : 0);
  };
  const auto text = [&](RString PlayerIdentity::*member) {
    zrn::native_args::ResultText(result, identity != nullptr ? (identity->*member).CStr() : "");
  };
  switch (field) {
    case IdentityField::kPingMin:
      return number(&PlayerIdentity::minPing);
    case IdentityField::kPingMax:
      return number(&PlayerIdentity::maxPing);
    case IdentityField::kPingAvg:
      return number(&PlayerIdentity::avgPing);
    case IdentityField::kBandwidthMin:
      return number(&PlayerIdentity::minBandwidth);
    case IdentityField::kBandwidthMax:
      return number(&PlayerIdentity::maxBandwidth);
    case IdentityField::kBandwidthAvg:
      return number(&PlayerIdentity::avgBandwidth);
    case IdentityField::kName:
      return text(&PlayerIdentity::name);
    case IdentityField::kFullName:
      return text(&PlayerIdentity::fullName);
    case IdentityField::kId:
      return text(&PlayerIdentity::id);
  }
}

}  // namespace game
