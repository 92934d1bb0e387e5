// The sample's infected hunting a player in the running server. The
// chaser's character starts 40 m from the calm infected and walks into
// the front of its view: its alert passes from "Attracted" to "Alerted"
// (the report's lines of its behaviour switch), the chaser walks away and
// the infected, pathing on the mesh, comes within 3 m of it. A watching
// player, standing far beyond the infected's sight so that it is never a
// second target, sees the infected move by its position updates. The
// chaser then runs behind the sample's wall, and the infected's way to it
// leads round the wall's end, every replicated place on the mesh. An
// infected that reaches a player standing still hits him. A soldier's
// rifle shot 30 m behind the calm infected turns it towards the shooter.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "core/zrn/input_stream.h"
#include "game/characters/input_actions.h"
#include "game/characters/light_ai/light_ai_messages.h"
#include "navmesh/navmesh_path_query.h"
#include "navmesh/path_graph_filter.h"
#include "navmesh/path_graph_navmesh.h"
#include "network/formats/network_data_type.h"
#include "network/manager/network_client.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/sample_rifle_arming.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr int32_t kPlayerPositionType = 227;
constexpr int32_t kPlayerBacktrackingType = 228;
constexpr auto kConnectLimit = std::chrono::seconds(90);
constexpr auto kAlertLimit = std::chrono::seconds(60);
constexpr auto kCatchLimit = std::chrono::seconds(60);
constexpr auto kWatchLimit = std::chrono::seconds(60);
constexpr auto kDetourLimit = std::chrono::seconds(120);
constexpr float kStepSeconds = 1.0f / 60.0f;
constexpr const char* kChaserName = "Chaser A";
constexpr const char* kWatcherName = "Watcher B";
// Where the chaser starts, from the infected.
constexpr float kStartDistance = 40.0f;
// Farther than this between two position updates, the infected was put
// ahead rather than walked.
constexpr float kLongestWalkBetweenUpdates = 6.0f;
// How far behind the calm infected the shot is fired.
constexpr float kShotDistance = 30.0f;
// The watcher's place: on the ridge, over 220 m west of the infected's
// zone and nearly 200 m from the wall, beyond the 150 m of the infected's
// farthest sight wherever the chase leads.
constexpr float kWatcherX = 340.0f;
constexpr float kWatcherZ = 440.0f;

uint16_t ChaseRunPort() { return static_cast<uint16_t>(52000 + (::getpid() % 500) * 24 + 18); }

