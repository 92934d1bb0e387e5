// A player's soldier killed on the sample server: the demo mission's
// new-character script makes the victim's soldier and, a few seconds later,
// sets its damage to 1. Another player watching over loopback first
// receives the victim's character alive and then an update whose life
// state is dead, and the death move with it or soon after.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "entities/person.h"
#include "network/formats/network_message.h"
#include "network/formats/network_value_types.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace soldier_death_process_test {

using namespace server_process_test;

constexpr int32_t kUpdateManType = 61;
constexpr auto kDeathLimit = std::chrono::seconds(60);
// The sample soldier's moves are, in order, "Stand", "Walk", "Run",
// "Crouch" and "Die".
constexpr int32_t kDieMove = 4;
constexpr const char* kVictimName = "Death victim";
constexpr const char* kKilledLine = "Death test: killed, alive ";

uint16_t SoldierDeathRunPort() { return static_cast<uint16_t>(31000 + (::getpid() % 1400) * 24 + 4); }

// Every new character is the sample's soldier; the victim's is killed by
// the script eight seconds after it was handed over.
void KillTheVictimsSoldier(const TempDir& dir) {
  ASSERT_NO_FATAL_FAILURE(MakePlayerCharactersOf(dir, "SurvivorSoldier_Sample"));
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string handed = "_id selectPlayer _character;";
  const size_t at = text.find(handed);
  ASSERT_NE(at, std::string::npos);
  text.insert(at + handed.size(),
              std::string("\n\tif (_name == \"") + kVictimName +
                  "\") then { [_character] spawn { sleep 8; (_this select 0) setDamage 1; "
                  "diag_log format [\"" + kKilledLine + "%1\", alive (_this select 0)]; }; };");
  std::ofstream(init, std::ios::trunc) << text;
}

// The life states and moves of the person's generic updates (message 61),
// in the order the client received them.
struct CharacterUpdates {
  std::vector<int32_t> lifeStates;
  std::vector<int32_t> moves;
};

CharacterUpdates UpdatesOf(const HeadlessClient& client, const NetworkId& person) {
  CharacterUpdates updates;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kUpdateManType || message.record == nullptr) continue;
    const std::optional<NetworkId> id = ObjectMessageId(*message.record);
    if (!id || !(*id == person)) continue;
    const auto* const life = static_cast<const int32_t*>(
        MessageItemField(*message.record, kUpdateManType, "lifeState", NetworkDataType::Integer));
    if (life != nullptr) updates.lifeStates.push_back(*life);
    const auto* const move = static_cast<const int32_t*>(
        MessageItemField(*message.record, kUpdateManType, "move", NetworkDataType::Integer));
    if (move != nullptr) updates.moves.push_back(*move);
  }
  return updates;
}

std::string Describe(const CharacterUpdates& updates) {
  std::string text = "life states:";
  for (const int32_t state : updates.lifeStates) text += " " + std::to_string(state);
  text += "\nmoves:";
  for (const int32_t move : updates.moves) text += " " + std::to_string(move);
  return text + "\n";
}

bool SeenDead(const CharacterUpdates& updates) {
  for (const int32_t state : updates.lifeStates) {
    if (state == static_cast<int32_t>(LifeState::Dead)) return true;
  }
  return false;
}

TEST(SoldierDeathProcess, AWatchingClientSeesTheKilledSoldierAliveThenDeadInItsUpdates) {
  TempDir dir;
  CopySample(dir);
  KillTheVictimsSoldier(dir);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(SoldierDeathRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kDeathLimit);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(SoldierDeathRunPort() + 2));
  {
    // The watcher plays first, so that it knows the victim's character
    // from its first update on.
    HeadlessClient watcher(ClientNamed("Death watcher", "76561190000000261"));
    ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, kDeathLimit, report));
    HeadlessClient victim(ClientNamed(kVictimName, "76561190000000262"));
    ASSERT_TRUE(ConnectUntilPlaying(victim, *port, kDeathLimit, report));
    std::optional<NetworkId> person;
    ASSERT_TRUE(WaitFor(
        [&] {
          watcher.PumpFrame();
          victim.PumpFrame();
          person = victim.OwnPerson();
          return person.has_value() && watcher.RemoteObject(*person) != nullptr;
        },
        kDeathLimit))
        << TempDir::Read(report);

    CharacterUpdates updates;
    const bool died = WaitFor(
        [&] {
          watcher.PumpFrame();
          victim.PumpFrame();
          updates = UpdatesOf(watcher, *person);
          return SeenDead(updates);
        },
        kDeathLimit);
    ASSERT_TRUE(died) << Describe(updates) << TempDir::Read(report);
    ASSERT_FALSE(updates.lifeStates.empty());
    EXPECT_EQ(updates.lifeStates.front(), static_cast<int32_t>(LifeState::Alive))
        << "alive before the script's kill\n"
        << Describe(updates);
    // Once dead, the character stays dead.
    bool dead = false;
    for (const int32_t state : updates.lifeStates) {
      if (state == static_cast<int32_t>(LifeState::Dead)) dead = true;
      if (dead) {
        EXPECT_EQ(state, static_cast<int32_t>(LifeState::Dead)) << Describe(updates);
      }
    }
    // The dead update, or one after it, carries the death move.
    const bool dying = WaitFor(
        [&] {
          watcher.PumpFrame();
          victim.PumpFrame();
          updates = UpdatesOf(watcher, *person);
          return !updates.moves.empty() && updates.moves.back() == kDieMove;
        },
        kDeathLimit);
    EXPECT_TRUE(dying) << Describe(updates);
    victim.Disconnect();
    watcher.Disconnect();
  }
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(report);
  EXPECT_NE(text.find(std::string(kKilledLine) + "false"), std::string::npos) << text;
}

}  // namespace soldier_death_process_test
