// Two players on the sample server, each with the sample's survivor as a
// player character, driven by the headless client's controls: each
// receives both characters' creation as player characters of the survivor
// class, standing on the ground where its player was preloaded; the steps
// one player runs forward are replayed on its character,
// each answered to its player under its number, and the other player sees
// the run's distance; the other one's aim turns its character by what its
// axis asked; a hammer one takes is seen in its hands by the other, and a
// grenade one takes is held by its character on the server, whose client
// pulls its pin; both characters come back where they were, with their
// backpacks, after a restart.

#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "models/shape_bank.h"
#include "network/formats/network_data_type.h"
#include "network/manager/inventory_location.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"
#include "tools/world_builder/world_description.h"

namespace player_characters_process_test {

using namespace server_process_test;

constexpr int32_t kPlayerCreateType = 225;
constexpr int32_t kPlayerPositionType = 227;
constexpr int32_t kPlayerBacktrackingType = 228;
constexpr auto kPlayerLimit = std::chrono::seconds(60);
// The input's fixed step on foot.
constexpr float kStepSeconds = 1.0f / 60.0f;
// The sample run's root translation a second (its movement bone's travel
// over the clip's length).
constexpr float kRunSpeed = 4.5f;
// One step of the heading's codec.
constexpr float kHeadingCodecStep = 0.02473695f;

uint16_t PlayerCharactersRunPort() { return static_cast<uint16_t>(33000 + (::getpid() % 1400) * 24 + 20); }

// The persons whose player character creation the client received, with
// their class.
struct CreatedPlayer {
  NetworkId id;
  std::string type;
};

std::vector<CreatedPlayer> CreatedPlayers(const HeadlessClient& client) {
  std::vector<CreatedPlayer> players;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kPlayerCreateType || message.record == nullptr) continue;
    const auto* const type =
        static_cast<const RString*>(MessageItemField(*message.record, message.type, "type", NetworkDataType::String));
    const std::optional<NetworkId> id = ObjectMessageId(*message.record);
    if (id) players.push_back({*id, type != nullptr ? type->CStr() : ""});
  }
  return players;
}

bool HasPlayerCreation(const HeadlessClient& client, const NetworkId& person) {
  for (const CreatedPlayer& player : CreatedPlayers(client)) {
    if (player.id == person) return true;
  }
  return false;
}

std::string DescribePlayerCreations(const HeadlessClient& client) {
  std::string text;
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const auto* const type =
        static_cast<const RString*>(MessageItemField(*message.record, message.type, "type", NetworkDataType::String));
    const std::optional<NetworkId> id = ObjectMessageId(*message.record);
    text += std::to_string(message.type) + " " + (type != nullptr ? type->CStr() : "?") + " " +
            (id ? id->ToString() : std::string("-")) + "\n";
  }
  return text;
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

// Where a character stood and which way it faced (radians about the up
// axis, 0 along +z).
struct Placement {
  Vector3 position;
  float heading = 0.0f;
};

std::string Describe(const Placement& placement) {
  return "(" + std::to_string(placement.position.x) + ", " + std::to_string(placement.position.y) + ", " +
         std::to_string(placement.position.z) + ") heading " + std::to_string(placement.heading);
}

// The placements the person's position updates carried, in arrival order
// (each completed from the ones before it).
std::vector<Placement> PositionUpdates(const HeadlessClient& client, const NetworkId& person) {
  std::vector<Placement> placements;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kPlayerPositionType || message.record == nullptr) continue;
    if (ObjectMessageId(*message.record) != std::optional<NetworkId>(person)) continue;
    const std::optional<Vector3> position = MessageVectorItem(*message.record, message.type, "position");
    const std::optional<float> heading = MessageFloatItem(*message.record, message.type, "orientation");
    if (position && heading) placements.push_back({*position, *heading});
  }
  return placements;
}

// The last placements of a series, one a line, for a failure's
// description.
std::string DescribeLast(const std::vector<Placement>& placements, size_t count = 8) {
  std::string text;
  for (size_t i = placements.size() > count ? placements.size() - count : 0; i < placements.size(); ++i) {
    text += Describe(placements[i]) + "\n";
  }
  return text;
}

// The backtracking states the client received: the input step each
// answers and where its character stood after it.
struct AnsweredStep {
  int32_t step = 0;
  Placement placement;
};

std::vector<AnsweredStep> AnsweredSteps(const HeadlessClient& client) {
  std::vector<AnsweredStep> steps;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kPlayerBacktrackingType || message.record == nullptr) continue;
    const std::optional<int32_t> step = MessageIntegerItem(*message.record, message.type, "inputTimestamp");
    const std::optional<Vector3> position = MessageVectorItem(*message.record, message.type, "position");
    const std::optional<float> heading = MessageFloatItem(*message.record, message.type, "orientation");
    if (step && position && heading) steps.push_back({*step, {*position, *heading}});
  }
  return steps;
}

