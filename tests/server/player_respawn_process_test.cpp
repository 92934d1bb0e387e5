// A player asks the sample server for a new character. While his survivor
// lives the request is refused with a line naming him, nothing of the
// survivor changes, and after a restart he comes back as that survivor
// where he stood. Once the mission has killed his survivor the request is
// taken: the dead body is stored and he is given a new survivor.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>

#include "network/messages/network_bodies.h"
#include "network/messages/object_message_items.h"
#include "platform/thread.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace player_respawn_process_test {
namespace {

using namespace server_process_test;

// Bounds server start, joining and most waits in both tests, so a wait that never comes true fails
// the test instead of hanging it.
constexpr auto kLimit = std::chrono::seconds(60);
constexpr const char* kKilledLine = "Respawn test: killed";

// The process id picks one of 400 blocks of 24 ports, so runs side by side seldom collide. Process
// 1234 gives 1234 % 400 = 34, 34 * 24 = 816 and port 54816. The highest base is 63576, which
// leaves the client port 6 above it still in range. The id stays the same within a process, so a
// restart uses the same port.
uint16_t RespawnRunPort() {
  return static_cast<uint16_t>(54000 + (::getpid() % 400) * 24);
}

// Counts matches that do not overlap: "aa" is found twice in "aaaa". The part must not be empty,
// as the search would then stay at one position for ever.
int Occurrences(const std::string& text, const std::string& part, size_t from = 0) {
  int count = 0;
  for (size_t at = text.find(part, from); at != std::string::npos;
       at = text.find(part, at + part.size()))
    ++count;
  return count;
}

// One sample server over a directory that outlives it, so Start after Stop brings up a new process
// on what the last one stored. The directory is held by reference and must live longer than this
// object.
class RespawnRun {
 public:
  explicit RespawnRun(const TempDir& dir) : dir_(dir) {}

  void Start() {
    // Taken before the process starts, so that Since() shows this start's lines and not those of
    // an earlier one. The readiness wait gets the same offset, or the last run's lines could count
    // as ready.
    reportBefore_ = ReportLogSize(dir_);
    server_.emplace(dir_.Path(), SampleArgumentsOnPort(RespawnRunPort()));
    ASSERT_TRUE(server_->Started());
    port_ = WaitForSampleReady(*server_, dir_, kLimit, {}, reportBefore_);
    ASSERT_TRUE(port_);
    // Lies inside the run's own block of 24 ports, clear of the server's base port.
    UseOwnClientPort(static_cast<uint16_t>(RespawnRunPort() + 6));
  }
  void Stop() {
    if (server_) StopClientsAndServer(*server_);
    server_.reset();
  }

  // The player joins and the login queue lets him into the game with a
  // person of his own.
  void Join(HeadlessClient& client, const std::string& name) {
    ASSERT_TRUE(ConnectUntilPlaying(client, *port_, kLimit, Report()));
    // Both signs are needed: the client knows its person, and the report names the player as in
    // the game. The " (" after the name keeps a longer name with the same beginning from matching.
    // The condition pumps the client itself, so its connection is served while it waits.
    ASSERT_TRUE(WaitFor(
        [&] {
          client.PumpFrame();
          platform::SleepMs(5);
          const std::string report = Since();
          const size_t at = report.find("LOGINQUEUE: Player " + name + " (");
          return client.OwnPerson() && at != std::string::npos &&
                 report.find(") is in the game", at) != std::string::npos;
        },
        kLimit))
        << Since();
  }

  // The id named in the request is given apart from the client that sends it, so one player can
  // name another.
  static void SendRespawn(HeadlessClient& client, int32_t named) {
    RequestRespawnMessage respawn;
    respawn.dpid = named;
    client.Send(respawn, network_send_flag::kGuaranteed);
  }

  fs::path Report() const { return dir_.File("profile") / "vorn_server.RPT"; }
  // The report of this start.
  std::string Since() const { return TempDir::Read(Report()).substr(reportBefore_); }

