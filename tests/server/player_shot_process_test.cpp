// Two players on the sample server, their survivors 30 m apart and facing
// each other; the shooter's survivor holds the sample rifle, loaded by a
// game script. The server steps the shooter's survivor from its player's
// input, so its trigger held for one input step makes the server's own
// bullet: the other player receives its creation (the shooter's client
// shows its own copy and is sent none), the bullet's hit at the target and
// the target's damage, the stopped bullet's deletion, and both players
// see the shooter's magazine lose the round that refilled the chamber. A
// mission script that has the shooter fire makes the same server bullet,
// from the loaded magazine its weapon state names.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/characters/input_actions.h"
#include "network/formats/network_value_types.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/sample_rifle_arming.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace player_shot_process_test {

using namespace server_process_test;

constexpr int32_t kCreateShotType = 49;
constexpr int32_t kHitEffectsType = 28;
constexpr int32_t kUpdateWeaponRecord = 152;
constexpr int32_t kUpdateMuzzleRecord = 154;
constexpr int32_t kUpdateMagazineRecord = 156;
constexpr auto kShotLimit = std::chrono::seconds(60);
// The sample soldier's fixed step on the server.
constexpr double kSoldierStepSeconds = 1.0 / 30.0;
constexpr const char* kShooterName = "Shooter A";
constexpr const char* kTargetName = "Target B";
// Where the mission puts the two soldiers: on the open ground of the
// first spawn area, the target 30 m north of the shooter.
constexpr float kShooterX = 450.0f;
constexpr float kShooterZ = 380.0f;
constexpr float kTargetZ = 410.0f;

uint16_t PlayerShotRunPort() { return static_cast<uint16_t>(34000 + (::getpid() % 1300) * 24 + 12); }

// The mission lines that arm the shooter's soldier by the game script.
const std::string kArmedByGameScript =
    "\n\t\tdiag_log format [\"Shot test: the shooter %1\", "
    "callFunction [\"ArmShooterWithSampleRifle\", _character, _backpack]];";

// The sample's own player character, and its soldier on the older moves.
constexpr const char* kSampleSurvivor = "SurvivorM_Sample";

// Every new character is of the given class; the two players' characters
// stand where the test wants them, facing each other, and the shooter's
// is armed by the given mission lines.
void PlaceAndArmTheSoldiers(const TempDir& dir, const std::string& arming,
                            const std::string& characterClass) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string survivor = std::string("createVehicle [\"") + kSampleSurvivor + "\"";
  const size_t made = text.find(survivor);
  ASSERT_NE(made, std::string::npos);
  text.replace(made, survivor.size(), "createVehicle [\"" + characterClass + "\"");
  const std::string positioned = "_position = _this select 0;";
  const size_t at = text.find(positioned);
  ASSERT_NE(at, std::string::npos);
  const std::string x = std::to_string(static_cast<int>(kShooterX));
  text.insert(at + positioned.size(),
              std::string("\n\tif (_name == \"") + kShooterName + "\") then { _position = [" + x + ", " +
                  std::to_string(static_cast<int>(kShooterZ)) + ", 0]; };" + "\n\tif (_name == \"" + kTargetName +
                  "\") then { _position = [" + x + ", " + std::to_string(static_cast<int>(kTargetZ)) + ", 0]; };");
  const std::string anchor = "_beans setVariable [\"quantity\", 1];";
  const size_t armed = text.find(anchor);
  ASSERT_NE(armed, std::string::npos);
  text.insert(armed + anchor.size(),
              std::string("\n\tif (_name == \"") + kShooterName +
                  "\") then {"
                  "\n\t\t_character setDir 0;" +
                  arming +
                  "\n\t};"
                  "\n\tif (_name == \"" +
                  kTargetName + "\") then { _character setDir 180; };");
  std::ofstream(init, std::ios::trunc) << text;
  AddArmingScript(dir.Path());
}

template <class T>
const T* Item(NetworkMessage& message, int32_t type, const char* name, NetworkDataType kind) {
  return static_cast<const T*>(MessageItemField(message, type, name, kind));
}

std::vector<NetworkId> MadeOfClass(const HeadlessClient& client, const char* className) {
  std::vector<NetworkId> ids;
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const auto* const type = Item<RString>(*message.record, message.type, "type", NetworkDataType::String);
    if (type == nullptr || std::strcmp(type->CStr(), className) != 0) continue;
    if (const std::optional<NetworkId> id = ObjectMessageId(*message.record)) ids.push_back(*id);
  }
  return ids;
}