// Where the client last had the sample car the demo parks by the spawn
// areas; none when it never received it.
std::optional<Vector3> SampleCarAt(const HeadlessClient& client) {
  const std::optional<NetworkId> car = CreatedOfClass(client, "Car_Sample");
  if (!car) return std::nullopt;
  std::optional<Vector3> at;
  for (const RecordedMessage& message : client.Received()) {
    if (message.record == nullptr || ObjectMessageId(*message.record) != *car) continue;
    for (const char* name : {"position", "pos", "createPosition"}) {
      if (const Vector3* const found = Item<Vector3>(*message.record, message.type, name, NetworkDataType::Vector)) {
        at = *found;
      }
    }
  }
  return at;
}

// Whether the point lies ahead of the placement within `reach` along its
// heading and `halfWidth` across it.
bool AheadOf(const Placement& from, const Vector3& point, float reach, float halfWidth) {
  const float dx = point.x - from.position.x;
  const float dz = point.z - from.position.z;
  const float along = dx * std::sin(from.heading) + dz * std::cos(from.heading);
  const float across = dx * std::cos(from.heading) - dz * std::sin(from.heading);
  return along > 0.0f && along < reach && std::fabs(across) < halfWidth;
}

std::string DescribeLast(const std::vector<AnsweredStep>& steps, size_t count = 8) {
  std::string text;
  for (size_t i = steps.size() > count ? steps.size() - count : 0; i < steps.size(); ++i) {
    text += std::to_string(steps[i].step) + " " + Describe(steps[i].placement) + "\n";
  }
  return text;
}

// The smallest turn from one heading to another, in (-pi, pi].
float HeadingChange(float from, float to) {
  float change = std::remainder(to - from, 2.0f * std::numbers::pi_v<float>);
  if (change <= -std::numbers::pi_v<float>) change += 2.0f * std::numbers::pi_v<float>;
  return change;
}

struct IdOrder {
  bool operator()(const NetworkId& a, const NetworkId& b) const {
    return a.creator != b.creator ? a.creator < b.creator : a.id < b.id;
  }
};
template <typename Value>
using ById = std::map<NetworkId, Value, IdOrder>;

// The class of each object whose creation the client received, by id.
ById<std::string> CreatedClasses(const HeadlessClient& client) {
  ById<std::string> classes;
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const auto* const type =
        static_cast<const RString*>(MessageItemField(*message.record, message.type, "type", NetworkDataType::String));
    const std::optional<NetworkId> id = ObjectMessageId(*message.record);
    if (id && type != nullptr) classes[*id] = type->CStr();
  }
  return classes;
}

// Where the object was when the client received its creation.
std::optional<Vector3> CreatedAt(const HeadlessClient& client, const NetworkId& object) {
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    if (ObjectMessageId(*message.record) != std::optional<NetworkId>(object)) continue;
    return MessageVectorItem(*message.record, message.type, "position");
  }
  return std::nullopt;
}

// One item of a person's inventory as a client last heard of it: its
// class, the kind of place, the class of what holds it (the person is
// "person") and where in it.
struct HeldItem {
  std::string type;
  int32_t place = 0;
  std::string holder;
  int32_t slot = -1;
  int32_t row = -1;
  int32_t column = -1;
  auto operator<=>(const HeldItem&) const = default;
};

std::string Describe(const std::vector<HeldItem>& items) {
  std::string text;
  for (const HeldItem& item : items) {
    text += item.type + " place " + std::to_string(item.place) + " in " + item.holder + " slot " +
            std::to_string(item.slot) + " at " + std::to_string(item.row) + "," + std::to_string(item.column) + "\n";
  }
  return text;
}

// What the person holds, on it and inside what it holds, sorted.
std::vector<HeldItem> InventoryOf(const HeadlessClient& client, const NetworkId& person) {
  const ById<std::string> classes = CreatedClasses(client);
  ById<HeadlessClient::RemoteInventoryPlace> places;
  for (const auto& [id, type] : classes) {
    if (const auto place = client.LastInventoryPlace(id)) places[id] = *place;
  }
  const auto heldBy = [&](const NetworkId& id, int depth, const auto& self) -> bool {
    const auto at = places.find(id);
    if (depth > 8 || at == places.end() || at->second.type == InventoryPlace::kGround) return false;
    return at->second.parent == person || self(at->second.parent, depth + 1, self);
  };
  std::vector<HeldItem> items;
  for (const auto& [id, place] : places) {
    if (!heldBy(id, 0, heldBy)) continue;
    const auto holder = classes.find(place.parent);
    items.push_back({classes.at(id), place.type,
                     place.parent == person ? "person" : (holder != classes.end() ? holder->second : "?"), place.slot,
                     place.row, place.col});
  }
  std::sort(items.begin(), items.end());
  return items;
}

