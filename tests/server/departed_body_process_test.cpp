// Players leave the sample server and come back: what stays of the body a
// leaving player had. A driver of the sample car leaves: the watching
// player sees the driver's seat empty and the old body gone (deleted, or
// dead and hidden). He comes back, on foot, as one body; he ends his game
// and leaves, comes back again, and still no old body of his stands
// anywhere. A third player joining after all that is sent no living old
// body of his.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "network/manager/client_input.h"
#include "network/manager/network_input.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"
#include "vehicles/transport/vehicle_actions.h"

namespace departed_body_process_test {
namespace {

using namespace server_process_test;

constexpr auto kLimit = std::chrono::seconds(60);
constexpr const char* kReadyLine = "Departure test: mission ready";
constexpr const char* kLeaverName = "Body leaver";
constexpr const char* kLeaverId = "76561190000000337";
constexpr const char* kSurvivorClass = "SurvivorM_Sample";

uint16_t DepartureRunPort() {
  return static_cast<uint16_t>(54000 + (::getpid() % 400) * 24 + 12);
}

// Whether the client holds the body as a live, standing object: made,
// not deleted since, not dead and not being hidden.
bool Standing(const HeadlessClient& client, const NetworkId& body) {
  if (ReceivedDeletionOf(client, body)) return false;
  if (LastItem<float>(client, body, "hideBodyWanted", NetworkDataType::Float).value_or(0.0f) >=
      1.0f)
    return false;
  return LastItem<int32_t>(client, body, "lifeState", NetworkDataType::Integer).value_or(0) == 0;
}

// The survivors the client holds standing, but for the ones given.
std::vector<NetworkId> StandingSurvivors(const HeadlessClient& client,
                                         std::initializer_list<NetworkId> but) {
  std::vector<NetworkId> standing;
  for (const NetworkId& body : AllCreatedOfClass(client, kSurvivorClass)) {
    if (std::find(but.begin(), but.end(), body) == but.end() && Standing(client, body))
      standing.push_back(body);
  }
  return standing;
}

std::string Describe(const std::vector<NetworkId>& bodies) {
  std::string text;
  for (const NetworkId& body : bodies) text += body.ToString() + " ";
  return text.empty() ? "none" : text;
}

void PointAt(HeadlessClient& client, const NetworkId& object) {
  InputCursor cursor;
  cursor.object = object;
  client.Client()->Input().CaptureCursor(cursor);
  client.Client()->Input().SendCursorIfChanged();
}

class DepartureRun {
 public:
  DepartureRun() {
    CopySample(dir_);
    // The leaver starts by the car's driver door, the watcher 30 m north
    // of the car.
    PlacePlayersAt(dir_, {{kLeaverName, 448.6f, 405.0f}, {"Body watcher", 450.0f, 435.0f}},
                   kReadyLine);
  }
  void Start() {
    server_.emplace(dir_.Path(), SampleArgumentsOnPort(DepartureRunPort()));
    ASSERT_TRUE(server_->Started());
    port_ = WaitForSampleReady(*server_, dir_, std::chrono::seconds(90), kReadyLine);
    ASSERT_TRUE(port_);
    UseOwnClientPort(static_cast<uint16_t>(DepartureRunPort() + 6));
  }
  void Stop() {
    if (server_) StopClientsAndServer(*server_);
  }
  fs::path Report() const { return dir_.File("profile") / "vorn_server.RPT"; }
  std::string ReportText() const { return TempDir::Read(Report()); }

  // The client joins and plays with a person of its own, known to the
  // other clients.
  NetworkId Join(HeadlessClient& client, std::initializer_list<HeadlessClient*> others) {
    EXPECT_TRUE(ConnectUntilPlaying(client, *port_, kLimit, Report()));
    std::optional<NetworkId> person;
    EXPECT_TRUE(Pump(others, client, kLimit, [&] {
      person = client.OwnPerson();
      if (!person) return false;
      for (HeadlessClient* other : others) {
        if (other->RemoteObject(*person) == nullptr) return false;
      }
      return true;
    })) << ReportText();
    return person.value_or(NetworkId{});
  }
  static bool Pump(std::initializer_list<HeadlessClient*> others, HeadlessClient& client,
                   std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return WaitFor(
        [&] {
          client.PumpFrame();
          for (HeadlessClient* other : others) other->PumpFrame();
          return done();
        },
        limit);
  }
  bool PumpWatcher(HeadlessClient& watcher, std::chrono::milliseconds limit,
                   const std::function<bool()>& done) {
    return Pump({}, watcher, limit, done);
  }
  // The leaver's disconnect ran both its phases.
  int DisconnectsFinished() const {
    const std::string report = ReportText();
    const std::string line =
        std::string("LOGINQUEUE: Player ") + kLeaverId + " disconnect finished";
    int count = 0;
    for (size_t at = report.find(line); at != std::string::npos; at = report.find(line, at + 1))
      ++count;
    return count;
  }

