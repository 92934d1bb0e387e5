// The status summary a playing client gets of its own character, and the
// save of a leaving character as dead or as alive.

#include "network/server/player_status.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/messages/network_bodies.h"
#include "network/server/server_records.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Feeds a scripted character to `PlayerStatus` and checks two things: which status messages go
// out, and how a leaving character is stored. `SendPlayerStatus` compares the current values with
// those it sent last, so a test first lets one pass send the starting state and then changes
// something. `SaveCharacter` picks the dead or the living form and returns true only for a dead
// character. The character script is shared state: the code under test reads from it and also
// writes flags, damage and stores back.
const NetworkId kCharacter{3, 77};

class PlayerCharactersScript final : public IPlayerCharacters {
 public:
  // Both the switch and the id have to match, so the switch alone does not make another id a
  // person.
  bool IsPerson(const NetworkId& id) override { return person && id == kCharacter; }
  bool HasUnit(const NetworkId&) override { return unit; }
  bool IsDead(const NetworkId&) override { return dead; }
  // Looking up a name that was never set adds it with 0, and the flags below start as false in the
  // same way.
  float Scalar(const NetworkId&, const char* name) override { return scalars[name]; }
  bool Bool(const NetworkId&, const char* name) override { return bools[name]; }
  void SetBool(const NetworkId&, const char* name, bool value) override { bools[name] = value; }
  std::vector<std::string> Strings(const NetworkId&, const char*) override { return modifiers; }
  void SetDamageArray(const NetworkId&,
                      const std::vector<std::pair<std::string, float>>& damage) override {
    damageArray = damage;
    ++damageArrayWrites;
  }
  std::array<std::string, 2> TakeLastDamage(const NetworkId&) override {
    // Reading resets both entries to unknown, so the same damage is not handed out twice.
    auto taken = lastDamage;
    lastDamage = {kUnknownDamage, kUnknownDamage};
    return taken;
  }
  std::vector<std::string> HitPointNames() override { return {"HitHead", "HitBody", "HitLegs"}; }
  float HitPointDamage(const NetworkId&, const std::string& hitPoint) override {
    return hitPoints[hitPoint];
  }
  void Store(const std::string& uid, const NetworkId&, bool asDead) override {
    stored.push_back(uid + (asDead ? ":dead" : ":alive"));
  }

  bool person = true;
  bool unit = true;
  bool dead = false;
  std::map<std::string, float> scalars{
      {"blood", 5000}, {"health", 100}, {"bodytemperature", 36.6f}};
  std::map<std::string, bool> bools;
  std::vector<std::string> modifiers;
  std::array<std::string, 2> lastDamage{kUnknownDamage, kUnknownDamage};
  std::map<std::string, float> hitPoints;
  std::vector<std::pair<std::string, float>> damageArray;
  int damageArrayWrites = 0;
  std::vector<std::string> stored;
};

struct StatusSent {
  int32_t player;
  float health;
  std::string lastDamage;
  std::string modifiers;
};

struct PlayerStatusRig {
  // `status` is built from `characters`, which is why that member is declared first.
  PlayerStatusRig() : status(characters) {
    Ref<NetworkPlayerInfo> record(new NetworkPlayerInfo(5, 0, 0.5f));
    // State 10, in the game and with a person: the record meets every condition for a status, and
    // tests take them away one at a time.
    record->clientState = 10;
    record->inGame = true;
    record->person = kCharacter;
    players.push_back(record);
  }
  // Returns how many messages this one pass sent, not the total, so an expected count does not
  // depend on earlier passes.
  size_t Pass() {
    const size_t before = sent.size();
    status.SendPlayerStatus(
        players, [](const NetworkPlayerInfo& player) { return player.inGame; },
        [this](int32_t player, ShowPlayerStatusMessage& message) {
          sent.push_back(
              {player, message.health, message.lastDamage.CStr(), message.modifiers.CStr()});
        });
    return sent.size() - before;
  }

  PlayerCharactersScript characters;
  PlayerStatus status;
  std::vector<Ref<NetworkPlayerInfo>> players;
  std::vector<StatusSent> sent;
};

TEST(PlayerStatus, OnlyChangesAreSent) {
  PlayerStatusRig rig;
  rig.characters.scalars["health"] = 0.5f;
  EXPECT_EQ(rig.Pass(), 1u);
  EXPECT_EQ(rig.sent[0].player, 5);
  EXPECT_EQ(rig.sent[0].lastDamage, "Unknown");
  EXPECT_EQ(rig.Pass(), 0u);
  struct Case {
    const char* variable;
    float change;
    bool sends;
  };
  // The changes add up on one rig: health goes from 0.5 to 0.51, which is not sent, then to 0.53,
  // which is. A drop counts as much as a rise, as the blood case of -0.5 shows.
  for (const Case& c :
       {Case{"health", 0.01f, false}, Case{"health", 0.02f, true}, Case{"blood", 0.01f, false},
        Case{"blood", -0.5f, true}, Case{"bodytemperature", 0.25f, true}}) {
    rig.characters.scalars[c.variable] += c.change;
    EXPECT_EQ(rig.Pass(), c.sends ? 1u : 0u) << c.variable << " " << c.change;
    rig.Pass();
  }
}

TEST(PlayerStatus, AFractionalHealthIsNotSentAgain) {
  PlayerStatusRig rig;
  // If the last value were remembered as a whole number, 73.6 would differ from it by at least 0.4
  // on every pass and be sent again each time.
  rig.characters.scalars["health"] = 73.6f;
  EXPECT_EQ(rig.Pass(), 1u);
  EXPECT_EQ(rig.Pass(), 0u);
  EXPECT_FLOAT_EQ(rig.sent[0].health, 73.6f);
}