 private:
  const TempDir& dir_;
  std::optional<ServerProcess> server_;
  // Empty until Start has seen the server ready; Join reads it unchecked, so Start must have
  // succeeded first.
  std::optional<uint16_t> port_;
  // Length of the report when the current run began. Since() cuts the text there, and the cut
  // throws if the report has become shorter than this.
  size_t reportBefore_ = 0;
};

// Where the client last had the object.
std::optional<Vector3> LastPosition(const HeadlessClient& client, const NetworkId& object) {
  // Goes through the messages in the order received and overwrites the result, so the last one
  // with a position wins. It stays empty if the object never had one.
  std::optional<Vector3> at;
  for (const RecordedMessage& message : client.Received()) {
    if (message.record == nullptr || ObjectMessageId(*message.record) != object) continue;
    if (const std::optional<Vector3> position =
            MessageVectorItem(*message.record, message.type, "position")) {
      at = position;
    }
  }
  return at;
}

TEST(PlayerRespawnProcess, ALivingSurvivorsRespawnIsRefusedAndTheSurvivorComesBackAfterARestart) {
  TempDir dir;
  CopySample(dir);
  RespawnRun run(dir);
  ASSERT_NO_FATAL_FAILURE(run.Start());
  // Both clients of this test join with these options, so the same unique id leads back to the
  // stored survivor.
  const HeadlessClientOptions keeper = ClientNamed("Keeper", "76561190000000334");
  // Declared outside the block because the first client is gone before the position is compared.
  std::optional<Vector3> left;
  {
    HeadlessClient client(keeper);
    ASSERT_NO_FATAL_FAILURE(run.Join(client, "Keeper"));
    const NetworkId person = *client.OwnPerson();
    RespawnRun::SendRespawn(client, client.Client()->OwnPlayerId());
    ASSERT_TRUE(WaitFor(
        [&] {
          client.PumpFrame();
          return run.Since().find("Respawn refused: player Keeper (" +
                                  std::to_string(client.Client()->OwnPlayerId()) + ")") !=
                 std::string::npos;
        },
        kLimit))
        << run.Since();
    // A late kill or respawn would follow the refusal closely.
    WaitFor(
        [&] {
          client.PumpFrame();
          // Never true on purpose: the wait runs its full three seconds while the client keeps
          // receiving, and its result is ignored.
          return false;
        },
        std::chrono::seconds(3));
    const std::string report = run.Since();
    EXPECT_EQ(report.find("CLIENT killed character"), std::string::npos) << report;
    EXPECT_EQ(report.find("to respawn queue"), std::string::npos) << report;
    // The one new character is from joining; a second would mean the refused request had still
    // given him one.
    EXPECT_EQ(Occurrences(report, "<LOAD NEW CHAR>:"), 1) << report;
    EXPECT_EQ(client.OwnPerson(), person);
    EXPECT_EQ(LastItem<int32_t>(client, person, "lifeState", NetworkDataType::Integer).value_or(0),
              0);
    left = LastPosition(client, person);
    client.Disconnect();
    // The server is stopped only after the logout has finished, as the second half relies on what
    // was stored for him.
    ASSERT_TRUE(WaitFor(
        [&] {
          return run.Since().find("LOGINQUEUE: Player 76561190000000334 disconnect finished") !=
                 std::string::npos;
        },
        kLimit))
        << run.Since();
  }
  run.Stop();
  fs::remove_all(dir.Path() / "tmp");

  // Starting again moves the report offset, so the first run's new-character line cannot fail the
  // check below.
  ASSERT_NO_FATAL_FAILURE(run.Start());
  HeadlessClient client(keeper);
  ASSERT_NO_FATAL_FAILURE(run.Join(client, "Keeper"));
  const std::string report = run.Since();
  EXPECT_NE(report.find("<LOAD EXISTING CHAR>:"), std::string::npos) << report;
  EXPECT_EQ(report.find("<LOAD NEW CHAR>:"), std::string::npos) << "stored dead\n" << report;
  const NetworkId person = *client.OwnPerson();
  std::optional<Vector3> back;
  ASSERT_TRUE(WaitFor(
      [&] {
        client.PumpFrame();
        back = LastPosition(client, person);
        return back.has_value();
      },
      kLimit));
  ASSERT_TRUE(left);
  // Compares the ground distance only, leaving height out. Being off by 0.3 and 0.3 gives about
  // 0.42 and passes; 0.3 and 0.4 gives 0.5 and fails.
  EXPECT_LT(std::hypot(back->x - left->x, back->z - left->z), 0.5f)
      << "left at " << left->x << ", " << left->z << "; back at " << back->x << ", " << back->z;
  client.Disconnect();
  run.Stop();
}

// The mission kills the named player's new survivor a few seconds after
// handing it over.
void KillSurvivorOf(const TempDir& dir, const std::string& name) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string handed = "_id selectPlayer _character;";
  const size_t at = text.find(handed);
  ASSERT_NE(at, std::string::npos) << text;
  // The kill goes in after the handover, where _character is already the player's. It is spawned
  // so that the sleep does not hold up the handler, and the name test spares other players. The
  // name lands inside a quoted script string, so it must hold no double quote.
  text.insert(at + handed.size(),
              "\n\tif (_name == \"" + name +
                  "\") then { [_character] spawn { sleep 3; (_this select 0) setDamage 1; "
                  "diag_log format [\"" +
                  kKilledLine + ", alive %1\", alive (_this select 0)]; }; };");
  std::ofstream(init, std::ios::trunc) << text;
}

