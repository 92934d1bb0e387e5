// Two players on the sample server. The copied demo mission makes every
// new character of the sample's soldier class, and for the first player
// also a soldier of the mission's own beside it; for both it calls a game
// script that arms the soldier through the game's weapon natives: the
// sample rifle into its hands, two sample magazines into its backpack (one
// part-used), and the fuller one asked for by the rifle. Both clients
// follow each rifle: in its soldier's hands in its first mode ("Single"),
// its muzzle wanting the full magazine, the other one in the backpack.
// The mission's soldier is stepped by the server, whose weapon step then
// loads the full magazine into the rifle and chambers a round from it; a
// player's soldier is stepped only at its client's input frames, which the
// test's clients send none of, so its rifle is seen wanting the magazine.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/network_value_types.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace weapons_state_process_test {

using namespace server_process_test;

constexpr int32_t kUpdateWeaponRecord = 152;
constexpr int32_t kUpdateMuzzleRecord = 154;
constexpr int32_t kUpdateMagazineRecord = 156;
constexpr auto kArmingLimit = std::chrono::seconds(60);
constexpr const char* kHolderName = "Rifle holder";

uint16_t ArmingRunPort() { return static_cast<uint16_t>(46000 + (::getpid() % 1000) * 6); }

// The game script the copied mission calls for each of the two soldiers.
constexpr const char* kArmingScript = R"(
// The weapons test: the sample rifle into the person's hands, two sample
// magazines into its backpack, the second with 12 rounds, and the fuller
// one loaded into the rifle.
string ArmWithSampleRifle(Man person, EntityAI backpack)
{
	if (!person || !backpack)
		return "nobody to arm";
	// Made in the backpack: an item just made on the ground stays there
	// until its place has gone out to the clients.
	Weapon rifle = backpack.CreateEntityInCargo("SampleRifle");
	if (!rifle)
		return "no rifle made";
	if (!TryTakeEntityToHands(person, rifle))
		return "the hands refuse the rifle";
	Magazine first = backpack.CreateEntityInCargo("Mag_Sample30");
	Magazine second = backpack.CreateEntityInCargo("Mag_Sample30");
	if (!first || !second)
		return "no magazines made";
	second.SetAmmoCount(12);
	Magazine fullest = first;
	if (second.GetAmmoCount() > first.GetAmmoCount())
		fullest = second;
	if (!TryReloadWeapon(person, rifle, fullest))
		return "the rifle refuses the magazine";
	return "armed with " + fullest.GetAmmoCount().ToString() + " rounds to load";
}
)";

// Every new character is a soldier; the holder's and a mission soldier
// beside it are armed by the script.
void ArmTheSoldiers(const TempDir& dir) {
  ASSERT_NO_FATAL_FAILURE(MakePlayerCharactersOf(dir, "SurvivorSoldier_Sample"));
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string anchor = "_beans setVariable [\"quantity\", 1];";
  const size_t at = text.find(anchor);
  ASSERT_NE(at, std::string::npos);
  text.insert(at + anchor.size(),
              std::string("\n\tif (_name == \"") + kHolderName +
                  "\") then {"
                  "\n\t\tdiag_log format [\"Weapons test: the player's soldier %1\", "
                  "callFunction [\"ArmWithSampleRifle\", _character, _backpack]];"
                  "\n\t\tdemoGuard = createVehicle [\"SurvivorSoldier_Sample\", _position, [], 0, \"NONE\"];"
                  "\n\t\tdiag_log format [\"Weapons test: the mission's soldier %1\", "
                  "callFunction [\"ArmWithSampleRifle\", demoGuard, demoGuard createInInventory \"Backpack_Sample\"]];"
                  "\n\t};");
  std::ofstream(init, std::ios::trunc) << text;
  std::ofstream(dir.File("scripts") / "Game" / "sample_game.c", std::ios::app) << kArmingScript;
}

std::vector<NetworkId> MadeOfClass(const HeadlessClient& client, const char* className) {
  std::vector<NetworkId> ids;
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const auto* const type =
        static_cast<const RString*>(MessageItemField(*message.record, message.type, "type", NetworkDataType::String));
    if (type == nullptr || std::strcmp(type->CStr(), className) != 0) continue;
    if (const std::optional<NetworkId> id = ObjectMessageId(*message.record)) ids.push_back(*id);
  }
  return ids;
}