TEST(PlayerStatus, AFallIsReportedOnce) {
  PlayerStatusRig rig;
  // Uses up the message for the starting state, so the next one can only come from the fall.
  rig.Pass();
  rig.characters.bools["falldamage"] = true;
  ASSERT_EQ(rig.Pass(), 1u);
  EXPECT_EQ(rig.sent.back().lastDamage, "Fall from height");
  // The pass clears the flag itself, which is what keeps the fall from being reported again.
  EXPECT_FALSE(rig.characters.bools["falldamage"]);
  EXPECT_EQ(rig.Pass(), 0u);
}

TEST(PlayerStatus, TheFirstKnownDamageAndTheModifiersAreSent) {
  PlayerStatusRig rig;
  rig.Pass();
  // The first entry is unknown, so the second one is used.
  rig.characters.lastDamage = {kUnknownDamage, "Zombie"};
  ASSERT_EQ(rig.Pass(), 1u);
  EXPECT_EQ(rig.sent.back().lastDamage, "Zombie");
  // The damage was reset to unknown when it was taken, and going back to unknown is not a change
  // worth a message.
  EXPECT_EQ(rig.Pass(), 0u);
  rig.characters.modifiers = {"Cold", "Hungry"};
  ASSERT_EQ(rig.Pass(), 1u);
  // Each modifier is followed by a space, the last one included.
  EXPECT_EQ(rig.sent.back().modifiers, "Cold Hungry ");
  EXPECT_EQ(rig.Pass(), 0u);
}

TEST(PlayerStatus, OnlyPlayingPlayersInTheGameWithACharacterGetIt) {
  struct Case {
    const char* name;
    int32_t clientState;
    bool inGame;
    NetworkId person;
    bool isPerson;
  };
  // Each case breaks exactly one condition. With a new rig each time, the first pass would
  // otherwise send a message.
  for (const Case& c : {Case{"not playing", 9, true, kCharacter, true},
                        Case{"not in the game", 10, false, kCharacter, true},
                        Case{"no person id", 10, true, NetworkId{}, true},
                        Case{"not a person", 10, true, kCharacter, false}}) {
    PlayerStatusRig rig;
    rig.players[0]->clientState = c.clientState;
    rig.players[0]->inGame = c.inGame;
    rig.players[0]->person = c.person;
    rig.characters.person = c.isPerson;
    EXPECT_EQ(rig.Pass(), 0u) << c.name;
  }
}

TEST(CharacterSave, DeadAliveAndTheDamageRecorded) {
  struct Case {
    const char* name;
    bool person;
    bool unit;
    bool dead;
    bool aliveOnly;
    bool result;
    const char* stored;
    int damageWrites;
  };
  // Death wins over `aliveOnly`: such a character is stored as dead either way. The last case is
  // dead too, but not a person, so nothing is stored and the result is false.
  for (const Case& c : {Case{"dead", true, true, true, false, true, "u1:dead", 0},
                        Case{"dead, alive-only", true, true, true, true, true, "u1:dead", 0},
                        Case{"alive, alive-only", true, true, false, true, false, "u1:alive", 0},
                        Case{"alive", true, true, false, false, false, "u1:alive", 1},
                        Case{"no unit", true, false, false, false, false, nullptr, 0},
                        Case{"not a person", false, true, true, false, false, nullptr, 0}}) {
    PlayerCharactersScript characters;
    characters.person = c.person;
    characters.unit = c.unit;
    characters.dead = c.dead;
    // Starts as true so that the full save of a living character can be seen to clear it.
    characters.bools["unconscious"] = true;
    characters.hitPoints = {{"HitHead", 0.0f}, {"HitBody", 0.25f}, {"HitLegs", 1.0f}};
    PlayerStatus status(characters);
    RecordingFrameFunctions log;
    const ReportLinesWhileSilenced reported;
    EXPECT_EQ(status.SaveCharacter(kCharacter, "u1", c.aliveOnly), c.result) << c.name;
    std::vector<std::string> lines;
    if (c.dead && c.unit && c.person) lines = {"Character saved as dead (uid u1)"};
    // Only the full save of a living character is logged; the alive-only one stores without a
    // line.
    if (c.damageWrites > 0) lines = {"Character saved as alive (uid u1)"};
    EXPECT_EQ(log.Texts(Slot::LstF), lines) << c.name;
    if (c.stored == nullptr) {
      EXPECT_TRUE(characters.stored.empty()) << c.name;
    } else {
      EXPECT_EQ(characters.stored, std::vector<std::string>{c.stored}) << c.name;
    }
    EXPECT_EQ(characters.damageArrayWrites, c.damageWrites) << c.name;
    if (c.damageWrites > 0) {
      EXPECT_FALSE(characters.bools["unconscious"]);
      // Undamaged hit points are left out, so "HitHead" with 0 is absent, and the rest keep the
      // order of `HitPointNames`.
      EXPECT_EQ(characters.damageArray, (std::vector<std::pair<std::string, float>>{
                                            {"HitBody", 0.25f}, {"HitLegs", 1.0f}}));
    }
  }
}

TEST(CharacterSave, NoDamagedHitPointGivesAnEmptyArray) {
  PlayerCharactersScript characters;
  // The stale entry tells an empty array that was written from a write that was skipped.
  characters.damageArray = {{"stale", 1.0f}};
  PlayerStatus status(characters);
  EXPECT_FALSE(status.SaveCharacter(kCharacter, "u2", false));
  EXPECT_EQ(characters.damageArrayWrites, 1);
  EXPECT_TRUE(characters.damageArray.empty());
}

}  // namespace
