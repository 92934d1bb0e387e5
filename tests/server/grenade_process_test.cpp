// The sample grenade thrown in the running server, as playing clients see
// it over loopback: the grenadier starts with the grenade in his hands,
// pulls its pin and drops it; the server lights it, explodes it
// when its 4 s fuse has burnt, which hurts the watcher standing 2 m away
// and ruins the grenade, and deletes the spent grenade 10 s later. The
// watcher's own pull of the pin of the grenade in another player's hands
// is refused. It runs with the sample's survivor, whose body a character
// controller moves (the blast's push must not carry the watcher out of
// sight of the grenade), and with its soldier, whose body moves itself.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/network_value_types.h"
#include "network/manager/inventory_location.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace grenade_process_test {

using namespace server_process_test;
using Clock = std::chrono::steady_clock;

constexpr const char* kReadyLine = "Grenade test: mission ready";
constexpr const char* kGrenadierName = "Grenadier";
constexpr const char* kWatcherName = "Grenade watcher";
constexpr int32_t kUpdateItemGrenadeType = 171;
constexpr int32_t kUnpinGrenadeAction = 110;
constexpr auto kLimit = std::chrono::seconds(60);

uint16_t GrenadeRunPort() { return static_cast<uint16_t>(37000 + (::getpid() % 700) * 24 + 2); }

// The grenade's states in the order the client was told of them, each
// once, with when the client first held it.
struct SeenState {
  int32_t state;
  Clock::time_point at;
};

class GrenadeStates {
 public:
  void Read(const HeadlessClient& client, const NetworkId& grenade) {
    const std::vector<RecordedMessage>& received = client.Received();
    for (; read_ < received.size(); ++read_) {
      const RecordedMessage& message = received[read_];
      if (message.type != kUpdateItemGrenadeType || message.record == nullptr) continue;
      if (ObjectMessageId(*message.record) != grenade) continue;
      const std::optional<int32_t> state = MessageIntegerItem(*message.record, message.type, "state");
      if (state && (seen_.empty() || seen_.back().state != *state)) seen_.push_back({*state, Clock::now()});
    }
  }
  std::optional<SeenState> First(int32_t state) const {
    for (const SeenState& seen : seen_) {
      if (seen.state == state) return seen;
    }
    return std::nullopt;
  }
  std::string Describe() const {
    std::string text;
    for (const SeenState& seen : seen_) text += std::to_string(seen.state) + " ";
    return text.empty() ? "none" : text;
  }

 private:
  size_t read_ = 0;
  std::vector<SeenState> seen_;
};

// Every new character is of the given class; 8 s after the grenadier's
// is made (his client plays by then, and keeps what is made after) a
// sample grenade is made at his feet and put into his hands.
void ArmTheGrenadier(const TempDir& dir, const std::string& characterClass) {
  ASSERT_NO_FATAL_FAILURE(MakePlayerCharactersOf(dir, characterClass));
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string anchor = "_id selectPlayer _character;";
  const size_t at = text.find(anchor);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + anchor.size(),
              std::string("\n\tif (_name == \"") + kGrenadierName +
                  "\") then { grenadierMan = _character; [] spawn { sleep 8; demoGrenade = createVehicle "
                  "[\"SampleGrenade\", grenadierMan modelToWorld [0, 1, 0], [], 0, \"NONE\"]; sleep 1; diag_log "
                  "format [\"Grenade test: taken %1\", grenadierMan takeInHands demoGrenade]; }; };");
  std::ofstream(init, std::ios::trunc) << text;
}

std::string Tail(const std::string& text) { return text.substr(text.size() > 6000 ? text.size() - 6000 : 0); }

class GrenadeProcess : public testing::TestWithParam<const char*> {};

