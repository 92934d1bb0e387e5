#include "network/server/player_status.h"

#include <cmath>

#include "app/app_links.h"
#include "core/diagnostics.h"
#include "network/manager/network_client.h"
#include "network/manager/network_component.h"
#include "network/messages/network_bodies.h"
#include "network/server/game_services.h"
#include "network/server/player_names.h"
#include "network/server/server_records.h"

namespace {

constexpr float kStatusChange = 0.01f;

class NoCharacters final : public IPlayerCharacters {
 public:
  // A false here makes both PlayerStatus methods stop early, so they never reach the other stubs.
  bool IsPerson(const NetworkId&) override {
    ReportMissingStep("Find a player's character");
    return false;
  }
  bool HasUnit(const NetworkId&) override { return false; }
  bool IsDead(const NetworkId&) override { return false; }
  float Scalar(const NetworkId&, const char*) override { return 0.0f; }
  bool Bool(const NetworkId&, const char*) override { return false; }
  void SetBool(const NetworkId&, const char*, bool) override {}
  std::vector<std::string> Strings(const NetworkId&, const char*) override { return {}; }
  void SetDamageArray(const NetworkId&,
                      const std::vector<std::pair<std::string, float>>&) override {}
  std::array<std::string, 2> TakeLastDamage(const NetworkId&) override {
    return {kUnknownDamage, kUnknownDamage};
  }
  std::vector<std::string> HitPointNames() override { return {}; }
  float HitPointDamage(const NetworkId&, const std::string&) override { return 0.0f; }
  void Store(const std::string&, const NetworkId&, bool) override {}
};

bool Changed(float now, float last) {
  return std::fabs(now - last) > kStatusChange;
}

}  // namespace

IPlayerCharacters& NoPlayerCharacters() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The object has no state and can be shared.
  static NoCharacters characters;
  return characters;
}

IPlayerCharacters& ServerGameServices::PlayerCharacters() const {
  return playerCharacters ? *playerCharacters : NoPlayerCharacters();
}

void PlayerStatus::SendPlayerStatus(const std::vector<Ref<NetworkPlayerInfo>>& players,
                                    const InGame& inGame, const Send& send) {
  for (const Ref<NetworkPlayerInfo>& player : players) {
    const auto id = static_cast<int32_t>(player->player);
    if (id == kLocalPlayerId || player->clientState != client_state::kPlaying || !inGame(*player))
      continue;
    const NetworkId& person = player->person;
    // A creator of 0 means the player has no character to look up.
    if (person.creator == 0 || !characters_.IsPerson(person)) continue;
    const float blood = characters_.Scalar(person, "blood");
    const float health = characters_.Scalar(person, "health");
    const float temperature = characters_.Scalar(person, "bodytemperature");
    std::vector<std::string> damage;
    if (characters_.Bool(person, "falldamage")) {
      damage.emplace_back(kFallDamage);
      // The flag is cleared as soon as it is read, so one fall is reported once and does not force
      // a message on every pass.
      characters_.SetBool(person, "falldamage", false);
    }
    std::string modifiers;
    for (const std::string& modifier : characters_.Strings(person, "modifiers")) {
      modifiers += modifier;
      modifiers += ' ';
    }
    if (characters_.HasUnit(person)) {
      for (std::string& text : characters_.TakeLastDamage(person))
        damage.push_back(std::move(text));
    }
    // The first known text wins. A fall was added first, so it goes before the two texts of the
    // unit, and texts after the first known one are not sent.
    std::string lastDamage = kUnknownDamage;
    for (const std::string& text : damage) {
      if (text != kUnknownDamage) {
        lastDamage = text;
        break;
      }
    }
    // A new player starts with zeros and no modifiers, so its first summary goes out as soon as
    // one value differs from that. A known damage text forces a message even when all the numbers
    // stand still.
    LastSent& last = lastSent_[id];
    const bool changed = Changed(health, last.health) ||
                         Changed(temperature, last.bodyTemperature) || Changed(blood, last.blood) ||
                         modifiers != last.modifiers || lastDamage != kUnknownDamage;
    if (!changed) continue;
    ShowPlayerStatusMessage status;
    status.health = health;
    status.bodyTemp = temperature;
    status.blood = blood;
    status.lastDamage = RString(lastDamage.c_str());
    status.modifiers = RString(modifiers.c_str());
    send(id, status);
    // The values are listed in the member order of LastSent, which differs from the order used for
    // the message above. They are stored only after a send, so slow drift adds up against the last
    // sent value until it passes the threshold.
    last = {blood, temperature, health, std::move(modifiers)};
  }
}

bool PlayerStatus::SaveCharacter(const NetworkId& character, const std::string& uid,
                                 bool aliveOnly) {
  if (!characters_.IsPerson(character) || !characters_.HasUnit(character)) return false;
  if (characters_.IsDead(character)) {
    characters_.Store(uid, character, true);
    LstF("Character saved as dead (uid %s)", ClientText(uid).c_str());
    return true;
  }
  // In this mode a living character is stored as it is, without the writes to its variables below.
  // The result is false, as for every character not stored as dead.
  if (aliveOnly) {
    characters_.Store(uid, character, false);
    return false;
  }
  characters_.SetBool(character, "unconscious", false);
  std::vector<std::pair<std::string, float>> damage;
  for (const std::string& hitPoint : characters_.HitPointNames()) {
    const float value = characters_.HitPointDamage(character, hitPoint);
    // Undamaged hit points are left out, so an unhurt character gets an empty array, which still
    // replaces the previous one.
    if (value > 0.0f) damage.emplace_back(hitPoint, value);
  }
  characters_.SetDamageArray(character, damage);
  characters_.Store(uid, character, false);
  LstF("Character saved as alive (uid %s)", ClientText(uid).c_str());
  return false;
}
