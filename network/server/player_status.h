#pragma once
// Two duties around a player's character: the status summary each playing
// client gets of its own character whenever it changed (health, body
// temperature, blood, last damage, modifiers), and the save that stores a
// leaving character as dead or as alive, recording its unconscious state
// and per-zone damage first.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/ref_count.h"
#include "network/messages/network_id.h"

class NetworkPlayerInfo;
class ShowPlayerStatusMessage;

// What the status and the save read and change of a character: its
// variables, its unit, its last damage and hit points, and the storage.
class IPlayerCharacters {
 public:
  virtual ~IPlayerCharacters() = default;
  // Whether the id names a person / one that has a unit / whose unit is
  // dead.
  virtual bool IsPerson(const NetworkId& character) = 0;
  virtual bool HasUnit(const NetworkId& character) = 0;
  virtual bool IsDead(const NetworkId& character) = 0;
  virtual float Scalar(const NetworkId& character, const char* name) = 0;
  virtual bool Bool(const NetworkId& character, const char* name) = 0;
  virtual void SetBool(const NetworkId& character, const char* name, bool value) = 0;
  virtual std::vector<std::string> Strings(const NetworkId& character, const char* name) = 0;
  virtual void SetDamageArray(const NetworkId& character,
                              const std::vector<std::pair<std::string, float>>& damage) = 0;
  // The person's two last-damage texts; both become "Unknown".
  virtual std::array<std::string, 2> TakeLastDamage(const NetworkId& character) = 0;
  // The hit points of a person, in configuration order.
  virtual std::vector<std::string> HitPointNames() = 0;
  virtual float HitPointDamage(const NetworkId& character, const std::string& hitPoint) = 0;
  // The storage back end keeps the character of the uid.
  virtual void Store(const std::string& uid, const NetworkId& character, bool dead) = 0;
};

// Until the world exists: no character is ever found.
IPlayerCharacters& NoPlayerCharacters();

inline constexpr const char* kUnknownDamage = "Unknown";
inline constexpr const char* kFallDamage = "Fall from height";

class PlayerStatus {
 public:
  struct LastSent {
    float blood = 0.0f;
    float bodyTemperature = 0.0f;
    // Kept whole: a truncated health would make every fractional health
    // look changed on each pass.
    float health = 0.0f;
    std::string modifiers;
  };
  using Send = std::function<void(int32_t player, ShowPlayerStatusMessage& status)>;
  using InGame = std::function<bool(const NetworkPlayerInfo& player)>;

  explicit PlayerStatus(IPlayerCharacters& characters) : characters_(characters) {}

  // One pass over the players.
  void SendPlayerStatus(const std::vector<Ref<NetworkPlayerInfo>>& players, const InGame& inGame,
                        const Send& send);
  // True exactly when the character was stored as dead.
  bool SaveCharacter(const NetworkId& character, const std::string& uid, bool aliveOnly);
  void Forget(int32_t player) { lastSent_.erase(player); }

 private:
  IPlayerCharacters& characters_;
  std::map<int32_t, LastSent> lastSent_;
};