// Radians about the up axis, 0 along +z, growing towards +x.
float HeadingTowards(const Vector3& from, const Vector3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

// The turn from one heading to another, in (-pi, pi].
float TurnBetween(float from, float to) {
  float turn = std::remainder(to - from, 2.0f * std::numbers::pi_v<float>);
  if (turn <= -std::numbers::pi_v<float>) turn += 2.0f * std::numbers::pi_v<float>;
  return turn;
}

std::string Describe(const Vector3& place) {
  char text[64];
  std::snprintf(text, sizeof text, "[%.2f %.2f %.2f]", static_cast<double>(place.x), static_cast<double>(place.y),
                static_cast<double>(place.z));
  return text;
}

std::string Describe(const std::vector<Vector3>& places) {
  std::string text;
  const size_t step = places.size() > 60 ? places.size() / 60 : 1;
  for (size_t i = 0; i < places.size(); i += step) text += Describe(places[i]) + " ";
  return text + "\n";
}

// The sample's wall: 10 m long at (520, 360), turned by 10 degrees.
struct SampleWall {
  Vector3 centre{520.0f, 0.0f, 360.0f};
  float heading = 10.0f * std::numbers::pi_v<float> / 180.0f;
  Vector3 Along() const { return {std::cos(heading), 0.0f, -std::sin(heading)}; }
  // Its north face's side.
  Vector3 Across() const { return {std::sin(heading), 0.0f, std::cos(heading)}; }
  Vector3 EndA() const { return centre - Along() * 5.0f; }
  Vector3 EndB() const { return centre + Along() * 5.0f; }
  // How far a point stands off the wall's line, positive on its north side.
  float Off(const Vector3& point) const { return (point - centre).Dot(Across()); }
};

// Whether the segments (a, b) and (c, d) cross seen from above.
bool CrossFromAbove(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
  const auto side = [](const Vector3& p, const Vector3& q, const Vector3& r) {
    return (q.x - p.x) * (r.z - p.z) - (q.z - p.z) * (r.x - p.x);
  };
  return side(a, b, c) * side(a, b, d) < 0.0f && side(c, d, a) * side(c, d, b) < 0.0f;
}

// The navigation mesh the server cached in its profile folder, read as the
// server reads it.
class CachedMesh {
 public:
  explicit CachedMesh(const fs::path& file) : mesh_(nullptr, nullptr) {
    std::ifstream in(file, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    zrn::CBufferInputStream stream(bytes_.data(), bytes_.size());
    loaded_ = mesh_.ReadNavMeshFile(stream);
  }
  bool Loaded() const { return loaded_; }

  // Whether a walkable polygon lies under the place, within the reach of
  // the character's body across and of its feet above or below.
  bool Holds(const Vector3& place, float across, float height) {
    const zrn::PathGraphFilter filter = zrn::PathGraphFilter::AgentDefault();
    const zrn::NavmeshQueryFilter detourFilter(filter, &mesh_);
    const float centre[3] = {place.x, place.y, place.z};
    const float extents[3] = {across, height, across};
    float found[3];
    dtPolyRef ref = 0;
    return dtStatusSucceed(mesh_.Query().Detour().findNearestPoly(centre, extents, &detourFilter, &ref, found)) &&
           ref != 0;
  }

 private:
  std::vector<char> bytes_;
  zrn::PathGraphNavMesh mesh_;
  bool loaded_ = false;
};

// What one client heard of the infected and of its own character, read
// from its messages as they come.
class ClientView {
 public:
  explicit ClientView(const HeadlessClient& client) : client_(client) {}

  void Update() {
    const std::vector<RecordedMessage>& received = client_.Received();
    if (!person_) {
      person_ = client_.OwnPerson();
      // The character may have been made before the client was told it
      // is its own.
      if (person_) {
        for (size_t i = 0; i < read_; ++i) ReadOwn(received[i]);
      }
    }
    for (; read_ < received.size(); ++read_) Read(received[read_]);
  }
  const std::vector<Vector3>& InfectedPlaces() const { return infected_; }
  std::optional<float> InfectedHeading() const { return infectedHeading_; }
  // The character's own place and heading, as the server answered its
  // input steps; before the first answer, as it was made or last moved.
  std::optional<Vector3> Own() const { return answered_ ? answered_ : made_; }
  float OwnHeading() const { return answered_ ? answeredHeading_ : madeHeading_; }

 private:
  void Read(const RecordedMessage& message) {
    if (message.record == nullptr) return;
    if (!infectedId_ && IsObjectCreationType(message.type)) {
      const auto* const type = static_cast<const RString*>(
          MessageItemField(*message.record, message.type, "type", NetworkDataType::String));
      if (type != nullptr && std::string(type->CStr()) == "ZombieM_Sample") {
        infectedId_ = ObjectMessageId(*message.record);
        if (const std::optional<Vector3> at = MessageVectorItem(*message.record, message.type, "position")) {
          infected_.push_back(*at);
        }
      }
      return;
    }
    if (message.type == NetworkMessageUpdatePositionLightAI::kType && infectedId_ &&
        ObjectMessageId(*message.record) == infectedId_) {
      if (const auto* const update = dynamic_cast<const NetworkMessageUpdatePositionLightAI*>(message.record.Get())) {
        infected_.push_back(update->position);
        infectedHeading_ = update->orientation;
      }
      return;
    }
    if (message.type == kPlayerBacktrackingType) {
      const std::optional<Vector3> position = MessageVectorItem(*message.record, message.type, "position");
      const std::optional<float> heading = MessageFloatItem(*message.record, message.type, "orientation");
      if (position && heading) {
        answered_ = *position;
        answeredHeading_ = *heading;
      }
      return;
    }
    ReadOwn(message);
  }
  void ReadOwn(const RecordedMessage& message) {
    if (message.record == nullptr || !person_) return;
    if (message.type != kPlayerPositionType && !IsObjectCreationType(message.type)) return;
    if (ObjectMessageId(*message.record) != person_) return;
    if (const std::optional<Vector3> position = MessageVectorItem(*message.record, message.type, "position")) {
      made_ = *position;
      madeHeading_ = MessageFloatItem(*message.record, message.type, "orientation").value_or(madeHeading_);
    }
  }

  const HeadlessClient& client_;
  size_t read_ = 0;
  std::optional<NetworkId> person_;
  std::optional<NetworkId> infectedId_;
  std::vector<Vector3> infected_;
  std::optional<float> infectedHeading_;
  std::optional<Vector3> answered_;
  float answeredHeading_ = 0.0f;
  std::optional<Vector3> made_;
  float madeHeading_ = 0.0f;
};

// The mission places the chaser 40 m east of the infected and the watcher
// far west of it, wherever the economy put the infected in its zone.
void PlaceThePlayers(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string positioned = "_position = [_position select 0, _position select 1, 0];";
  const size_t at = text.find(positioned);
  ASSERT_NE(at, std::string::npos);
  const std::string distance = std::to_string(static_cast<int>(kStartDistance));
  text.insert(at + positioned.size(),
              std::string("\n\tif (_name == \"") + kChaserName +
                  "\") then {"
                  "\n\t\t_infected = nearestObjects [[560, 480], [\"ZombieM_Sample\"], 80];"
                  "\n\t\tif (count _infected > 0) then {"
                  "\n\t\t\t_at = getPos (_infected select 0);"
                  "\n\t\t\t_position = [(_at select 0) + " +
                  distance +
                  ", _at select 1, 0];"
                  "\n\t\t};"
                  "\n\t};"
                  "\n\tif (_name == \"" +
                  kWatcherName + "\") then { _position = [" + std::to_string(static_cast<int>(kWatcherX)) + ", " +
                  std::to_string(static_cast<int>(kWatcherZ)) + ", 0]; };" +
                  "\n\tdiag_log format [\"Chase test: %1 starts at %2\", _name, _position];");
  std::ofstream(init, std::ios::trunc) << text;
}

class InfectedChaseProcess : public testing::Test {
 protected:
  void SetUp() override {
    RegisterLightAIMessageFormats();
    CopySample(dir_);
    PlaceThePlayers(dir_);
    std::vector<std::string> arguments = SampleArguments(true);
    arguments.push_back("-port=" + std::to_string(ChaseRunPort()));
    server_.emplace(dir_.Path(), arguments);
    ASSERT_TRUE(server_->Started());
    port_ = WaitForSampleReady(*server_, dir_, std::chrono::seconds(240));
    ASSERT_TRUE(port_);
    UseOwnClientPort(static_cast<uint16_t>(ChaseRunPort() + 6));
    chaser_.emplace(ClientNamed(kChaserName, "76561190000000283"));
    ASSERT_TRUE(ConnectUntilPlaying(*chaser_, *port_, kConnectLimit, Report()));
    chaserView_.emplace(*chaser_);
  }
  void TearDown() override {
    if (watcher_) watcher_->Disconnect();
    if (chaser_) chaser_->Disconnect();
    if (server_) StopClientsAndServer(*server_);
  }

  fs::path Report() const { return dir_.File("profile") / "vorn_server.RPT"; }
  bool ReportHas(const std::string& text) const { return TempDir::Read(Report()).find(text) != std::string::npos; }

  // One frame of both clients, their views brought up to date.
  void Pump() {
    chaser_->PumpFrame(kStepSeconds);
    chaserView_->Update();
    const Clock::time_point now = Clock::now();
    if (now - lastTrace_ > std::chrono::milliseconds(500)) {
      lastTrace_ = now;
      trace_ += "chaser " + (chaserView_->Own() ? Describe(*chaserView_->Own()) : std::string("-")) + " heading " +
                std::to_string(chaserView_->OwnHeading()) + " infected " +
                (chaserView_->InfectedPlaces().empty() ? std::string("-")
                                                       : Describe(chaserView_->InfectedPlaces().back())) +
                "\n";
    }
    if (watcher_) {
      watcher_->PumpFrame(kStepSeconds);
      watcherView_->Update();
    }
  }

  // Moves the chaser towards a point, walking or running. The body comes
  // round to a turn of its player's aim in its own time, so a turn is sent
  // as one short burst on the spot, and the next is judged only once the
  // body has settled; between them the chaser walks straight on.
  void SteerTo(const Vector3& point, bool run) {
    const std::optional<Vector3> own = chaserView_->Own();
    if (!own) return;
    HeadlessInput& controls = chaser_->Controls();
    controls.SetAnalog(input_action::kWalkRunTemp, run ? 0.0f : 1.0f);
    const Clock::time_point now = Clock::now();
    if (now < turnEnds_) return;
    controls.Turn(0.0f);
    if (now < settled_) return;
    const float off = TurnBetween(chaserView_->OwnHeading(), HeadingTowards(*own, point));
    if (std::fabs(off) > 0.3f) {
      constexpr float kTurnRate = 1.5f;
      controls.Move(0.0f, 0.0f);
      controls.Turn(off > 0.0f ? kTurnRate : -kTurnRate);
      turnEnds_ = now + std::chrono::milliseconds(static_cast<int>(1000.0f * std::fabs(off) / kTurnRate));
      settled_ = turnEnds_ + std::chrono::milliseconds(400);
      return;
    }
    controls.Move(HorizontalDistance(*own, point) > 0.5f ? 1.0f : 0.0f, 0.0f);
  }

  // The chaser's distance to the infected, as the chaser last heard of
  // both.
  std::optional<float> Gap() const {
    const std::optional<Vector3> own = chaserView_->Own();
    if (!own || chaserView_->InfectedPlaces().empty()) return std::nullopt;
    return HorizontalDistance(*own, chaserView_->InfectedPlaces().back());
  }

  std::string Situation() const {
    std::string text = "chaser at " + (chaserView_->Own() ? Describe(*chaserView_->Own()) : std::string("none")) +
                       ", infected at " + Describe(chaserView_->InfectedPlaces());
    if (watcherView_) text += "watcher saw " + Describe(watcherView_->InfectedPlaces());
    return text + trace_ + TempDir::Read(Report());
  }

  TempDir dir_;
  std::optional<ServerProcess> server_;
  std::optional<uint16_t> port_;
  std::optional<HeadlessClient> chaser_;
  std::optional<ClientView> chaserView_;
  std::optional<HeadlessClient> watcher_;
  std::optional<ClientView> watcherView_;
  // When the chaser's turn burst ends, and when its body has come round.
  Clock::time_point turnEnds_;
  Clock::time_point settled_;
  Clock::time_point lastTrace_;
  std::string trace_;
};

TEST_F(InfectedChaseProcess, TheAlertedInfectedCatchesUpWithTheWalkingChaserAndGoesRoundTheWall) {
  // The chaser walks to a point ahead of the infected, so that it comes
  // into the front of its view, until its alert says it saw the chaser.
  int32_t frames = 0;
  const bool alerted = WaitFor(
      [&] {
        Pump();
        const std::vector<Vector3>& infected = chaserView_->InfectedPlaces();
        const std::optional<float> heading = chaserView_->InfectedHeading();
        if (!infected.empty() && heading) {
          const Vector3 ahead = infected.back() + Vector3{std::sin(*heading), 0.0f, std::cos(*heading)} * 8.0f;
          SteerTo(ahead, false);
        }
        return ++frames % 30 == 0 && ReportHas("behaviour \"Alerted\"");
      },
      kAlertLimit);
  ASSERT_TRUE(alerted) << Situation();
  {
    const std::string text = TempDir::Read(Report());
    const size_t attracted = text.find("behaviour \"Attracted\"");
    ASSERT_NE(attracted, std::string::npos) << text;
    EXPECT_LT(attracted, text.find("behaviour \"Alerted\""));
  }

  // The chaser walks away towards the wall; the infected comes within 3 m.
  const SampleWall wall;
  const Vector3 behindWall = wall.centre - wall.Across() * 12.0f;
  const bool caught = WaitFor(
      [&] {
        Pump();
        SteerTo(behindWall, false);
        const std::optional<float> gap = Gap();
        return gap && *gap < 3.0f;
      },
      kCatchLimit);
  ASSERT_TRUE(caught) << Situation();

  // The watcher comes in far off and sees the infected move.
  watcher_.emplace(ClientNamed(kWatcherName, "76561190000000284"));
  ASSERT_EQ(watcher_->Connect("127.0.0.1", *port_), 0);
  watcherView_.emplace(*watcher_);
  const bool watched = WaitFor(
      [&] {
        Pump();
        SteerTo(behindWall, true);
        const std::vector<Vector3>& seen = watcherView_->InfectedPlaces();
        return IsPlaying(*watcher_) && seen.size() > 1 && HorizontalDistance(seen.front(), seen.back()) > 2.0f;
      },
      kWatchLimit);
  ASSERT_TRUE(watched) << Situation();

  // The chaser runs behind the wall, round its western end, and waits
  // there; the infected follows round the wall until it is close again.
  const Vector3 pastEnd = wall.EndA() - wall.Along() * 3.0f;
  const size_t detourFrom = chaserView_->InfectedPlaces().size();
  bool roundTheEnd = false;
  const bool closeBehind = WaitFor(
      [&] {
        Pump();
        const std::optional<Vector3> own = chaserView_->Own();
        if (!own) return false;
        if (!roundTheEnd && HorizontalDistance(*own, pastEnd) < 2.0f) roundTheEnd = true;
        SteerTo(roundTheEnd ? behindWall : pastEnd, true);
        const std::optional<float> gap = Gap();
        return roundTheEnd && HorizontalDistance(*own, behindWall) < 1.5f && wall.Off(chaserView_->InfectedPlaces().back()) < -1.0f &&
               gap && *gap < 3.0f;
      },
      kDetourLimit);
  ASSERT_TRUE(closeBehind) << Situation();

  CachedMesh mesh(dir_.File("profile") / "navmesh" / "sampleisland.nm");
  ASSERT_TRUE(mesh.Loaded());
  const std::vector<Vector3>& places = chaserView_->InfectedPlaces();
  for (size_t i = 1; i < places.size(); ++i) {
    EXPECT_TRUE(mesh.Holds(places[i], 0.5f, 2.0f)) << "replicated place " << i << " " << Describe(places[i]);
    // A body caught on the wall's end is put ahead along its path after
    // 15 s: that move is no walk through the wall.
    const bool putAhead = HorizontalDistance(places[i - 1], places[i]) > kLongestWalkBetweenUpdates;
    if (i > detourFrom && !putAhead) {
      EXPECT_FALSE(CrossFromAbove(places[i - 1], places[i], wall.EndA(), wall.EndB()))
          << "through the wall between " << Describe(places[i - 1]) << " and " << Describe(places[i]);
    }
  }
  EXPECT_EQ(TempDir::Read(Report()).find("agents and controllers (they stand)"), std::string::npos);
}

// Once the infected has seen him, the chaser stands where he is: the
// infected comes to him and, within 5 s of reaching him, hits him.
TEST_F(InfectedChaseProcess,
       TheInfectedThatReachesAStandingPlayerAttacksWithinFiveSecondsAndHurtsHim) {
  int32_t frames = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        Pump();
        const std::vector<Vector3>& infected = chaserView_->InfectedPlaces();
        const std::optional<float> heading = chaserView_->InfectedHeading();
        if (!infected.empty() && heading) {
          const Vector3 ahead =
              infected.back() + Vector3{std::sin(*heading), 0.0f, std::cos(*heading)} * 8.0f;
          SteerTo(ahead, false);
        }
        return ++frames % 30 == 0 && ReportHas("behaviour \"Alerted\"");
      },
      kAlertLimit))
      << Situation();
  HeadlessInput& controls = chaser_->Controls();
  controls.Move(0.0f, 0.0f);
  controls.Turn(0.0f);
  const std::optional<NetworkId> person = chaser_->OwnPerson();
  ASSERT_TRUE(person);
  ASSERT_TRUE(WaitFor(
      [&] {
        Pump();
        const std::optional<float> gap = Gap();
        return gap && *gap < 1.6f;
      },
      kCatchLimit))
      << Situation();
  EXPECT_EQ(MostDamageOf(*chaser_, *person), 0.0f) << "unhurt until it reached him";
  EXPECT_TRUE(WaitFor(
      [&] {
        Pump();
        return MostDamageOf(*chaser_, *person) > 0.0f;
      },
      // The attack comes within 5 s of the server's time; a loaded machine
      // may step the server slower than the wall clock, so the wait allows
      // three times that.
      std::chrono::seconds(15)))
      << Situation();
}

