// A new survivor of the sample, the sample's own player class, arms itself
// from its start gear over loopback: its player takes the rifle lying at
// its feet into its hands and loads the magazine its backpack holds, and
// both players see the magazine move onto the rifle. It then turns to the
// sample's infected and pulls the trigger: each of the server's bullets
// hits the infected, whose damage grows with each hit, and the watching
// player receives every shot. The shooter's player is answered each input
// step it sent with its character's backtracking state.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "game/characters/input_actions.h"
#include "game/characters/light_ai/light_ai_messages.h"
#include "network/formats/network_value_types.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace survivor_shot_process_test {

using namespace server_process_test;

constexpr int32_t kCreateShotType = 49;
constexpr int32_t kHitEffectsType = 28;
constexpr int32_t kPlayerBacktrackingType = 228;
constexpr int32_t kUpdateWeaponRecord = 152;
constexpr int32_t kUpdateMuzzleRecord = 154;
constexpr int32_t kUpdateMagazineRecord = 156;
constexpr auto kLimit = std::chrono::seconds(90);
constexpr float kStepSeconds = 1.0f / 60.0f;
constexpr const char* kShooterName = "Survivor A";
constexpr const char* kWatcherName = "Watcher B";
// The shooter starts this far north of the infected, beyond the reach of
// its notice and down the slope from it, and the watcher farther north
// still.
constexpr float kStartDistance = 30.0f;
constexpr float kWatcherBehind = 15.0f;
// How near the shooter walks before it fires: the rifle fires level with
// the body, so ground that rises or falls between them cannot lift the
// infected out of the shot.
constexpr float kShootingRange = 15.0f;
constexpr int kHitsWanted = 3;

uint16_t SurvivorShotRunPort() {
  return static_cast<uint16_t>(36000 + (::getpid() % 1200) * 24 + 20);
}

// Radians about the up axis, 0 along +z, growing towards +x.
float HeadingTowards(const Vector3& from, const Vector3& to) {
  return std::atan2(to.x - from.x, to.z - from.z);
}

// The turn from one heading to another, in (-pi, pi].
float TurnBetween(float from, float to) {
  float turn = std::remainder(to - from, 2.0f * std::numbers::pi_v<float>);
  if (turn <= -std::numbers::pi_v<float>) turn += 2.0f * std::numbers::pi_v<float>;
  return turn;
}

// The mission's start puts the two players' new survivors north of the
// infected the economy placed; their class, rifle, backpack and magazine
// are the sample's.
void PlaceThePlayers(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string positioned = "_position = [_position select 0, _position select 1, 0];";
  const size_t at = text.find(positioned);
  ASSERT_NE(at, std::string::npos);
  const std::string distance = std::to_string(static_cast<int>(kStartDistance));
  text.insert(
      at + positioned.size(),
      "\n\t_infected = nearestObjects [[560, 480], [\"ZombieM_Sample\"], 80];"
      "\n\tif (count _infected > 0) then {"
      "\n\t\t_at = getPos (_infected select 0);"
      "\n\t\t_position = [_at select 0, (_at select 1) + " +
          distance +
          ", 0];"
          "\n\t\tif (_name == \"" +
          kWatcherName + "\") then { _position = [_at select 0, (_at select 1) + " + distance +
          " + " + std::to_string(static_cast<int>(kWatcherBehind)) +
          ", 0]; };"
          "\n\t};"
          "\n\tdiag_log format [\"Survivor shot test: %1 starts at %2\", _name, _position];");
  std::ofstream(init, std::ios::trunc) << text;
}

std::string ReceivedTypes(const HeadlessClient& client) {
  std::map<int32_t, int> counts;
  for (const RecordedMessage& message : client.Received()) ++counts[message.type];
  std::string text;
  for (const auto& [type, count] : counts)
    text += std::to_string(type) + ":" + std::to_string(count) + " ";
  return text + "\n";
}