 private:
  TempDir dir_;
  std::optional<ServerProcess> server_;
  std::optional<uint16_t> port_;
};

TEST(DepartedBodyProcess, APlayerWhoLeavesSeatedOrOnFootLeavesNoBodyStandingAndComesBackAsOne) {
  DepartureRun run;
  ASSERT_NO_FATAL_FAILURE(run.Start());
  HeadlessClient watcher(ClientNamed("Body watcher", "76561190000000338"));
  const NetworkId watcherPerson = run.Join(watcher, {});
  ASSERT_FALSE(HasFailure());

  std::vector<NetworkId> oldBodies;
  NetworkId current;
  std::optional<HeadlessClient> leaver;
  {
    SCOPED_TRACE("leaving from the driver's seat");
    leaver.emplace(ClientNamed(kLeaverName, kLeaverId));
    current = run.Join(*leaver, {&watcher});
    ASSERT_FALSE(HasFailure());
    std::optional<NetworkId> car;
    ASSERT_TRUE(DepartureRun::Pump({&watcher}, *leaver, kLimit, [&] {
      car = CreatedOfClass(watcher, "Car_Sample");
      return car && CreatedOfClass(*leaver, "Car_Sample");
    }));
    leaver->Controls();
    DepartureRun::Pump({&watcher}, *leaver, std::chrono::milliseconds(500), [] { return false; });
    PointAt(*leaver, *car);
    std::optional<InputAction> getIn;
    ASSERT_TRUE(DepartureRun::Pump({&watcher}, *leaver, kLimit,
                                   [&] {
                                     getIn = OfferedOn(*leaver, *car, vehicle_action::kGetInDriver);
                                     return getIn.has_value();
                                   }))
        << Where(*leaver, current) << " car " << Where(*leaver, *car);
    EXPECT_GE(leaver->PerformAction(getIn->type, getIn->target, getIn->params), 0);
    ASSERT_TRUE(DepartureRun::Pump({&watcher}, *leaver, kLimit,
                                   [&] { return DriverOf(watcher, *car) == current; }))
        << UpdatesOf(watcher, *car) << "\n"
        << run.ReportText();

    leaver->Disconnect();
    EXPECT_TRUE(run.PumpWatcher(watcher, kLimit,
                                [&] {
                                  return run.DisconnectsFinished() == 1 &&
                                         !DriverOf(watcher, *car) && !Standing(watcher, current);
                                }))
        << "driver " << (DriverOf(watcher, *car) ? DriverOf(watcher, *car)->ToString() : "none")
        << ", old body " << (Standing(watcher, current) ? "standing" : "gone") << "\n"
        << run.ReportText();
    oldBodies.push_back(current);
  }
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("back for the " + std::to_string(round) + ". time");
    leaver.emplace(ClientNamed(kLeaverName, kLeaverId));
    current = run.Join(*leaver, {&watcher});
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(std::find(oldBodies.begin(), oldBodies.end(), current), oldBodies.end())
        << "an old body came back";
    // One body of his stands, the new one, for the watcher and for him.
    EXPECT_TRUE(DepartureRun::Pump(
        {&watcher}, *leaver, std::chrono::seconds(10),
        [&] {
          return StandingSurvivors(watcher, {watcherPerson}) == std::vector<NetworkId>{current} &&
                 StandingSurvivors(*leaver, {watcherPerson}) == std::vector<NetworkId>{current};
        }))
        << "the watcher holds standing " << Describe(StandingSurvivors(watcher, {watcherPerson}))
        << ", the leaver " << Describe(StandingSurvivors(*leaver, {watcherPerson})) << ", his body "
        << current.ToString();
    if (round == 2) break;
    // On foot this time, and his game ends before he goes: his slot goes
    // first, then the rest of the departure.
    leaver->Client()->SetClientState(client_state::kGameFinished);
    EXPECT_TRUE(DepartureRun::Pump({&watcher}, *leaver, kLimit, [&] {
      return run.DisconnectsFinished() == round + 1 && !Standing(watcher, current);
    })) << run.ReportText();
    leaver->Disconnect();
    oldBodies.push_back(current);
  }

  {
    SCOPED_TRACE("a third player joins later");
    HeadlessClient latecomer(ClientNamed("Body latecomer", "76561190000000339"));
    const NetworkId own = run.Join(latecomer, {&watcher, &*leaver});
    ASSERT_FALSE(HasFailure());
    // Given time to receive whatever the server holds near him.
    DepartureRun::Pump({&watcher, &*leaver}, latecomer, std::chrono::seconds(5),
                       [] { return false; });
    EXPECT_EQ(StandingSurvivors(latecomer, {own, watcherPerson}), std::vector<NetworkId>{current})
        << "old bodies " << Describe(oldBodies);
    latecomer.Disconnect();
  }
  leaver->Disconnect();
  watcher.Disconnect();
  run.Stop();
  // Every step of the departures had the World's character behind it.
  const std::string report = run.ReportText();
  for (const char* missing :
       {"Move a player's character out of its vehicle", "Ask whether a player's character lives",
        "Kill and hide a departed player's character", "Delete a player's character",
        "Kill a player's character"}) {
    EXPECT_EQ(report.find(missing), std::string::npos) << missing;
  }
}

}  // namespace
}  // namespace departed_body_process_test