// The mission makes the shooter the sample's soldier, armed with the
// sample rifle, 30 m behind the calm infected as it faced when the shooter
// came in, and facing away from it.
void PlaceTheShooter(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string survivor = "createVehicle [\"SurvivorM_Sample\"";
  const size_t made = text.find(survivor);
  ASSERT_NE(made, std::string::npos);
  text.replace(made, survivor.size(), "createVehicle [\"SurvivorSoldier_Sample\"");
  const std::string positioned = "_position = [_position select 0, _position select 1, 0];";
  const size_t at = text.find(positioned);
  ASSERT_NE(at, std::string::npos);
  text.insert(at + positioned.size(),
              "\n\t_infected = nearestObjects [[560, 480], [\"ZombieM_Sample\"], 80];"
              "\n\tshotTestFacing = 0;"
              "\n\tif (count _infected > 0) then {"
              "\n\t\t_at = getPos (_infected select 0);"
              "\n\t\tshotTestFacing = getDir (_infected select 0);"
              "\n\t\t_position = [(_at select 0) - " +
                  std::to_string(static_cast<int>(kShotDistance)) + " * (sin shotTestFacing), (_at select 1) - " +
                  std::to_string(static_cast<int>(kShotDistance)) +
                  " * (cos shotTestFacing), 0];"
                  "\n\t};");
  const std::string anchor = "_beans setVariable [\"quantity\", 1];";
  const size_t armed = text.find(anchor);
  ASSERT_NE(armed, std::string::npos);
  text.insert(armed + anchor.size(),
              "\n\t_character setDir (shotTestFacing + 180);"
              "\n\tdiag_log format [\"Shot noise test: the shooter %1 at %2\", "
              "callFunction [\"ArmShooterWithSampleRifle\", _character, _backpack], getPos _character];");
  std::ofstream(init, std::ios::trunc) << text;
  AddArmingScript(dir.Path());
}