TEST(PlayerRespawnProcess, ADeadSurvivorsRespawnIsTakenOnlyFromItsOwnPlayerAndGivesANewSurvivor) {
  TempDir dir;
  CopySample(dir);
  // The mission is changed before the server starts, so the server runs it with the kill in place.
  ASSERT_NO_FATAL_FAILURE(KillSurvivorOf(dir, "Fallen"));
  RespawnRun run(dir);
  ASSERT_NO_FATAL_FAILURE(run.Start());
  HeadlessClient bystander(ClientNamed("Bystander", "76561190000000335"));
  ASSERT_NO_FATAL_FAILURE(run.Join(bystander, "Bystander"));
  HeadlessClient fallen(ClientNamed("Fallen", "76561190000000336"));
  ASSERT_NO_FATAL_FAILURE(run.Join(fallen, "Fallen"));
  // Kept now, because the client's own person is expected to change once the new survivor arrives.
  const NetworkId body = *fallen.OwnPerson();
  ASSERT_TRUE(PumpClientsUntil({&bystander, &fallen}, kLimit, [&] {
    return run.Since().find(std::string(kKilledLine) + ", alive false") != std::string::npos;
  })) << run.Since();

  // Another player's request naming the dead one changes nothing.
  RespawnRun::SendRespawn(bystander, fallen.Client()->OwnPlayerId());
  EXPECT_TRUE(PumpClientsUntil({&bystander, &fallen}, std::chrono::seconds(30), [&] {
    return DroppedFor(run.Since(), {"login_queue_answer_for_another_player"}) > 0;
  })) << run.Since();
  // Has to be checked before Fallen sends his own request, which writes this very line.
  EXPECT_EQ(run.Since().find("CLIENT killed character"), std::string::npos) << run.Since();

  RespawnRun::SendRespawn(fallen, fallen.Client()->OwnPlayerId());
  std::optional<NetworkId> renewed;
  EXPECT_TRUE(PumpClientsUntil({&bystander, &fallen}, kLimit, [&] {
    renewed = fallen.OwnPerson();
    // Three new characters are due: one for each of the two joins and one for the respawn. Until
    // the new person reaches the client it may still report the body, hence the comparison.
    return renewed && *renewed != body && Occurrences(run.Since(), "<LOAD NEW CHAR>:") >= 3;
  })) << run.Since();
  const std::string report = run.Since();
  EXPECT_NE(report.find("CLIENT killed character 76561190000000336 (clientId " +
                        std::to_string(fallen.Client()->OwnPlayerId()) + ")"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("Respawn refused"), std::string::npos) << report;
  // The World's character answered and was finished off.
  EXPECT_EQ(report.find("Ask whether a player's character lives"), std::string::npos) << report;
  EXPECT_EQ(report.find("Kill a player's character"), std::string::npos) << report;
  fallen.Disconnect();
  bystander.Disconnect();
  run.Stop();
}

}  // namespace
}  // namespace player_respawn_process_test