int Occurrences(const std::string& text, const std::string& part, size_t from) {
  int count = 0;
  for (size_t at = text.find(part, from); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

class PlayerCharactersProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    CopySample(dir_);
    ASSERT_NO_FATAL_FAILURE(PrepareMission(dir_.File("mpmissions") / "demo.SampleIsland"));
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(JoinBoth());
  }
  void TearDown() override {
    // A failed start leaves the clients unmade.
    if (first_) first_->Disconnect();
    if (second_) second_->Disconnect();
    if (server_) StopClientsAndServer(*server_);
  }

  // A test's own additions to the copied demo mission.
  virtual void PrepareMission(const fs::path&) {}

  void StartServer() {
    reportBefore_ = ReportLogSize(dir_);
    server_.emplace(dir_.Path(), SampleArgumentsOnPort(PlayerCharactersRunPort()));
    ASSERT_TRUE(server_->Started());
    port_ = WaitForSampleReady(*server_, dir_, kPlayerLimit, {}, reportBefore_);
    ASSERT_TRUE(port_);
  }
  // Both players join; both characters are made and known to both clients
  // as player characters.
  void JoinBoth() {
    first_.emplace(ClientNamed("Player A", "76561190000000268"));
    second_.emplace(ClientNamed("Player B", "76561190000000269"));
    UseOwnClientPort(static_cast<uint16_t>(PlayerCharactersRunPort() + 2));
    ASSERT_TRUE(ConnectUntilPlaying(*first_, *port_, kPlayerLimit, Report()));
    ASSERT_TRUE(ConnectUntilPlaying(*second_, *port_, kPlayerLimit, Report()));
    ASSERT_TRUE(WaitFor(
        [&] {
          Pump();
          firstPerson_ = first_->OwnPerson();
          secondPerson_ = second_->OwnPerson();
          if (!firstPerson_ || !secondPerson_) return false;
          for (const HeadlessClient* client : {&*first_, &*second_}) {
            if (!HasPlayerCreation(*client, *firstPerson_) || !HasPlayerCreation(*client, *secondPerson_)) return false;
          }
          return true;
        },
        kPlayerLimit))
        << "first, own person " << (firstPerson_ ? firstPerson_->ToString() : std::string("none")) << ":\n"
        << DescribePlayerCreations(*first_) << "second, own person "
        << (secondPerson_ ? secondPerson_->ToString() : std::string("none")) << ":\n"
        << DescribePlayerCreations(*second_) << TempDir::Read(Report());
  }

  fs::path Report() const { return dir_.File("profile") / "vorn_server.RPT"; }
  void Pump() {
    first_->PumpFrame(kStepSeconds);
    second_->PumpFrame(kStepSeconds);
  }
  // Pumps both clients until the client's controls have sent `steps` more
  // input steps; answers how many went out (a slow frame may send two).
  int32_t PumpSteps(HeadlessClient& client, int32_t steps) {
    const int32_t until = client.NextInputStep() + steps;
    const int32_t from = client.NextInputStep();
    EXPECT_TRUE(WaitFor(
        [&] {
          Pump();
          return client.NextInputStep() >= until;
        },
        kPlayerLimit))
        << "input steps sent " << client.NextInputStep();
    return client.NextInputStep() - from;
  }
  // Where the client's character stands once its answered steps show it
  // still for half a second; none when it does not come to rest in time.
  std::optional<Placement> PumpUntilAtRest(HeadlessClient& client) {
    // Only answers to steps sent from now on count: a loaded server answers
    // a burst of earlier steps in one frame, all at one placement, while the
    // character is still on its way.
    const int32_t from = client.NextInputStep();
    std::optional<Placement> rest;
    const bool still = WaitFor(
        [&] {
          Pump();
          const std::vector<AnsweredStep> answered = AnsweredSteps(client);
          constexpr size_t kStill = 30;
          if (answered.size() < kStill || answered[answered.size() - kStill].step < from)
            return false;
          const AnsweredStep& last = answered.back();
          for (size_t i = answered.size() - kStill; i < answered.size(); ++i) {
            if ((answered[i].placement.position - last.placement.position).Size() > 1e-3f ||
                answered[i].placement.heading != last.placement.heading) {
              return false;
            }
          }
          rest = last.placement;
          return true;
        },
        kPlayerLimit);
    if (!still) return std::nullopt;
    return rest;
  }

  TempDir dir_;
  // The report log's size before the server's last start.
  size_t reportBefore_ = 0;
  std::optional<ServerProcess> server_;
  std::optional<uint16_t> port_;
  std::optional<HeadlessClient> first_;
  std::optional<HeadlessClient> second_;
  std::optional<NetworkId> firstPerson_;
  std::optional<NetworkId> secondPerson_;
};

TEST_F(PlayerCharactersProcess, EachPlayerReceivesBothCharactersAsPlayerCharactersOfTheSurvivorClass) {
  for (const HeadlessClient* client : {&*first_, &*second_}) {
    for (const CreatedPlayer& player : CreatedPlayers(*client)) {
      if (player.id == *firstPerson_ || player.id == *secondPerson_) {
        EXPECT_EQ(player.type, "SurvivorM_Sample") << player.id.ToString();
      }
    }
  }
  const std::string report = TempDir::Read(Report());
  EXPECT_EQ(report.find("VornPlayerType create funtion: VornPlayerTypeCreate not found"), std::string::npos)
      << report;
}