// The shots of the shooter the client was told of, in order.
std::vector<NetworkId> ShotsOf(const HeadlessClient& client, const NetworkId& shooter) {
  std::vector<NetworkId> shots;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kCreateShotType || message.record == nullptr) continue;
    const auto* const parent =
        Item<NetworkRef>(*message.record, message.type, "parent", NetworkDataType::Ref);
    if (parent == nullptr || NetworkId(*parent) != shooter) continue;
    if (const std::optional<NetworkId> id = ObjectMessageId(*message.record)) shots.push_back(*id);
  }
  return shots;
}

// Where the shooter's hits were, as the client was told of them.
std::vector<Vector3> HitsBy(const HeadlessClient& client, const NetworkId& shooter) {
  std::vector<Vector3> points;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kHitEffectsType || message.record == nullptr) continue;
    const auto* const owner =
        Item<NetworkRef>(*message.record, message.type, "owner", NetworkDataType::Ref);
    const auto* const pos =
        Item<Vector3>(*message.record, message.type, "pos", NetworkDataType::Vector);
    if (owner != nullptr && NetworkId(*owner) == shooter && pos != nullptr) points.push_back(*pos);
  }
  return points;
}

// The cartridges in the rifle's first muzzle's chamber, as the client
// last heard of the rifle.
int ChamberedIn(HeadlessClient& client, const NetworkId& rifle) {
  RemoteObjects::Entry* const entry = client.RemoteObject(rifle);
  NetworkMessage* const last = entry != nullptr ? RemoteObjects::LastMessage(*entry, 0) : nullptr;
  if (last == nullptr) return 0;
  const auto* const muzzles = Item<AutoArray<NetworkMessageRef>>(
      *last, kUpdateWeaponRecord, "muzzles", NetworkDataType::MessageArray);
  if (muzzles == nullptr || muzzles->Size() < 1 || (*muzzles)[0].Get() == nullptr) return 0;
  const auto* const chamber = Item<NetworkTransferAmmoInfoArray>(
      *(*muzzles)[0], kUpdateMuzzleRecord, "ammo", NetworkDataType::TransferAmmoInfoArray);
  return chamber != nullptr ? chamber->Size() : 0;
}

// The rounds left in the magazine, as the client last heard of it.
std::optional<int> RoundsIn(HeadlessClient& client, const NetworkId& magazine) {
  RemoteObjects::Entry* const entry = client.RemoteObject(magazine);
  NetworkMessage* const last = entry != nullptr ? RemoteObjects::LastMessage(*entry, 0) : nullptr;
  if (last == nullptr) return std::nullopt;
  const auto* const ammo = Item<NetworkTransferAmmoInfoArray>(
      *last, kUpdateMagazineRecord, "ammo", NetworkDataType::TransferAmmoInfoArray);
  if (ammo == nullptr) return std::nullopt;
  return ammo->Size();
}

// Whether the client's last word on the magazine puts it on the rifle.
bool OnTheRifle(const HeadlessClient& client, const NetworkId& magazine, const NetworkId& rifle) {
  const auto place = client.LastInventoryPlace(magazine);
  return place && place->type == InventoryPlace::kAttachment && place->parent == rifle;
}

std::string PlaceText(const HeadlessClient& client, const NetworkId& item) {
  const auto place = client.LastInventoryPlace(item);
  if (!place) return "none";
  return "type " + std::to_string(place->type) + " parent " + place->parent.ToString() + " row " +
         std::to_string(place->row) + " col " + std::to_string(place->col);
}

// What the shooter's player heard of its own character and of the
// infected, read as the messages come.
class ShooterView {
 public:
  explicit ShooterView(const HeadlessClient& client) : client_(client) {}
  void Update() {
    const std::vector<RecordedMessage>& received = client_.Received();
    for (; read_ < received.size(); ++read_) Read(received[read_]);
  }
  std::optional<NetworkId> Infected() const { return infected_; }
  std::optional<Vector3> InfectedAt() const { return infectedAt_; }
  // The character's place and heading as the server's answers to its
  // input steps gave them.
  std::optional<Vector3> Own() const { return own_; }
  float OwnHeading() const { return ownHeading_; }
  int Answers() const { return answers_; }