// The shot creations the client received, with the shooter they name.
struct ShotCreation {
  NetworkId shot;
  NetworkId parent;
  std::string ammo;
  Vector3 speed{0.0f, 0.0f, 0.0f};
};

std::vector<ShotCreation> ShotCreations(const HeadlessClient& client) {
  std::vector<ShotCreation> shots;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kCreateShotType || message.record == nullptr) continue;
    ShotCreation shot;
    if (const std::optional<NetworkId> id = ObjectMessageId(*message.record)) shot.shot = *id;
    if (const auto* const parent = Item<NetworkRef>(*message.record, message.type, "parent", NetworkDataType::Ref))
      shot.parent = NetworkId(*parent);
    if (const auto* const type = Item<RString>(*message.record, message.type, "type", NetworkDataType::String))
      shot.ammo = type->CStr();
    if (const auto* const speed = Item<Vector3>(*message.record, message.type, "createSpeed", NetworkDataType::Vector))
      shot.speed = *speed;
    shots.push_back(shot);
  }
  return shots;
}

std::vector<ShotCreation> ShotsOf(const HeadlessClient& client, const NetworkId& shooter) {
  std::vector<ShotCreation> shots;
  for (const ShotCreation& shot : ShotCreations(client)) {
    if (shot.parent == shooter) shots.push_back(shot);
  }
  return shots;
}

// The hit effects the client received of the shooter's shots: where each
// one was.
std::vector<Vector3> HitEffectsBy(const HeadlessClient& client, const NetworkId& shooter) {
  std::vector<Vector3> points;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kHitEffectsType || message.record == nullptr) continue;
    const auto* const owner = Item<NetworkRef>(*message.record, message.type, "owner", NetworkDataType::Ref);
    const auto* const pos = Item<Vector3>(*message.record, message.type, "pos", NetworkDataType::Vector);
    if (owner != nullptr && NetworkId(*owner) == shooter && pos != nullptr) points.push_back(*pos);
  }
  return points;
}

// The largest total damage the object's damage updates carried.
float MostDamageOf(const HeadlessClient& client, const NetworkId& id) {
  float most = 0.0f;
  for (const RecordedMessage& message : client.Received()) {
    if (message.record == nullptr || ObjectMessageId(*message.record) != std::optional<NetworkId>(id)) continue;
    if (const auto* const damage = Item<float>(*message.record, message.type, "damage", NetworkDataType::Float))
      most = std::max(most, *damage);
  }
  return most;
}

// The types of the messages the client received, with their counts, for a
// failure's description.
std::string ReceivedTypes(const HeadlessClient& client) {
  std::map<int32_t, int> counts;
  for (const RecordedMessage& message : client.Received()) ++counts[message.type];
  std::string text;
  for (const auto& [type, count] : counts) text += std::to_string(type) + ":" + std::to_string(count) + " ";
  return text + "\n";
}

// What one client knows of the rifle in the shooter's hands: its chamber
// and the rounds of the magazine its muzzle wants.
struct RifleState {
  std::optional<NetworkId> rifle;
  int chambered = 0;
  std::optional<int> magazineRounds;
  bool Loaded() const { return chambered == 1 && magazineRounds.has_value(); }
  std::string Describe() const {
    return "rifle " + (rifle ? rifle->ToString() : std::string("-")) + ", " + std::to_string(chambered) +
           " chambered, magazine " + (magazineRounds ? std::to_string(*magazineRounds) : std::string("-"));
  }
};

RifleState RifleOf(HeadlessClient& client, const NetworkId& person) {
  RifleState state;
  for (const NetworkId& rifle : MadeOfClass(client, "SampleRifle")) {
    const auto place = client.LastInventoryPlace(rifle);
    if (!place || place->type != InventoryPlace::kHands || place->parent != person) continue;
    state.rifle = rifle;
    RemoteObjects::Entry* const entry = client.RemoteObject(rifle);
    NetworkMessage* const last = entry != nullptr ? RemoteObjects::LastMessage(*entry, 0) : nullptr;
    if (last == nullptr) return state;
    const auto* const muzzles =
        Item<AutoArray<NetworkMessageRef>>(*last, kUpdateWeaponRecord, "muzzles", NetworkDataType::MessageArray);
    if (muzzles == nullptr || muzzles->Size() < 1 || (*muzzles)[0].Get() == nullptr) return state;
    NetworkMessage& muzzle = *(*muzzles)[0];
    if (const auto* const chamber = Item<NetworkTransferAmmoInfoArray>(muzzle, kUpdateMuzzleRecord, "ammo",
                                                                        NetworkDataType::TransferAmmoInfoArray))
      state.chambered = chamber->Size();
    const auto* const wanted = Item<NetworkRef>(muzzle, kUpdateMuzzleRecord, "magazineWanted", NetworkDataType::Ref);
    if (wanted == nullptr || NetworkId(*wanted).IsNull()) return state;
    RemoteObjects::Entry* const magazine = client.RemoteObject(NetworkId(*wanted));
    NetworkMessage* const rounds = magazine != nullptr ? RemoteObjects::LastMessage(*magazine, 0) : nullptr;
    if (rounds == nullptr) return state;
    if (const auto* const ammo = Item<NetworkTransferAmmoInfoArray>(*rounds, kUpdateMagazineRecord, "ammo",
                                                                     NetworkDataType::TransferAmmoInfoArray))
      state.magazineRounds = ammo->Size();
    return state;
  }
  return state;
}

class PlayerShotProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    CopySample(dir_);
    PlaceAndArmTheSoldiers(dir_, ShooterArming(), CharacterClass());
    std::vector<std::string> arguments = SampleArguments();
    arguments.push_back("-port=" + std::to_string(PlayerShotRunPort()));
    server_.emplace(dir_.Path(), arguments);
    ASSERT_TRUE(server_->Started());
    port_ = WaitForSampleReady(*server_, dir_, kShotLimit);
    ASSERT_TRUE(port_);
    UseOwnClientPort(static_cast<uint16_t>(PlayerShotRunPort() + 2));
    ASSERT_TRUE(ConnectUntilPlaying(shooter_, *port_, kShotLimit, Report()));
    ASSERT_TRUE(ConnectUntilPlaying(target_, *port_, kShotLimit, Report()));
    // The shooter's input steps its soldier from now on, at the soldier's
    // own fixed step: the soldier's weapon step loads the rifle.
    shooter_.SetInputStepSeconds(kSoldierStepSeconds);
    target_.SetInputStepSeconds(kSoldierStepSeconds);
    shooter_.Controls();
    target_.Controls();
    ASSERT_TRUE(WaitFor(
        [&] {
          Pump();
          shooterPerson_ = shooter_.OwnPerson();
          targetPerson_ = target_.OwnPerson();
          if (!shooterPerson_ || !targetPerson_) return false;
          if (target_.RemoteObject(*shooterPerson_) == nullptr || shooter_.RemoteObject(*targetPerson_) == nullptr)
            return false;
          held_ = RifleOf(shooter_, *shooterPerson_);
          seen_ = RifleOf(target_, *shooterPerson_);
          return held_.Loaded() && seen_.Loaded() && held_.magazineRounds == seen_.magazineRounds;
        },
        kShotLimit))
        << "shooter: " << held_.Describe() << "\ntarget: " << seen_.Describe() << "\n"
        << TempDir::Read(Report());
  }
  void TearDown() override {
    shooter_.Disconnect();
    target_.Disconnect();
    if (server_) StopClientsAndServer(*server_);
  }

  // The mission lines that arm the shooter's soldier.
  virtual std::string ShooterArming() const { return kArmedByGameScript; }
  // The class of every player's character: the sample's own survivor.
  virtual std::string CharacterClass() const { return kSampleSurvivor; }
  fs::path Report() const { return dir_.File("profile") / "vorn_server.RPT"; }
  void Pump() {
    shooter_.PumpFrame(1.0f / 60.0f);
    target_.PumpFrame(1.0f / 60.0f);
  }
  void PumpFor(std::chrono::milliseconds time) {
    const Clock::time_point end = Clock::now() + time;
    while (Clock::now() < end) {
      Pump();
      PauseBeforeNextLook();
    }
  }
  // The trigger held for one input step of the frame's clock.
  void PullTrigger() {
    HeadlessInput& controls = shooter_.Controls();
    controls.DefaultAction(true);
    const int32_t pressed = shooter_.NextInputStep();
    WaitFor(
        [&] {
          Pump();
          return shooter_.NextInputStep() != pressed;
        },
        std::chrono::seconds(2));
    controls.DefaultAction(false);
  }
  // Waits until the target's client received a creation of the shooter's
  // bullet it had not before, at most `limit`.
  std::optional<ShotCreation> WaitForNewShot(size_t before, std::chrono::milliseconds limit) {
    std::optional<ShotCreation> made;
    WaitFor(
        [&] {
          Pump();
          const std::vector<ShotCreation> shots = ShotsOf(target_, *shooterPerson_);
          if (shots.size() > before) made = shots[before];
          return made.has_value();
        },
        limit);
    return made;
  }
  // Pulls the trigger until the server's bullet comes: the soldier holds
  // the rifle lowered, and the first pull only raises it.
  std::optional<ShotCreation> FireOneShot() {
    for (int pull = 0; pull < kMostPulls; ++pull) {
      PullTrigger();
      if (std::optional<ShotCreation> shot = WaitForNewShot(0, std::chrono::milliseconds(1500))) return shot;
    }
    return std::nullopt;
  }
  static constexpr int kMostPulls = 6;

  TempDir dir_;
  std::optional<ServerProcess> server_;
  std::optional<uint16_t> port_;
  HeadlessClient shooter_{ClientNamed(kShooterName, "76561190000000272")};
  HeadlessClient target_{ClientNamed(kTargetName, "76561190000000273")};
  std::optional<NetworkId> shooterPerson_;
  std::optional<NetworkId> targetPerson_;
  RifleState held_;
  RifleState seen_;
};