// The sample island's terrain, built here from the description the
// server's world was built from, for the height of the ground under a
// character.
class SampleIslandGround {
 public:
  SampleIslandGround() : landscape_(CreateLandscape(nullptr, nullptr)) {
    InstallLandscapeObjectSeams(landscape_.get());
    built_ = world_builder::BuildWorld(vorn::test::ReadSourceFile("data/sample/worlds/sampleisland.json"),
                                       "sampleisland.json", *landscape_, world_, error_);
  }
  ~SampleIslandGround() {
    InstallLandscapeObjectSeams(nullptr);
    zrn::ForgetWorld(landscape_.get());
    world_.objects.reset();
    landscape_.reset();
    GShapeBank().ClearCaches();
  }
  SampleIslandGround(const SampleIslandGround&) = delete;
  SampleIslandGround& operator=(const SampleIslandGround&) = delete;

  bool Built() const { return built_; }
  const std::string& Error() const { return error_; }
  float SurfaceY(const Vector3& at) const { return landscape_->SurfaceY(at.x, at.z); }

 private:
  LandscapeHandle landscape_;
  world_builder::BuiltWorld world_;
  std::string error_;
  bool built_ = false;
};

// Where the login queue preloaded the named player's character.
std::optional<Vector3> PreloadedAt(const std::string& report, const std::string& name) {
  const size_t at = report.find("LOGINQUEUE: Player " + name + " (");
  if (at == std::string::npos) return std::nullopt;
  const size_t position = report.find("preloading at: ", at);
  if (position == std::string::npos) return std::nullopt;
  Vector3 place;
  if (std::sscanf(report.c_str() + position, "preloading at: %f %f %f", &place.x, &place.y, &place.z) != 3) {
    return std::nullopt;
  }
  return place;
}

// A new character starts where the login queue preloaded its player, its
// model's base on the ground there, and stands on it.
TEST_F(PlayerCharactersProcess, ANewCharacterStandsOnTheGroundItWasPreloadedAt) {
  first_->Controls().Move(0.0f, 0.0f);
  PumpSteps(*first_, 30);
  const std::optional<Placement> rest = PumpUntilAtRest(*first_);
  ASSERT_TRUE(rest) << "A never stood still\n" << ReceivedTypes(*first_);
  const std::string report = TempDir::Read(Report());
  const std::optional<Vector3> preloaded = PreloadedAt(report, "Player A");
  ASSERT_TRUE(preloaded) << report;
  const std::optional<Vector3> created = CreatedAt(*first_, *firstPerson_);
  ASSERT_TRUE(created);
  const std::string where = "preloaded at (" + std::to_string(preloaded->x) + ", " + std::to_string(preloaded->y) +
                            ", " + std::to_string(preloaded->z) + "), created at (" + std::to_string(created->x) +
                            ", " + std::to_string(created->y) + ", " + std::to_string(created->z) +
                            "), stands at " + Describe(*rest);
  EXPECT_LT(std::hypot(rest->position.x - preloaded->x, rest->position.z - preloaded->z), 0.1f) << where;
  // The survivor is modelled standing on its origin: it is created with its
  // feet on that ground, and its controller keeps them there.
  EXPECT_NEAR(created->y, preloaded->y, 0.05f) << where;
  EXPECT_NEAR(rest->position.y, preloaded->y, 0.1f) << where;
}