 private:
  void Read(const RecordedMessage& message) {
    if (message.record == nullptr) return;
    if (!infected_ && IsObjectCreationType(message.type)) {
      const auto* const type =
          Item<RString>(*message.record, message.type, "type", NetworkDataType::String);
      if (type != nullptr && std::strcmp(type->CStr(), "ZombieM_Sample") == 0) {
        infected_ = ObjectMessageId(*message.record);
        infectedAt_ = MessageVectorItem(*message.record, message.type, "position");
      }
      return;
    }
    if (message.type == NetworkMessageUpdatePositionLightAI::kType && infected_ &&
        ObjectMessageId(*message.record) == infected_) {
      if (const auto* const update =
              dynamic_cast<const NetworkMessageUpdatePositionLightAI*>(message.record.Get())) {
        infectedAt_ = update->position;
      }
      return;
    }
    if (message.type != kPlayerBacktrackingType ||
        ObjectMessageId(*message.record) != client_.OwnPerson())
      return;
    const std::optional<Vector3> position =
        MessageVectorItem(*message.record, message.type, "position");
    const std::optional<float> heading =
        MessageFloatItem(*message.record, message.type, "orientation");
    if (!position || !heading) return;
    ++answers_;
    own_ = *position;
    ownHeading_ = *heading;
  }

  const HeadlessClient& client_;
  size_t read_ = 0;
  std::optional<NetworkId> infected_;
  std::optional<Vector3> infectedAt_;
  std::optional<Vector3> own_;
  float ownHeading_ = 0.0f;
  int answers_ = 0;
};

class SurvivorShotProcess : public testing::Test {
 protected:
  void SetUp() override {
    RegisterLightAIMessageFormats();
    CopySample(dir_);
    PlaceThePlayers(dir_);
    std::vector<std::string> arguments = SampleArguments(true);
    arguments.push_back("-port=" + std::to_string(SurvivorShotRunPort()));
    server_.emplace(dir_.Path(), arguments);
    ASSERT_TRUE(server_->Started());
    port_ = WaitForSampleReady(*server_, dir_, std::chrono::seconds(240));
    ASSERT_TRUE(port_);
    UseOwnClientPort(static_cast<uint16_t>(SurvivorShotRunPort() + 2));
    ASSERT_TRUE(ConnectUntilPlaying(shooter_, *port_, kLimit, Report()));
    ASSERT_TRUE(ConnectUntilPlaying(watcher_, *port_, kLimit, Report()));
    shooter_.Controls();
    watcher_.Controls();
  }
  void TearDown() override {
    shooter_.Disconnect();
    watcher_.Disconnect();
    if (server_) StopClientsAndServer(*server_);
  }