class InfectedShotNoiseProcess : public testing::Test {
 protected:
  void SetUp() override {
    RegisterLightAIMessageFormats();
    CopySample(dir_);
    PlaceTheShooter(dir_);
    std::vector<std::string> arguments = SampleArguments(true);
    arguments.push_back("-port=" + std::to_string(ChaseRunPort()));
    server_.emplace(dir_.Path(), arguments);
    ASSERT_TRUE(server_->Started());
    port_ = WaitForSampleReady(*server_, dir_, std::chrono::seconds(240));
    ASSERT_TRUE(port_);
    UseOwnClientPort(static_cast<uint16_t>(ChaseRunPort() + 6));
    shooter_.emplace(ClientNamed("Shooter C", "76561190000000285"));
    ASSERT_TRUE(ConnectUntilPlaying(*shooter_, *port_, kConnectLimit, Report()));
    view_.emplace(*shooter_);
  }
  void TearDown() override {
    if (shooter_) shooter_->Disconnect();
    if (server_) StopClientsAndServer(*server_);
  }

  fs::path Report() const { return dir_.File("profile") / "vorn_server.RPT"; }
  bool ReportHas(const std::string& text) const { return TempDir::Read(Report()).find(text) != std::string::npos; }
  void Pump() {
    shooter_->PumpFrame(kStepSeconds);
    view_->Update();
  }
  // How far the infected's facing is turned from the shooter: 0 facing
  // it, pi with its back to it.
  std::optional<float> TurnedFromShooter() const {
    const std::optional<Vector3> own = view_->Own();
    const std::optional<float> heading = view_->InfectedHeading();
    if (!own || !heading || view_->InfectedPlaces().empty()) return std::nullopt;
    return std::fabs(TurnBetween(*heading, HeadingTowards(view_->InfectedPlaces().back(), *own)));
  }
  std::optional<float> Distance() const {
    const std::optional<Vector3> own = view_->Own();
    if (!own || view_->InfectedPlaces().empty()) return std::nullopt;
    return HorizontalDistance(*own, view_->InfectedPlaces().back());
  }
  std::string Situation() const {
    return "shooter at " + (view_->Own() ? Describe(*view_->Own()) : std::string("none")) + ", infected heading " +
           std::to_string(view_->InfectedHeading().value_or(-9.0f)) + " at " + Describe(view_->InfectedPlaces()) +
           TempDir::Read(Report());
  }
  // The trigger held for one input step.
  void PullTrigger() {
    HeadlessInput& controls = shooter_->Controls();
    controls.DefaultAction(true);
    const int32_t pressed = shooter_->NextInputStep();
    WaitFor(
        [&] {
          Pump();
          return shooter_->NextInputStep() != pressed;
        },
        std::chrono::seconds(2));
    controls.DefaultAction(false);
  }