TEST_F(PlayerCharactersProcess, ARunIsAnsweredStepByStepAndTheOtherPlayerSeesItsDistance) {
  HeadlessInput& controls = first_->Controls();
  // Standing still first: where A starts and which way it faces.
  PumpSteps(*first_, 30);
  std::optional<Placement> start = PumpUntilAtRest(*first_);
  ASSERT_TRUE(start) << "A never stood still\n" << ReceivedTypes(*first_);
  // The sample car is parked by the spawn areas: a start facing it turns a
  // quarter first, so that the run is on open ground.
  if (const std::optional<Vector3> car = SampleCarAt(*first_); car && AheadOf(*start, *car, 15.0f, 3.0f)) {
    controls.Turn(1.0f);
    PumpSteps(*first_, 95);
    controls.Turn(0.0f);
    start = PumpUntilAtRest(*first_);
    ASSERT_TRUE(start) << "A never stood still after turning\n" << ReceivedTypes(*first_);
  }
  const int32_t firstForward = first_->NextInputStep();
  controls.Move(1.0f, 0.0f);
  const int32_t forwardSteps = PumpSteps(*first_, 120);
  controls.Move(0.0f, 0.0f);
  const std::optional<Placement> end = PumpUntilAtRest(*first_);
  ASSERT_TRUE(end) << "A never stopped\n" << ReceivedTypes(*first_);

  // Each step is answered, in rising order, up to the last one sent.
  const std::vector<AnsweredStep> answered = AnsweredSteps(*first_);
  ASSERT_FALSE(answered.empty());
  for (size_t i = 1; i < answered.size(); ++i) {
    EXPECT_GT(answered[i].step, answered[i - 1].step) << "answer " << i;
  }
  EXPECT_GE(answered.back().step, firstForward + forwardSteps - 1);

  // The other player's last update of A: moved along A's heading by the
  // run's distance over the forward steps.
  std::vector<Placement> seen;
  ASSERT_TRUE(WaitFor(
      [&] {
        Pump();
        seen = PositionUpdates(*second_, *firstPerson_);
        return !seen.empty() && (seen.back().position - end->position).Size() < 1e-2f;
      },
      kPlayerLimit))
      << "position updates of A at B: " << seen.size() << (seen.empty() ? "" : " last " + Describe(seen.back()))
      << "; A at rest " << Describe(*end) << "\n"
      << ReceivedTypes(*second_) << "start " << Describe(*start) << "\nB saw:\n" << DescribeLast(seen) << "A answered:\n"
      << DescribeLast(AnsweredSteps(*first_));
  const Vector3 heading(std::sin(start->heading), 0.0f, std::cos(start->heading));
  const Vector3 moved = seen.back().position - start->position;
  const float along = moved.x * heading.x + moved.z * heading.z;
  const float expected = kRunSpeed * kStepSeconds * static_cast<float>(forwardSteps);
  EXPECT_NEAR(along, expected, 0.1f * expected) << "from " << Describe(*start) << " to " << Describe(seen.back());
  EXPECT_LT(std::fabs(moved.x * heading.z - moved.z * heading.x), 0.1f * expected) << "sideways";
}

// How far a series of placements were over the ground under them
// (negative: under it), at the lowest and the highest, and where. A
// character's controller stands its place, the feet, on the ground.
class FeetOverGround {
 public:
  // Placements within `clearance` of `obstacle` are not counted: a run
  // may climb what stands there, whose top is no ground.
  explicit FeetOverGround(const SampleIslandGround& ground, std::optional<Vector3> obstacle = std::nullopt,
                          float clearance = 0.0f)
      : ground_(ground), obstacle_(obstacle), clearance_(clearance) {}
  void Add(const Placement& placement, const std::string& what) {
    if (obstacle_ && std::hypot(placement.position.x - obstacle_->x, placement.position.z - obstacle_->z) < clearance_) {
      return;
    }
    const float surface = ground_.SurfaceY(placement.position);
    const float over = placement.position.y - surface;
    const std::string where = what + " " + Describe(placement) + ", ground " + std::to_string(surface) + "\n";
    if (!lowest_ || over < *lowest_) lowestAt_ = where;
    if (!highest_ || over > *highest_) highestAt_ = where;
    lowest_ = std::min(lowest_.value_or(over), over);
    highest_ = std::max(highest_.value_or(over), over);
    lowestGround_ = std::min(lowestGround_.value_or(surface), surface);
    highestGround_ = std::max(highestGround_.value_or(surface), surface);
  }
  float Lowest() const { return lowest_.value_or(0.0f); }
  float Highest() const { return highest_.value_or(0.0f); }
  float GroundRise() const { return highestGround_.value_or(0.0f) - lowestGround_.value_or(0.0f); }
  std::string Describe() const { return "lowest " + lowestAt_ + "highest " + highestAt_; }

 private:
  static std::string Describe(const Placement& placement) { return player_characters_process_test::Describe(placement); }
  const SampleIslandGround& ground_;
  const std::optional<Vector3> obstacle_;
  const float clearance_;
  std::optional<float> lowest_;
  std::optional<float> highest_;
  std::optional<float> lowestGround_;
  std::optional<float> highestGround_;
  std::string lowestAt_;
  std::string highestAt_;
};