TEST_F(PlayerShotProcess, TheShootersTriggerMakesTheServersBulletWhichHitsTheTargetAndSpendsARound) {
  const int rounds = *held_.magazineRounds;
  const std::optional<ShotCreation> shot = FireOneShot();
  ASSERT_TRUE(shot) << "target received " << ReceivedTypes(target_) << TempDir::Read(Report());
  EXPECT_EQ(shot->ammo, "SampleBullet");
  EXPECT_NEAR(shot->speed.y, 0.0f, 0.05f * shot->speed.Size()) << "level, at the target";

  // The bullet hits the target: its effects at the target's body, and the
  // target's damage, reach the target's player.
  std::vector<Vector3> hits;
  EXPECT_TRUE(WaitFor(
      [&] {
        Pump();
        hits = HitEffectsBy(target_, *shooterPerson_);
        return !hits.empty() && MostDamageOf(target_, *targetPerson_) > 0.0f;
      },
      kShotLimit))
      << "hits " << hits.size() << ", damage " << MostDamageOf(target_, *targetPerson_) << "\ntarget received "
      << ReceivedTypes(target_) << TempDir::Read(Report());
  if (!hits.empty()) {
    EXPECT_NEAR(hits.front().x, kShooterX, 1.0f);
    EXPECT_NEAR(hits.front().z, kTargetZ, 1.0f) << "at the target's body, 30 m away";
  }

  // Both players see the round that refilled the chamber leave the
  // magazine; the chamber is full again.
  EXPECT_TRUE(WaitFor(
      [&] {
        Pump();
        held_ = RifleOf(shooter_, *shooterPerson_);
        seen_ = RifleOf(target_, *shooterPerson_);
        return held_.magazineRounds == rounds - 1 && seen_.magazineRounds == rounds - 1;
      },
      kShotLimit))
      << "shooter: " << held_.Describe() << "\ntarget: " << seen_.Describe();
  EXPECT_EQ(held_.chambered, 1);

  // The bullet that stopped in the target is gone, for the target's
  // player too.
  EXPECT_TRUE(WaitFor(
      [&] {
        Pump();
        return ReceivedDeletionOf(target_, shot->shot);
      },
      kShotLimit));

  // The shooter's client shows its own copy: the server's creation of its
  // bullet never reached it, and one pull made one bullet.
  PumpFor(std::chrono::seconds(1));
  EXPECT_TRUE(ShotsOf(shooter_, *shooterPerson_).empty()) << "shooter received " << ReceivedTypes(shooter_);
  EXPECT_EQ(ShotsOf(target_, *shooterPerson_).size(), 1u);
}

// The shooter aims up for a second and a half before the pull: the
// server's bullet leaves along the raised barrel, passes over the target
// and hits nobody, and once its life is over its deletion reaches the
// target's player.
// The sample's own survivor, on the animation graph, whose weapon
// command holds the aim.
class SurvivorShotProcess : public PlayerShotProcess {
 protected:
  std::string CharacterClass() const override { return kSampleSurvivor; }
};