  TempDir dir_;
  std::optional<ServerProcess> server_;
  std::optional<uint16_t> port_;
  std::optional<HeadlessClient> shooter_;
  std::optional<ClientView> view_;
};

TEST_F(InfectedShotNoiseProcess, AShotThirtyMetresBehindTheCalmInfectedTurnsItTowardsTheShooter) {
  ASSERT_TRUE(WaitFor(
      [&] {
        Pump();
        return ReportHas("Shot noise test: the shooter armed");
      },
      kConnectLimit))
      << TempDir::Read(Report());
  // The infected, calm, with its back to the shooter about 30 m away.
  const bool behind = WaitFor(
      [&] {
        Pump();
        const std::optional<float> turned = TurnedFromShooter();
        const std::optional<float> distance = Distance();
        return turned && distance && *turned > 2.0f && std::fabs(*distance - kShotDistance) < 5.0f;
      },
      kAlertLimit);
  ASSERT_TRUE(behind) << Situation();
  ASSERT_FALSE(ReportHas("behaviour \"Attracted\"")) << "the infected was not calm before the shot\n" << Situation();

  // The soldier holds the rifle lowered and the first pull only raises
  // it: the trigger is pulled until the infected hears a shot.
  bool heard = false;
  for (int pull = 0; pull < 6 && !heard; ++pull) {
    PullTrigger();
    heard = WaitFor(
        [&] {
          Pump();
          return ReportHas("behaviour \"Attracted\"");
        },
        std::chrono::milliseconds(1500));
  }
  ASSERT_TRUE(heard) << Situation();
  const bool turnedTowards = WaitFor(
      [&] {
        Pump();
        const std::optional<float> turned = TurnedFromShooter();
        return turned && *turned < 0.6f;
      },
      kAlertLimit);
  EXPECT_TRUE(turnedTowards) << Situation();
}

}  // namespace