// A long run forward from either spawn area climbs the island's ridge:
// every step its player is answered, and every update the other player
// receives, has the character's feet on the ground under it (its
// controller's box may stand it on the highest point under its footprint,
// so up to a metre over the ground under its centre).
TEST_F(PlayerCharactersProcess, ARunningCharacterFollowsTheGroundForItsPlayerAndTheOther) {
  const SampleIslandGround ground;
  ASSERT_TRUE(ground.Built()) << ground.Error();
  HeadlessInput& controls = first_->Controls();
  PumpSteps(*first_, 30);
  const std::optional<Placement> start = PumpUntilAtRest(*first_);
  ASSERT_TRUE(start) << "A never stood still\n" << ReceivedTypes(*first_);
  const int32_t firstForward = first_->NextInputStep();
  controls.Move(1.0f, 0.0f);
  // The run lasts until its answers show 115 m covered (about 25 s of
  // running, enough to reach the ridge from either spawn area): a loaded
  // machine answers fewer of the steps sent in a time.
  const auto covered = [&] {
    const std::vector<AnsweredStep> answered = AnsweredSteps(*first_);
    if (answered.empty()) return 0.0f;
    const Vector3& at = answered.back().placement.position;
    return std::hypot(at.x - start->position.x, at.z - start->position.z);
  };
  // An overloaded server simulates less than the time that passes (its
  // frame time is capped), so the run is bounded by a generous time, not
  // by a count of steps sent.
  WaitFor(
      [&] {
        PumpSteps(*first_, 60);
        return covered() >= 115.0f;
      },
      4 * kPlayerLimit);
  controls.Move(0.0f, 0.0f);
  const std::optional<Placement> end = PumpUntilAtRest(*first_);
  ASSERT_TRUE(end) << "A never stopped\n" << ReceivedTypes(*first_);
  EXPECT_GT(std::hypot(end->position.x - start->position.x, end->position.z - start->position.z), 80.0f)
      << "from " << Describe(*start) << " to " << Describe(*end);

  // The sample car stands by one spawn area: a run from there may climb
  // over it (its roof 1.6 m up), which says nothing of the ground.
  const std::optional<Vector3> car = SampleCarAt(*first_);
  constexpr float kCarClearance = 4.0f;
  FeetOverGround answered(ground, car, kCarClearance);
  for (const AnsweredStep& step : AnsweredSteps(*first_)) {
    if (step.step >= firstForward) answered.Add(step.placement, "answer " + std::to_string(step.step));
  }
  // The feet must stay within -0.25 ... 1 m of the ground: a body held at
  // one height fails that over any rise above 1.25 m, whichever spawn area
  // the run starts from.
  ASSERT_GT(answered.GroundRise(), 1.5f) << "the run crossed no hill: " << answered.Describe();
  EXPECT_GT(answered.Lowest(), -0.25f) << "A's own answers sank under the ground: " << answered.Describe();
  EXPECT_LT(answered.Highest(), 1.0f) << "A's own answers rose over the ground: " << answered.Describe();

  std::vector<Placement> seen;
  ASSERT_TRUE(WaitFor(
      [&] {
        Pump();
        seen = PositionUpdates(*second_, *firstPerson_);
        return !seen.empty() && (seen.back().position - end->position).Size() < 1e-2f;
      },
      kPlayerLimit))
      << "B saw:\n" << DescribeLast(seen) << "A at rest " << Describe(*end);
  FeetOverGround seenByOther(ground, car, kCarClearance);
  for (const Placement& placement : seen) seenByOther.Add(placement, "seen by B");
  EXPECT_GT(seenByOther.Lowest(), -0.25f) << "B saw A under the ground: " << seenByOther.Describe();
  EXPECT_LT(seenByOther.Highest(), 1.0f) << "B saw A over the ground: " << seenByOther.Describe();
}

TEST_F(PlayerCharactersProcess, AnAimAxisHeldForASecondTurnsTheCharacterOneRadianForTheOtherPlayer) {
  HeadlessInput& controls = second_->Controls();
  PumpSteps(*second_, 30);
  const std::optional<Placement> start = PumpUntilAtRest(*second_);
  ASSERT_TRUE(start) << "B never stood still\n" << ReceivedTypes(*second_);
  // One radian a second for 60 steps of 1/60 s, then nothing.
  controls.Turn(1.0f);
  const int32_t turningSteps = PumpSteps(*second_, 60);
  controls.Turn(0.0f);
  const std::optional<Placement> end = PumpUntilAtRest(*second_);
  ASSERT_TRUE(end) << "B never stopped turning\n" << ReceivedTypes(*second_);

  std::vector<Placement> seen;
  ASSERT_TRUE(WaitFor(
      [&] {
        Pump();
        seen = PositionUpdates(*first_, *secondPerson_);
        return !seen.empty() && std::fabs(HeadingChange(seen.back().heading, end->heading)) <= kHeadingCodecStep;
      },
      kPlayerLimit))
      << "position updates of B at A: " << seen.size() << (seen.empty() ? "" : " last " + Describe(seen.back()))
      << "; B at rest " << Describe(*end) << "\n"
      << ReceivedTypes(*first_);
  // Turning right carries the facing from +z towards +x, the character's
  // right: the heading grows. A slow frame may have sent one more turning
  // step.
  const float expected = kStepSeconds * static_cast<float>(turningSteps);
  EXPECT_NEAR(HeadingChange(start->heading, seen.back().heading), expected, kHeadingCodecStep)
      << "from " << Describe(*start) << " to " << Describe(seen.back()) << " in " << turningSteps << " steps";
  EXPECT_LT((seen.back().position - start->position).Size(), 0.05f) << "turning on the spot";
}