TEST_F(SurvivorShotProcess, AShotAimedIntoTheAirHitsNobodyAndEndsAfterItsLife) {
  HeadlessInput& controls = shooter_.Controls();
  controls.SetAnalog(input_action::kAimUp, 0.5f);
  PumpFor(std::chrono::milliseconds(1500));
  controls.SetAnalog(input_action::kAimUp, 0.0f);
  const std::optional<ShotCreation> shot = FireOneShot();
  ASSERT_TRUE(shot) << "target received " << ReceivedTypes(target_) << TempDir::Read(Report());
  // The bullet climbs: at least a tenth of its speed goes upward.
  EXPECT_GT(shot->speed.y, 0.1f * shot->speed.Size()) << shot->speed.x << " " << shot->speed.y << " " << shot->speed.z;
  EXPECT_TRUE(WaitFor(
      [&] {
        Pump();
        return ReceivedDeletionOf(target_, shot->shot);
      },
      kShotLimit))
      << TempDir::Read(Report());
  EXPECT_TRUE(HitEffectsBy(target_, *shooterPerson_).empty()) << TempDir::Read(Report());
  EXPECT_EQ(MostDamageOf(target_, *targetPerson_), 0.0f);
}

// The mission arms the shooter's soldier by script alone: the sample
// rifle and two sample magazines by name, the rifle then taken up. Once it
// is loaded, the mission has it fire by script: the weapons state's
// request, fired by the server's own weapon step.
class ScriptFireProcess : public PlayerShotProcess {
 protected:
  std::string CharacterClass() const override { return kSampleSurvivor; }
  std::string ShooterArming() const override {
    return R"(
		_character addWeapon "SampleRifle";
		_character addMagazine "Mag_Sample30";
		_character addMagazine ["Mag_Sample30", 12];
		diag_log format ["Script fire: added %1 %2", weapons _character, magazines _character];
		_character selectWeapon "SampleRifle";
		[_character] spawn {
			private ["_shooter"];
			_shooter = _this select 0;
			waitUntil { sleep 0.25; ((weaponState _shooter) select 4) > 0 };
			sleep 4;
			diag_log format ["Script fire: before %1", weaponState _shooter];
			_shooter fire "SampleRifle";
			sleep 3;
			diag_log format ["Script fire: after %1", weaponState _shooter];
		};)";
  }
  // The weapon state the report's line of that name gave.
  std::optional<std::string> StateLine(const char* name) const {
    const std::string text = TempDir::Read(Report());
    const std::string prefix = std::string("Script fire: ") + name + " ";
    const size_t at = text.find(prefix);
    if (at == std::string::npos) return std::nullopt;
    // The report's lines end in CR LF.
    const size_t end = text.find_first_of("\r\n", at);
    return text.substr(at + prefix.size(), end == std::string::npos ? std::string::npos : end - at - prefix.size());
  }
  // The rounds, the last element of a weapon state.
  static int RoundsOf(const std::string& state) {
    const size_t comma = state.rfind(',');
    return comma == std::string::npos ? -1 : std::atoi(state.c_str() + comma + 1);
  }
};

TEST_F(ScriptFireProcess, AScriptsFireMakesTheServersBulletFromTheLoadedMagazine) {
  // The shooter's player holds the rifle raised, as a player about to
  // fire would; nothing pulls the trigger.
  shooter_.Controls().SetAnalog(input_action::kTempRaiseWeapon, 1.0f);
  std::optional<std::string> after;
  const bool done = WaitFor(
      [&] {
        Pump();
        after = StateLine("after");
        return after.has_value();
      },
      kShotLimit);
  const std::string report = TempDir::Read(Report());
  ASSERT_TRUE(done) << report;
  const std::optional<std::string> added = StateLine("added");
  ASSERT_TRUE(added) << report;
  EXPECT_EQ(*added, "[\"SampleRifle\"] [\"Mag_Sample30\",\"Mag_Sample30\"]")
      << "the rifle and both magazines made by name find a place on the sample soldier";
  const std::optional<std::string> before = StateLine("before");
  ASSERT_TRUE(before) << report;
  EXPECT_EQ(before->rfind("[\"SampleRifle\",\"SampleRifle\",", 0), 0u) << *before;
  EXPECT_NE(before->find(",\"Mag_Sample30\","), std::string::npos) << *before;
  EXPECT_EQ(std::count(before->begin(), before->end(), ','), 4) << "five elements: " << *before;
  const int rounds = RoundsOf(*before);
  EXPECT_GT(rounds, 0) << *before;
  EXPECT_EQ(RoundsOf(*after), rounds - 1) << *before << " then " << *after;
  // The script's shot is the server's: the other player receives its
  // creation, one bullet of the sample's.
  const std::optional<ShotCreation> shot = WaitForNewShot(0, std::chrono::seconds(5));
  ASSERT_TRUE(shot) << "target received " << ReceivedTypes(target_) << report;
  EXPECT_EQ(shot->ammo, "SampleBullet");
  EXPECT_EQ(ShotsOf(target_, *shooterPerson_).size(), 1u);
}

}  // namespace player_shot_process_test