// The object's last general update the client holds.
NetworkMessage* LastUpdate(HeadlessClient& client, const NetworkId& id) {
  RemoteObjects::Entry* const entry = client.RemoteObject(id);
  return entry != nullptr ? RemoteObjects::LastMessage(*entry, 0) : nullptr;
}

std::optional<int> RoundsOf(HeadlessClient& client, const NetworkId& magazine) {
  NetworkMessage* const last = LastUpdate(client, magazine);
  if (last == nullptr) return std::nullopt;
  const auto* const ammo = static_cast<const NetworkTransferAmmoInfoArray*>(
      MessageItemField(*last, kUpdateMagazineRecord, "ammo", NetworkDataType::TransferAmmoInfoArray));
  if (ammo == nullptr) return std::nullopt;
  return ammo->Size();
}

std::optional<NetworkId> ParentOf(const HeadlessClient& client, const NetworkId& id) {
  const auto place = client.LastInventoryPlace(id);
  if (!place) return std::nullopt;
  return place->parent;
}

// What one client knows of a rifle in a soldier's hands.
struct ArmedSoldier {
  NetworkId rifle;
  NetworkId person;
  std::optional<NetworkId> backpack;
  std::optional<int32_t> currentMode;
  std::optional<NetworkId> wanted;
  std::optional<int> wantedRounds;
  std::optional<NetworkId> wantedParent;
  // The cartridges in the muzzle's chamber.
  int chambered = 0;
  // A magazine of 12 rounds in the soldier's backpack.
  bool spareCarried = false;

  // In the hands, in its first mode, wanting the full magazine (whose
  // rounds the chamber may share), the other one in the backpack.
  bool Armed() const {
    return backpack && currentMode == 0 && wanted && wantedRounds && *wantedRounds + chambered == 30 &&
           spareCarried;
  }
  // The load chambers one round from the magazine. A client that knew the
  // magazine before learns of the load from the rifle's update alone (it
  // moves the wanted magazine in itself), so its place is not read here.
  bool Loaded() const { return Armed() && chambered == 1 && wantedRounds == 29; }
  std::string Describe() const {
    const auto id = [](const std::optional<NetworkId>& value) { return value ? value->ToString() : std::string("-"); };
    return "rifle " + rifle.ToString() + " held by " + person.ToString() + ", backpack " + id(backpack) + ", mode " +
           (currentMode ? std::to_string(*currentMode) : std::string("-")) + ", wanted " + id(wanted) + " of " +
           (wantedRounds ? std::to_string(*wantedRounds) : std::string("-")) + " rounds in " + id(wantedParent) +
           ", " + std::to_string(chambered) + " chambered, spare " + (spareCarried ? "carried" : "missing");
  }
};

std::vector<ArmedSoldier> ArmedSoldiers(HeadlessClient& client) {
  std::vector<ArmedSoldier> soldiers;
  const std::vector<NetworkId> backpacks = MadeOfClass(client, "Backpack_Sample");
  const std::vector<NetworkId> magazines = MadeOfClass(client, "Mag_Sample30");
  for (const NetworkId& rifle : MadeOfClass(client, "SampleRifle")) {
    // Not the rifle the mission lays at a new character's feet.
    const auto place = client.LastInventoryPlace(rifle);
    if (!place || place->type != InventoryPlace::kHands) continue;
    ArmedSoldier soldier;
    soldier.rifle = rifle;
    soldier.person = place->parent;
    for (const NetworkId& backpack : backpacks) {
      if (ParentOf(client, backpack) == soldier.person) soldier.backpack = backpack;
    }
    for (const NetworkId& magazine : magazines) {
      if (soldier.backpack && ParentOf(client, magazine) == soldier.backpack && RoundsOf(client, magazine) == 12)
        soldier.spareCarried = true;
    }
    if (NetworkMessage* const last = LastUpdate(client, rifle)) {
      const auto* const muzzles = static_cast<const AutoArray<NetworkMessageRef>*>(
          MessageItemField(*last, kUpdateWeaponRecord, "muzzles", NetworkDataType::MessageArray));
      if (muzzles != nullptr && muzzles->Size() >= 1 && (*muzzles)[0].Get() != nullptr) {
        NetworkMessage& muzzle = *(*muzzles)[0];
        if (const auto* const mode = static_cast<const int32_t*>(
                MessageItemField(muzzle, kUpdateMuzzleRecord, "currentMode", NetworkDataType::Integer)))
          soldier.currentMode = *mode;
        if (const auto* const chamber = static_cast<const NetworkTransferAmmoInfoArray*>(
                MessageItemField(muzzle, kUpdateMuzzleRecord, "ammo", NetworkDataType::TransferAmmoInfoArray)))
          soldier.chambered = chamber->Size();
        const auto* const wanted = static_cast<const NetworkRef*>(
            MessageItemField(muzzle, kUpdateMuzzleRecord, "magazineWanted", NetworkDataType::Ref));
        if (wanted != nullptr && !NetworkId(*wanted).IsNull()) {
          soldier.wanted = NetworkId(*wanted);
          soldier.wantedRounds = RoundsOf(client, *soldier.wanted);
          soldier.wantedParent = ParentOf(client, *soldier.wanted);
        }
      }
    }
    soldiers.push_back(soldier);
  }
  return soldiers;
}