TEST_F(PlayerCharactersProcess, BothCharactersComeBackWhereTheyWereWithTheirBackpacksAfterARestart) {
  // A runs a second, B turns a radian: places of their own, not the
  // spawn's.
  first_->Controls().Move(1.0f, 0.0f);
  second_->Controls().Turn(1.0f);
  PumpSteps(*first_, 60);
  first_->Controls().Move(0.0f, 0.0f);
  second_->Controls().Turn(0.0f);
  const std::optional<Placement> firstLeft = PumpUntilAtRest(*first_);
  const std::optional<Placement> secondLeft = PumpUntilAtRest(*second_);
  ASSERT_TRUE(firstLeft && secondLeft);
  std::vector<HeldItem> firstItems;
  std::vector<HeldItem> secondItems;
  ASSERT_TRUE(WaitFor(
      [&] {
        Pump();
        firstItems = InventoryOf(*first_, *firstPerson_);
        secondItems = InventoryOf(*second_, *secondPerson_);
        return firstItems.size() == 4 && secondItems.size() == 4;
      },
      kPlayerLimit))
      << "A holds:\n"
      << Describe(firstItems) << "B holds:\n"
      << Describe(secondItems);
  // The mission's backpack on the person, the hammer, the beans and the
  // rifle's magazine in it.
  for (const std::vector<HeldItem>* items : {&firstItems, &secondItems}) {
    std::map<std::string, HeldItem> byClass;
    for (const HeldItem& item : *items) byClass[item.type] = item;
    EXPECT_EQ(byClass["Backpack_Sample"].place, InventoryPlace::kAttachment) << Describe(*items);
    EXPECT_EQ(byClass["Backpack_Sample"].holder, "person") << Describe(*items);
    for (const char* inside : {"Hammer", "CannedBeans", "Mag_Sample30"}) {
      EXPECT_EQ(byClass[inside].place, InventoryPlace::kCargo) << inside << "\n" << Describe(*items);
      EXPECT_EQ(byClass[inside].holder, "Backpack_Sample") << inside << "\n" << Describe(*items);
    }
  }

  first_->Disconnect();
  second_->Disconnect();
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::string report = TempDir::Read(Report());
        return report.find("DISCONNECT: Player Player A (uid: 76561190000000268)", reportBefore_) != std::string::npos &&
               report.find("DISCONNECT: Player Player B (uid: 76561190000000269)", reportBefore_) != std::string::npos;
      },
      kPlayerLimit))
      << TempDir::Read(Report());
  StopClientsAndServer(*server_);
  fs::remove_all(dir_.Path() / "tmp");
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(JoinBoth());

  // Both loaded from the store, neither made anew.
  ASSERT_TRUE(WaitFor(
      [&] {
        Pump();
        return Occurrences(TempDir::Read(Report()), "<LOAD EXISTING CHAR>:", reportBefore_) >= 2;
      },
      kPlayerLimit))
      << TempDir::Read(Report()).substr(reportBefore_);
  const std::string report = TempDir::Read(Report()).substr(reportBefore_);
  EXPECT_EQ(report.find("<LOAD NEW CHAR>:"), std::string::npos) << report;
  EXPECT_EQ(report.find("starts with Backpack_Sample"), std::string::npos) << "a new character was made\n" << report;

  // Each where it stood and facing as it did, with what it held.
  first_->Controls();
  second_->Controls();
  PumpSteps(*first_, 30);
  const std::optional<Placement> firstBack = PumpUntilAtRest(*first_);
  const std::optional<Placement> secondBack = PumpUntilAtRest(*second_);
  ASSERT_TRUE(firstBack && secondBack);
  for (const auto& [left, back] : {std::pair{*firstLeft, *firstBack}, std::pair{*secondLeft, *secondBack}}) {
    EXPECT_LT((back.position - left.position).Size(), 0.05f) << Describe(left) << " came back at " << Describe(back);
    EXPECT_LE(std::fabs(HeadingChange(left.heading, back.heading)), kHeadingCodecStep)
        << Describe(left) << " came back at " << Describe(back);
  }
  std::vector<HeldItem> firstBackItems;
  std::vector<HeldItem> secondBackItems;
  EXPECT_TRUE(WaitFor(
      [&] {
        Pump();
        firstBackItems = InventoryOf(*first_, *firstPerson_);
        secondBackItems = InventoryOf(*second_, *secondPerson_);
        return firstBackItems == firstItems && secondBackItems == secondItems;
      },
      kPlayerLimit))
      << "A held:\n"
      << Describe(firstItems) << "and holds:\n"
      << Describe(firstBackItems) << "B held:\n"
      << Describe(secondItems) << "and holds:\n"
      << Describe(secondBackItems);
}

// The same two players with a hammer and a pinned grenade lying 1 m in
// front of A's new character.
class PlayerHandsProcess : public PlayerCharactersProcess {
 protected:
  // An object of the class the client saw made within 3 m of the person
  // and not held by anything since.
  static std::optional<NetworkId> LyingNear(const HeadlessClient& client, const NetworkId& person,
                                            const std::string& className) {
    const std::optional<Vector3> own = CreatedAt(client, person);
    if (!own) return std::nullopt;
    for (const auto& [id, type] : CreatedClasses(client)) {
      const std::optional<Vector3> at = CreatedAt(client, id);
      const auto place = client.LastInventoryPlace(id);
      const bool held = place && place->type != InventoryPlace::kGround;
      if (type == className && !held && at && (*at - *own).Size() < 3.0f) return id;
    }
    return std::nullopt;
  }