TEST_P(GrenadeProcess, ADroppedUnpinnedGrenadeExplodesAfterItsFuseHurtsWhatIsNearAndIsDeletedOnceSpent) {
  TempDir dir;
  CopySample(dir);
  ASSERT_NO_FATAL_FAILURE(
      PlacePlayersAt(dir, {{kGrenadierName, 456.0f, 395.0f}, {kWatcherName, 458.0f, 395.0f}}, kReadyLine));
  ASSERT_NO_FATAL_FAILURE(ArmTheGrenadier(dir, GetParam()));
  const uint16_t basePort = GrenadeRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient grenadier(ClientNamed(kGrenadierName, "76561190000000294"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000295"));
  ASSERT_TRUE(ConnectUntilPlaying(grenadier, *port, kLimit, report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, kLimit, report));
  const auto pump = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&grenadier, &watcher}, limit, done);
  };
  // A slow server takes at most two input messages of a player a frame and
  // drops the rest, the one with the action among them at times: the
  // action is asked again each second until it shows.
  const auto askUntil = [&](const std::function<int32_t()>& ask, const std::function<bool()>& done) {
    for (auto until = Clock::now() + kLimit; Clock::now() < until;) {
      if (ask() < 0) return false;
      if (pump(std::chrono::seconds(1), done)) return true;
    }
    return false;
  };
  const auto performUntil = [&](HeadlessClient& client, int32_t type, const NetworkId& target,
                                const std::function<bool()>& done) {
    return askUntil([&] { return client.PerformAction(type, target); }, done);
  };
  std::optional<NetworkId> grenade;
  ASSERT_TRUE(pump(kLimit, [&] {
    grenade = CreatedOfClass(grenadier, "SampleGrenade");
    return grenade && grenadier.OwnPerson() && watcher.OwnPerson() && CreatedOfClass(watcher, "SampleGrenade");
  })) << Tail(TempDir::Read(report));
  const NetworkId thrower = *grenadier.OwnPerson();
  const NetworkId bystander = *watcher.OwnPerson();
  // The actions go with the players' input steps, which start from an
  // empty input first.
  grenadier.Controls();
  watcher.Controls();
  pump(std::chrono::milliseconds(500), [] { return false; });

  ASSERT_TRUE(pump(kLimit, [&] {
    const auto place = watcher.LastInventoryPlace(*grenade);
    return place && place->type == InventoryPlace::kHands && place->parent == thrower;
  })) << Tail(TempDir::Read(report));

  // Not the watcher's grenade: refused, and it stays pinned.
  const std::string refusal = "action refused: action 110 of player ";
  EXPECT_TRUE(performUntil(watcher, kUnpinGrenadeAction, *grenade,
                           [&] { return TempDir::Read(report).find(refusal) != std::string::npos; }))
      << Tail(TempDir::Read(report));
  GrenadeStates states;
  states.Read(watcher, *grenade);
  EXPECT_FALSE(states.First(1)) << states.Describe();

  // The grenadier's own pull of the pin: unpinned, and lit once dropped.
  ASSERT_TRUE(performUntil(grenadier, kUnpinGrenadeAction, *grenade, [&] {
    states.Read(watcher, *grenade);
    return states.First(1).has_value();
  })) << "states " << states.Describe() << "\n"
      << Tail(TempDir::Read(report));
  ASSERT_TRUE(askUntil([&] { return grenadier.DropItem(*grenade); }, [&] {
    states.Read(watcher, *grenade);
    return states.First(2).has_value();
  })) << "states " << states.Describe() << "\n"
      << Tail(TempDir::Read(report));
  ASSERT_TRUE(pump(kLimit, [&] {
    states.Read(watcher, *grenade);
    return states.First(3).has_value();
  })) << "states " << states.Describe() << ", updates " << UpdatesOf(watcher, *grenade) << "\n"
      << Tail(TempDir::Read(report));
  const std::optional<SeenState> lit = states.First(2);
  ASSERT_TRUE(lit) << states.Describe();
  const auto fuse = std::chrono::duration<double>(states.First(3)->at - lit->at).count();
  EXPECT_GE(fuse, 3.0) << "the fuse burns 4 s";

  // The blast hurts the watcher beside it, and the grenade is ruined.
  EXPECT_TRUE(pump(std::chrono::seconds(10), [&] { return MostDamageOf(watcher, bystander) > 0.0f; }))
      << "updates " << UpdatesOf(watcher, bystander);
  EXPECT_TRUE(pump(std::chrono::seconds(10), [&] { return MostDamageOf(watcher, *grenade) >= 1.0f; }))
      << "updates " << UpdatesOf(watcher, *grenade);

  // Spent 10 s after the blast, then gone.
  EXPECT_TRUE(pump(std::chrono::seconds(40), [&] { return ReceivedDeletionOf(watcher, *grenade); }))
      << "states " << states.Describe() << "\n"
      << Tail(TempDir::Read(report));
  const auto afterBlast = std::chrono::duration<double>(Clock::now() - states.First(3)->at).count();
  EXPECT_GE(afterBlast, 9.0);

  grenadier.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
}

INSTANTIATE_TEST_SUITE_P(CharacterClasses, GrenadeProcess, testing::Values("SurvivorM_Sample", "SurvivorSoldier_Sample"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, std::string(info.param).find('_'));
                         });

}  // namespace grenade_process_test