// The player's soldier armed and the mission's soldier armed and loaded,
// as one client sees them.
struct ArmedScene {
  std::optional<ArmedSoldier> players;
  std::optional<ArmedSoldier> missions;
  bool Complete() const { return players && players->Armed() && missions && missions->Loaded(); }
  std::string Describe() const {
    return "player's: " + (players ? players->Describe() : std::string("none")) +
           "; mission's: " + (missions ? missions->Describe() : std::string("none"));
  }
};

ArmedScene SceneOf(HeadlessClient& client, const std::optional<NetworkId>& playersPerson) {
  ArmedScene scene;
  for (const ArmedSoldier& soldier : ArmedSoldiers(client)) {
    if (soldier.person == playersPerson) {
      scene.players = soldier;
    } else {
      scene.missions = soldier;
    }
  }
  return scene;
}

TEST(WeaponsStateProcess, AScriptArmsSoldiersAndBothClientsSeeTheRiflesWantingAndLoadingTheFullerMagazine) {
  TempDir dir;
  CopySample(dir);
  ArmTheSoldiers(dir);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(ArmingRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kArmingLimit);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(ArmingRunPort() + 2));
  {
    HeadlessClient holder(ClientNamed(kHolderName, "76561190000000250"));
    HeadlessClient watcher(ClientNamed("Rifle onlooker", "76561190000000251"));
    ASSERT_TRUE(ConnectUntilPlaying(holder, *port, kArmingLimit, report));
    ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, kArmingLimit, report));
    ArmedScene held;
    ArmedScene seen;
    const bool armed = WaitFor(
        [&] {
          holder.PumpFrame();
          watcher.PumpFrame();
          const std::optional<NetworkId> playersPerson = holder.OwnPerson();
          if (!playersPerson) return false;
          held = SceneOf(holder, playersPerson);
          seen = SceneOf(watcher, playersPerson);
          return held.Complete() && seen.Complete();
        },
        kArmingLimit);
    EXPECT_TRUE(armed) << "holder: " << held.Describe() << "\nwatcher: " << seen.Describe() << "\n"
                       << TempDir::Read(report);
    if (armed) {
      // Both clients name the same objects.
      EXPECT_EQ(seen.players->rifle, held.players->rifle);
      EXPECT_EQ(seen.players->wanted, held.players->wanted);
      EXPECT_EQ(seen.missions->rifle, held.missions->rifle);
      EXPECT_EQ(seen.missions->wanted, held.missions->wanted);
    }
    holder.Disconnect();
    watcher.Disconnect();
  }
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(report);
  EXPECT_NE(text.find("Weapons test: the player's soldier armed with 30 rounds to load"), std::string::npos) << text;
  EXPECT_NE(text.find("Weapons test: the mission's soldier armed with 30 rounds to load"), std::string::npos) << text;
  EXPECT_EQ(text.find("Cannot use magazine"), std::string::npos) << text;
  EXPECT_EQ(text.find("Duplicate weapon"), std::string::npos) << text;
}

}  // namespace weapons_state_process_test