  void PrepareMission(const fs::path& mission) override {
    const fs::path file = mission / "init.sqf";
    std::string content = TempDir::Read(file);
    const std::string anchor = "_id selectPlayer _character;";
    const size_t at = content.find(anchor);
    ASSERT_NE(at, std::string::npos) << file;
    content.insert(at + anchor.size(),
                   "\n\tif (_name == \"Player A\") then {"
                   "\n\t\tdemoHandHammer = createVehicle [\"Hammer\", _character modelToWorld [0, 1, 0], [], 0, \"NONE\"];"
                   "\n\t\tdiag_log format [\"Player hands: a hammer at %1\", getPos demoHandHammer];"
                   "\n\t\tdemoHandGrenade = createVehicle [\"SampleGrenade\", _character modelToWorld [0.5, 1, 0], [], 0, "
                   "\"NONE\"];"
                   "\n\t};");
    std::ofstream(file, std::ios::trunc) << content;
  }
};

TEST_F(PlayerHandsProcess, AHammerOnePlayerTakesIsSeenInItsHandsByTheOther) {
  // The hammer at A's feet, not the house's loot nor the one in the
  // backpack.
  std::optional<NetworkId> hammer;
  ASSERT_TRUE(WaitFor(
      [&] {
        Pump();
        hammer = LyingNear(*first_, *firstPerson_, "Hammer");
        return hammer.has_value();
      },
      kPlayerLimit))
      << DescribePlayerCreations(*first_) << TempDir::Read(Report());
  ASSERT_GE(first_->TakeToHands(*hammer), 0);

  std::optional<HeadlessClient::RemoteInventoryPlace> seen;
  EXPECT_TRUE(WaitFor(
      [&] {
        Pump();
        seen = second_->LastInventoryPlace(*hammer);
        return seen && seen->type == InventoryPlace::kHands;
      },
      kPlayerLimit))
      << "B last saw the hammer in place " << (seen ? seen->type : -1) << "\n"
      << TempDir::Read(Report());
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->parent, *firstPerson_);
  EXPECT_EQ(seen->item, *hammer);
}


// Only what the server's person holds offers its hand actions: the
// grenade's pin is pulled only from the holder's hands.
TEST_F(PlayerHandsProcess, AGrenadeASurvivorTakesIsHeldByTheServersPersonWhoseClientPullsItsPin) {
  constexpr int32_t kUnpinGrenadeAction = 110;
  constexpr int32_t kUpdateItemGrenadeType = 171;
  std::optional<NetworkId> grenade;
  ASSERT_TRUE(WaitFor(
      [&] {
        Pump();
        grenade = LyingNear(*first_, *firstPerson_, "SampleGrenade");
        return grenade.has_value();
      },
      kPlayerLimit))
      << DescribePlayerCreations(*first_) << TempDir::Read(Report());
  // The actions go with the player's input steps, which start from an
  // empty input first.
  first_->Controls();
  PumpSteps(*first_, 30);
  ASSERT_GE(first_->TakeToHands(*grenade), 0);
  std::optional<HeadlessClient::RemoteInventoryPlace> seen;
  ASSERT_TRUE(WaitFor(
      [&] {
        Pump();
        seen = second_->LastInventoryPlace(*grenade);
        return seen && seen->type == InventoryPlace::kHands && seen->parent == *firstPerson_;
      },
      kPlayerLimit))
      << "B last saw the grenade in place " << (seen ? seen->type : -1) << "\n"
      << TempDir::Read(Report()).substr(reportBefore_);

  const auto pinState = [&](const HeadlessClient& client) {
    std::optional<int32_t> state;
    for (const RecordedMessage& message : client.Received()) {
      if (message.type != kUpdateItemGrenadeType || message.record == nullptr) continue;
      if (ObjectMessageId(*message.record) != *grenade) continue;
      if (const std::optional<int32_t> now = MessageIntegerItem(*message.record, message.type, "state")) state = now;
    }
    return state;
  };
  // A slow server may drop an input message with the action in it: the
  // pull is asked again each second until the other player sees it.
  bool unpinned = false;
  for (auto until = std::chrono::steady_clock::now() + kPlayerLimit;
       !unpinned && std::chrono::steady_clock::now() < until;) {
    ASSERT_GE(first_->PerformAction(kUnpinGrenadeAction, *grenade), 0);
    unpinned = WaitFor(
        [&] {
          Pump();
          return pinState(*second_) == 1;
        },
        std::chrono::seconds(1));
  }
  const std::string report = TempDir::Read(Report()).substr(reportBefore_);
  EXPECT_TRUE(unpinned) << "B last saw the grenade in state " << pinState(*second_).value_or(-1) << "\n" << report;
  EXPECT_EQ(report.find("action refused: action 110"), std::string::npos) << report;
  seen = second_->LastInventoryPlace(*grenade);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->type, InventoryPlace::kHands) << "still in A's hands";
}

}  // namespace player_characters_process_test