  fs::path Report() const { return dir_.File("profile") / "vorn_server.RPT"; }
  void Pump() {
    shooter_.PumpFrame(kStepSeconds);
    watcher_.PumpFrame(kStepSeconds);
    view_.Update();
  }
  void PumpFor(std::chrono::milliseconds time) {
    const Clock::time_point end = Clock::now() + time;
    while (Clock::now() < end) {
      Pump();
      PauseBeforeNextLook();
    }
  }
  // Turns the shooter towards the infected a little each frame, by how
  // far its heading is off, and walks it nearer while it is out of range;
  // true once it stands in range pointing at the infected's body.
  bool ApproachAndAim() {
    const std::optional<Vector3> own = view_.Own();
    const std::optional<Vector3> infected = view_.InfectedAt();
    if (!own || !infected) return false;
    const float gap = HorizontalDistance(*own, *infected);
    const float off = TurnBetween(view_.OwnHeading(), HeadingTowards(*own, *infected));
    HeadlessInput& controls = shooter_.Controls();
    controls.Turn(std::clamp(3.0f * off, -1.5f, 1.5f));
    controls.SetAnalog(input_action::kWalkRunTemp, 1.0f);
    const bool inRange = gap <= kShootingRange;
    controls.Move(inRange ? 0.0f : 1.0f, 0.0f);
    return inRange && std::fabs(off) < std::atan2(0.2f, std::max(gap, 0.5f));
  }
  // The trigger held for one input step.
  void PullTrigger() {
    HeadlessInput& controls = shooter_.Controls();
    controls.Turn(0.0f);
    controls.Move(0.0f, 0.0f);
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
  std::string Situation() {
    std::string text =
        "shooter at " +
        (shooter_.OwnPerson() ? Where(shooter_, *shooter_.OwnPerson()) : std::string("-")) +
        ", infected " + (view_.Infected() ? view_.Infected()->ToString() : std::string("-")) +
        "\nshooter received " + ReceivedTypes(shooter_) + "watcher received " +
        ReceivedTypes(watcher_);
    return text + TempDir::Read(Report());
  }

  TempDir dir_;
  std::optional<ServerProcess> server_;
  std::optional<uint16_t> port_;
  HeadlessClient shooter_{ClientNamed(kShooterName, "76561190000000336")};
  HeadlessClient watcher_{ClientNamed(kWatcherName, "76561190000000337")};
  ShooterView view_{shooter_};
};

TEST_F(SurvivorShotProcess, ANewSurvivorLoadsItsStartMagazineAndEachShotHurtsTheInfected) {
  // The shooter's own survivor, its backpack, the magazine in it and the
  // rifle at its feet, as its player was told of them.
  std::optional<NetworkId> person;
  std::optional<NetworkId> backpack;
  std::optional<NetworkId> magazine;
  std::optional<NetworkId> rifle;
  ASSERT_TRUE(WaitFor(
      [&] {
        Pump();
        person = shooter_.OwnPerson();
        if (!person) return false;
        for (const NetworkId& id : AllCreatedOfClass(shooter_, "Backpack_Sample")) {
          const auto place = shooter_.LastInventoryPlace(id);
          if (place && place->parent == *person) backpack = id;
        }
        for (const NetworkId& id : AllCreatedOfClass(shooter_, "Mag_Sample30")) {
          const auto place = shooter_.LastInventoryPlace(id);
          if (backpack && place && place->type == InventoryPlace::kCargo &&
              place->parent == *backpack)
            magazine = id;
        }
        const std::optional<Vector3> own = view_.Own();
        for (const NetworkId& id : AllCreatedOfClass(shooter_, "SampleRifle")) {
          const auto place = shooter_.LastInventoryPlace(id);
          if (own && place && place->type == InventoryPlace::kGround &&
              HorizontalDistance(place->pos, *own) < 1.0f)
            rifle = id;
        }
        return magazine && rifle && view_.Infected() && watcher_.RemoteObject(*person) != nullptr;
      },
      kLimit))
      << Situation();
  EXPECT_GT(view_.Answers(), 0) << "the shooter's input steps are answered";

  // The rifle into the hands, then the magazine from the backpack into the
  // rifle: both players see it on the rifle, and the round it gave the
  // chamber.
  ASSERT_GE(shooter_.TakeToHands(*rifle), 0);
  ASSERT_TRUE(WaitFor(
      [&] {
        Pump();
        const auto place = watcher_.LastInventoryPlace(*rifle);
        return place && place->type == InventoryPlace::kHands && place->parent == *person;
      },
      kLimit))
      << "watcher: rifle " << PlaceText(watcher_, *rifle) << "\n"
      << Situation();
  ASSERT_GE(shooter_.LoadMagazine(*rifle, *magazine), 0);
  EXPECT_TRUE(WaitFor(
      [&] {
        Pump();
        return OnTheRifle(shooter_, *magazine, *rifle) && OnTheRifle(watcher_, *magazine, *rifle);
      },
      kLimit))
      << "shooter: magazine " << PlaceText(shooter_, *magazine) << "\nwatcher: magazine "
      << PlaceText(watcher_, *magazine) << "\nrifle " << rifle->ToString() << "\n"
      << Situation();
  ASSERT_TRUE(WaitFor(
      [&] {
        Pump();
        return ChamberedIn(shooter_, *rifle) == 1 && ChamberedIn(watcher_, *rifle) == 1;
      },
      kLimit))
      << Situation();

  // Aimed at the infected, each pull makes one server bullet the watcher
  // receives; each that hits raises the infected's damage. The next pull
  // waits for the round that refills the chamber to leave the magazine.
  std::optional<int> rounds;
  ASSERT_TRUE(WaitFor(
      [&] {
        Pump();
        rounds = RoundsIn(watcher_, *magazine);
        return rounds && *rounds > 0 && RoundsIn(shooter_, *magazine) == rounds;
      },
      kLimit))
      << Situation();
  int hits = 0;
  int pulls = 0;
  float damage = 0.0f;
  std::string trace;
  while (hits < kHitsWanted && pulls < 4 * kHitsWanted) {
    ASSERT_TRUE(WaitFor(
        [&] {
          Pump();
          return ApproachAndAim();
        },
        kLimit))
        << Situation();
    const size_t shotsBefore = ShotsOf(watcher_, *person).size();
    const size_t hitsBefore = HitsBy(watcher_, *person).size();
    PullTrigger();
    ++pulls;
    ASSERT_TRUE(WaitFor(
        [&] {
          Pump();
          return ShotsOf(watcher_, *person).size() == shotsBefore + 1;
        },
        std::chrono::seconds(10)))
        << "pull " << pulls << " made no shot the watcher received\n"
        << trace << Situation();
    // A shot that struck the infected: its effects at its body, then the
    // infected's damage, higher than before the shot.
    const bool struck = WaitFor(
        [&] {
          Pump();
          const std::vector<Vector3> points = HitsBy(watcher_, *person);
          for (size_t i = hitsBefore; i < points.size(); ++i) {
            if (HorizontalDistance(points[i], *view_.InfectedAt()) < 1.5f) return true;
          }
          return false;
        },
        std::chrono::milliseconds(500));
    const bool hurt = struck && WaitFor(
                                    [&] {
                                      Pump();
                                      return MostDamageOf(watcher_, *view_.Infected()) > damage;
                                    },
                                    std::chrono::seconds(3));
    trace += "pull " + std::to_string(pulls) + (struck ? " struck, damage " : " missed, damage ") +
             std::to_string(MostDamageOf(watcher_, *view_.Infected())) + "\n";
    EXPECT_EQ(hurt, struck) << "a hit leaves the infected's damage as it was\n" << trace;
    const int left = *rounds - pulls;
    EXPECT_TRUE(WaitFor(
        [&] {
          Pump();
          return RoundsIn(watcher_, *magazine) == left && RoundsIn(shooter_, *magazine) == left;
        },
        std::chrono::seconds(15)))
        << "both players see the magazine hold " << left << " rounds after pull " << pulls;
    if (!hurt) continue;
    ++hits;
    damage = MostDamageOf(watcher_, *view_.Infected());
    if (damage >= 1.0f) break;
  }
  EXPECT_TRUE(hits >= kHitsWanted || damage >= 1.0f) << trace << Situation();
  EXPECT_GT(damage, 0.0f) << trace;
  // The shooter's own client shows its own copies: no creation of them.
  EXPECT_TRUE(ShotsOf(shooter_, *person).empty()) << ReceivedTypes(shooter_);
  // Every round fired left the magazine the watcher sees on the rifle.
  EXPECT_TRUE(OnTheRifle(watcher_, *magazine, *rifle)) << PlaceText(watcher_, *magazine);
  // Every input step the shooter's client sent was answered, bar those
  // still on their way.
  PumpFor(std::chrono::milliseconds(500));
  EXPECT_GE(view_.Answers() + 30, shooter_.NextInputStep()) << view_.Answers() << " answers";
}

}  // namespace survivor_shot_process_test
