// A real server on the loopback interface: the set-up with its banner and
// process-id file, the checks that refuse a configuration, the records the
// server keeps, the local client as player 2, its temporary folder, and
// the passwords that never reach a log.

#include "network/server/network_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/console.h"
#include "app/loaded_banks_hash.h"
#include "app/startup_options.h"
#include "app/user_folders.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/language.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_bodies.h"
#include "network/server/economy_settings.h"
#include "network/server/server_network_link.h"
#include "network/transport/session/net_client.h"
#include "network/transport/session/net_server.h"
#include "network/transport/session_transport.h"
#include "tests/support/free_udp_port.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;

// A port range of this run's own, so that parallel runs rarely meet; the
// server moves to its next candidate if they do.
uint16_t RunPort() {
  // The start lies between 21000 and 56976 in steps of 24, so each range has 24 ports and the cast
  // loses nothing. Two processes share a range only if their ids have the same remainder by 1500.
  return static_cast<uint16_t>(21000 + (::getpid() % 1500) * 24);
}

// Stands in for the script engine. It keeps the text and values of the last run only, and its
// fixed answer "done" is what the tests look for in the log or in the returned verdict.
class RecordingScripts final : public IServerScripts {
 public:
  std::string Run(std::string_view text, const std::vector<ServerEventValue>& values) override {
    ran = std::string(text);
    thisValues = values;
    return "done";
  }
  std::string ran;
  std::vector<ServerEventValue> thisValues;
};

// Refuses to start, which makes the server's creation fail at that step; the other calls do
// nothing.
class FailingAntiCheat final : public IAntiCheat {
 public:
  bool Start() override { return false; }
  void Shutdown() override {}
  bool TakeKickRequest(int32_t&, std::string&) override { return false; }
};

// Creates servers through a manager of its own, without the launch settings or the global manager.
// The environment points at the economy and scripts members, so these must outlive the manager.
class NetworkServerTest : public ::testing::Test {
 protected:
  // Prepares what a server reads while it is being created. A test that needs something else
  // changes the environment or the transport options before it calls Create.
  NetworkServerTest() {
    TransportOptions options;
    options.bindAddress = "127.0.0.1";
    options.configuredPort = RunPort();
    options.servesNetworkServer = true;
    SetSessionTransportOptions(options);
    SetUserDataFolder(dir_.Path().string());
    environment_.temporaryParent = dir_.Path().string();
    // A fixed name, so that the fallback for an empty host name has a known result.
    environment_.computerName = [] { return std::string("test-machine"); };
    environment_.economy = &economy_;
    environment_.services.scripts = &scripts_;
  }
  ~NetworkServerTest() override {
    // The server goes first, while the transport options and the user folder it was made with
    // still hold. Both are process-wide and are then reset for the next test.
    manager_.reset();
    SetSessionTransportOptions({});
    SetUserDataFolder("");
  }

  std::shared_ptr<const ParamFile> Config(const std::string& text) {
    auto file = std::make_shared<ParamFile>();
    const auto path = dir_.Write("server.cfg", text);
    // A non-fatal check, because a fatal one cannot be used in a function that returns a value.
    EXPECT_EQ(file->Parse(path.c_str()), LSOK);
    return file;
  }

  // The manager's create-server step as the set-up calls it.
  bool Create(const std::string& text, int32_t players = 65) {
    manager_ = std::make_unique<NetworkManager>();
    // The factory is installed on every call, so changes a test has made to the environment before
    // Create reach the new server.
    InstallNetworkServerFactory(*manager_, environment_);
    return manager_->CreateServer("", "", players, RunPort(), true, Config(text));
  }

  // Usable only after a successful Create: when creation fails, the manager's server is null and
  // this would dereference it.
  NetworkServer& Server() { return *static_cast<NetworkServer*>(manager_->Server()); }

  TempDir dir_;
  RecordingFrameFunctions frames_;
  EconomySettings economy_;
  RecordingScripts scripts_;
  ServerEnvironment environment_;
  // Declared last, so that it would be destroyed before the members the server uses even without
  // the explicit reset.
  std::unique_ptr<NetworkManager> manager_;
};

TEST_F(NetworkServerTest, AServerOnLoopbackHasItsLocalClientAsPlayerTwo) {
  ASSERT_TRUE(Create("hostName = \"Loopback\";\n"));
  NetworkServer& server = Server();
  ASSERT_TRUE(server.HasSession());
  EXPECT_TRUE(manager_->IsServer());
  EXPECT_EQ(server.State(), static_cast<int32_t>(NetworkServerState::SelectingMission));
  const NetworkPlayerInfo* local = server.FindPlayerInfo(2);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->name, "__SERVER__");
  EXPECT_EQ(local->address, "127.0.0.1");
  // The local client counts as a player, so a server nobody has joined already reports one.
  EXPECT_EQ(server.GetPlayerCount(), 1);
  // Welcomed like any player: CONNECTED.
  EXPECT_EQ(server.GetPlayerClientState(2), 3);
  // An unknown player number is a valid question: the state is 0 and the record is null.
  EXPECT_EQ(server.GetPlayerClientState(7), 0);
  EXPECT_EQ(server.FindPlayerInfo(3), nullptr);
  EXPECT_TRUE(server.IsLocalPlayer(2));
  EXPECT_FALSE(server.IsLocalPlayer(1));
  EXPECT_FALSE(server.IsLocalPlayer(3));
  ASSERT_EQ(server.PlayerSlots().size(), 1u);
  EXPECT_EQ(server.PlayerSlots()[0], 2);
  EXPECT_EQ(server.Session()->GetDescription().name, "Loopback");
  EXPECT_EQ(economy_.serverName, "Loopback");
  std::string address;
  EXPECT_TRUE(server.GetAddressText(address));
  // Compared with the bound port and not with the requested one, because the server may have moved
  // on to another candidate.
  EXPECT_NE(address.find(':' + std::to_string(server.SessionPort())), std::string::npos);
}

TEST_F(NetworkServerTest, TheSessionIsMadeForTheConfiguredCountWhileTheServerClampsIt) {
  // The 201 places are the 200 configured players and the server's own client. The session keeps
  // that number, while the server's own limit stops at 127. The required build is cut in the same
  // way, from 999999 to 142963, the build number the console banner shows.
  ASSERT_TRUE(Create("maxPlayers = 200;\nrequiredBuild = 999999;\n", 201));
  EXPECT_EQ(Server().Session()->GetDescription().maxPlayers, 201);
  EXPECT_EQ(Server().ConfiguredMaxPlayers(), 127);
  EXPECT_EQ(Server().Kept().requiredBuild, 142963);
  EXPECT_TRUE(Server().Dedicated());
}

TEST_F(NetworkServerTest, AnEmptyHostNameTakesTheComputersName) {
  ASSERT_TRUE(Create(""));
  EXPECT_EQ(Server().Session()->GetDescription().name, "test-machine");
}

// The session announces the language the server runs in (its identifier
// with bit 16 set) and the digest of the data banks clients compare theirs
// with, cut to the 79 characters the session keeps.
TEST_F(NetworkServerTest, TheSessionAnnouncesTheLanguageWordAndTheDataDigest) {
  // The text has 85 characters. Cut to 79, it keeps all 40 of the first letter and 39 of the
  // second, so a cut at the wrong place would show.
  const std::string digest = std::string(40, 'a') + std::string(45, 'b');
  environment_.dataHashText = [digest] { return digest; };
  SetLanguage("German");
  // The result is kept and checked later. A failing assertion here would leave the test with the
  // process still set to German.
  const bool created = Create("");
  SetLanguage("English");
  ASSERT_TRUE(created);
  const SessionDescription& description = Server().Session()->GetDescription();
  EXPECT_EQ(description.valueF, GetLanguageId("German") | 0x10000);
  // If both languages had the same identifier, the check above could not tell which one the server
  // announced.
  EXPECT_NE(GetLanguageId("German"), GetLanguageId("English"));
  EXPECT_EQ(description.modText, digest.substr(0, 79));
}

// Without a digest of its own the server takes the one start-up made after
// opening the addons: with no bank open, the SHA-1 of nothing.
TEST_F(NetworkServerTest, TheDataDigestIsTheOneStartUpMade) {
  // Must run before the server is created, since the environment here supplies no digest and the
  // session description is filled during creation.
  StartupHashLoadedBanks();
  ASSERT_EQ(CombinedBankHashText(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  ASSERT_TRUE(Create(""));
  const SessionDescription& description = Server().Session()->GetDescription();
  EXPECT_EQ(description.modText, CombinedBankHashText());
  EXPECT_EQ(description.valueF, GetLanguageId("English") | 0x10000);
}

TEST_F(NetworkServerTest, TheTemporaryFolderIsNamedFromTheBoundPortAndRemovedAtTheEnd) {
  ASSERT_TRUE(Create(""));
  // Built from the port the server really bound, which need not be the one it was asked for.
  const std::string expected =
      (dir_.Path() / ("Tmp" + std::to_string(Server().SessionPort()))).string();
  EXPECT_EQ(Server().TemporaryFolder(), expected);
  EXPECT_TRUE(fs::is_directory(expected));
  // The parent folder still exists at this point, so a missing folder below can only be the work
  // of the server's shutdown.
  manager_->Close();
  EXPECT_FALSE(fs::exists(expected));
}

TEST_F(NetworkServerTest, AnAntiCheatThatCannotStartDiscardsBothHalves) {
  FailingAntiCheat antiCheat;
  environment_.services.antiCheat = &antiCheat;
  EXPECT_FALSE(Create("maxPlayers = 10;\n"));
  EXPECT_EQ(manager_->Server(), nullptr);
  // The local client must go along with the server; a client left behind would belong to a server
  // that no longer exists.
  EXPECT_EQ(manager_->Client(), nullptr);
}

TEST_F(NetworkServerTest, EventTextsComeFromTheConfigurationAndAnUnreadAnswerIsLogged) {
  // The keys are written in other cases than the event names, OnUserConnected and OnHackedData,
  // and must still be found.
  ASSERT_TRUE(Create("ONUSERCONNECTED = \"str _this\";\nonHackedData = \"verdict\";\n"));
  NetworkServer& server = Server();
  const ReportLinesWhileSilenced reportLines;
  vorn::test::RecordingFrameFunctions log;
  // No place for the answer is passed, so the log is the only way for it to be seen.
  EXPECT_TRUE(server.RunServerEvent(ServerScriptEvent::OnUserConnected, 5));
  EXPECT_EQ(scripts_.ran, "str _this");
  EXPECT_TRUE(log.Contains(vorn::test::Slot::LstF, "Server event OnUserConnected: done"));
  // An answer the server reads is not logged.
  log.Clear();
  std::string verdict;
  // With a place for the answer, the script's text goes to the caller instead of the log.
  EXPECT_TRUE(server.RunServerEvent(ServerScriptEvent::OnHackedData, 5, {}, &verdict));
  EXPECT_EQ(verdict, "done");
  EXPECT_TRUE(log.Texts(vorn::test::Slot::LstF).empty());
  // An event without a text in the configuration stays empty.
  EXPECT_FALSE(server.RunServerEvent(ServerScriptEvent::OnUserDisconnected, 5));
}

TEST_F(NetworkServerTest, ServerEventsRunTheirTextWithThePlayerFirst) {
  ASSERT_TRUE(Create(""));
  NetworkServer& server = Server();
  EXPECT_FALSE(server.RunServerEvent(ServerScriptEvent::OnUserConnected, 5));
  // An event without a text returns false before the script engine is called, so nothing has been
  // recorded.
  EXPECT_TRUE(scripts_.ran.empty());
  server.SetServerEventText(ServerScriptEvent::OnUserConnected, "hint str _this");
  EXPECT_TRUE(server.RunServerEvent(ServerScriptEvent::OnUserConnected, 5, {std::string("id")}));
  EXPECT_EQ(scripts_.ran, "hint str _this");
  // The player number comes first and as a float, and the values given by the caller follow in
  // their order.
  ASSERT_EQ(scripts_.thisValues.size(), 2u);
  EXPECT_EQ(std::get<float>(scripts_.thisValues[0]), 5.0f);
  EXPECT_EQ(std::get<std::string>(scripts_.thisValues[1]), "id");
}

TEST_F(NetworkServerTest, MaxPlayersIgnoresTheMissionUntilPlayersAreAssigned) {
  ASSERT_TRUE(Create("maxPlayers = 40;\n"));
  NetworkServer& server = Server();
  // The mission's count of 12 is stored at once but takes effect only in the assigning state. The
  // limit goes from 40 through 40 to 12, and the slot limit then lowers it to 8.
  server.SetMissionPlayerCount(12);
  EXPECT_EQ(server.GetMaxPlayers(), 40);
  server.SetState(NetworkServerState::EditingMission);
  EXPECT_EQ(server.GetMaxPlayers(), 40);
  server.SetState(NetworkServerState::AssigningPlayers);
  EXPECT_EQ(server.GetMaxPlayers(), 12);
  server.SetPlayerSlotLimit(8);
  EXPECT_EQ(server.GetMaxPlayers(), 8);
}

TEST_F(NetworkServerTest, AServerWhoseSessionCannotBindNamesWhereTheTransportTriedAndWhy) {
  const ReportLinesWhileSilenced reported;
  // The transport binds where its own options say, not where the launch
  // options (every interface here) would.
  TransportOptions options;
  // This address comes from a block reserved for documentation, so no interface should carry it
  // and the bind fails with the system's own message.
  options.bindAddress = "192.0.2.1";
  options.configuredPort = 0;
  options.servesNetworkServer = true;
  SetSessionTransportOptions(options);
  // Built by hand instead of through Create, which would pass this run's port. The expected line
  // names port 0.
  manager_ = std::make_unique<NetworkManager>();
  InstallNetworkServerFactory(*manager_, environment_);
  EXPECT_FALSE(manager_->CreateServer("", "", 8, 0, true, Config("")));
  EXPECT_EQ(manager_->Server(), nullptr);
  EXPECT_TRUE(frames_.Contains(
      Slot::LstF,
      "Cannot start the session server on 192.0.2.1 port 0: Cannot assign requested address"));
}

TEST_F(NetworkServerTest, UncheckedPlayersAreWarnedOfOnceWhileAllowed) {
  const ReportLinesWhileSilenced reported;
  // Counts the matching lines instead of only looking for one, so that a repeated warning is
  // noticed.
  const auto warnings = [this] {
    int count = 0;
    for (const std::string& line : frames_.Texts(Slot::LstF)) {
      count += line.find("allowUnauthenticatedPlayers is on") != std::string::npos ? 1 : 0;
    }
    return count;
  };
  ASSERT_TRUE(Create("allowUnauthenticatedPlayers = 0;\n"));
  EXPECT_EQ(warnings(), 0);
  manager_.reset();
  ASSERT_TRUE(Create("allowUnauthenticatedPlayers = 1;\n"));
  // One frame runs before the count is taken. A warning given at the start and again in a frame
  // would come to two.
  Server().OnSimulate();
  EXPECT_EQ(warnings(), 1);
  EXPECT_NE(Server().Connections(), nullptr);
}

TEST_F(NetworkServerTest, GetObjectAnswersOnlyForARecordWithALiveObject) {
  ASSERT_TRUE(Create(""));
  EXPECT_EQ(Server().GetObject(NetworkId{}), nullptr);
  // Adds a record with an owner but no object behind it. Knowing the id is not enough, so the
  // answer stays null.
  Server().AddObjectInfo(NetworkId(2, 5), 2);
  EXPECT_EQ(Server().GetObject(NetworkId(2, 5)), nullptr);
}

TEST(ServerStateNamesTest, EveryStateHasItsName) {
  EXPECT_STREQ(ServerStateName(0), "NONE");
  EXPECT_STREQ(ServerStateName(3), "ASSIGNING PLAYERS");
  EXPECT_STREQ(ServerStateName(7), "MISSION ABORTED");
  // Null marks a number outside the table on either side. A caller has to check for it before
  // printing the name.
  EXPECT_EQ(ServerStateName(8), nullptr);
  EXPECT_EQ(ServerStateName(-1), nullptr);
  EXPECT_STREQ(ServerScriptEventName(5), "RegularCheck");
  EXPECT_EQ(ServerScriptEventName(6), nullptr);
}

// Knows two kinds of ammunition that differ only in their first value, so a difference in weight
// can come only from that value. Other names give no result.
class KnownAmmo final : public DelayedMessageWorld {
 public:
  std::optional<Ammo> FindAmmo(const char* name) const override {
    if (std::string(name) == "inert") return Ammo{0.0f, 5.0f};
    if (std::string(name) == "grenade") return Ammo{1.0f, 5.0f};
    return std::nullopt;
  }
};

TEST(DelayedMessageInfoTest, WeightsFollowTheMessageType) {
  RecordingFrameFunctions frames;
  const KnownAmmo world;
  FireWeaponMessage hidden;
  // An invisible shot gets weight 0. The position comes from the message and the creation time
  // from the constructor's argument.
  hidden.visible = 0.0f;
  hidden.pos = Vector3(1, 2, 3);
  const DelayedMessageInfo fire({}, FireWeaponMessage::kType, hidden, 40, world);
  EXPECT_EQ(fire.weight, 0.0f);
  EXPECT_EQ(fire.decay, 0.2f);
  EXPECT_EQ(fire.position.z, 3.0f);
  EXPECT_EQ(fire.created, 40);

  struct ExplosionCase {
    const char* ammo;
    float weight;
  };
  // A known ammunition with a first value of 0 weighs 3, and one with a first value of 1 weighs
  // 50. An empty or unknown name falls back to 1. The decay is the same for all four.
  const ExplosionCase explosions[] = {{"inert", 3.0f}, {"grenade", 50.0f}, {"", 1.0f}, {"x", 1.0f}};
  for (const ExplosionCase& c : explosions) {
    ExplosionDamageEffectsMessage effects;
    effects.type = RString(c.ammo);
    const DelayedMessageInfo info({}, ExplosionDamageEffectsMessage::kType, effects, 0, world);
    EXPECT_FLOAT_EQ(info.weight, c.weight) << c.ammo;
    EXPECT_EQ(info.decay, 0.05f);
  }

  // A type without a rule of its own still gets usable values, weight 1 and decay 0.1, and is
  // reported as an error.
  const DelayedMessageInfo other({}, DeletedObjectMessage::kType, DeletedObjectMessage{}, 0, world);
  EXPECT_EQ(other.weight, 1.0f);
  EXPECT_EQ(other.decay, 0.1f);
  EXPECT_TRUE(frames.Contains(Slot::ErrF, "Unexpected message type in DelayedMessageInfo"));
}

// The set-up of the whole process: the global manager, the configuration
// parsed once, the console banner and the process-id file.
class DedicatedServerTest : public ::testing::Test {
 protected:
  DedicatedServerTest() {
    // The report lines are what this test reads.
    SetLogsSilenced(false);
    // The console goes to a file in the test's folder, so that Console can read back what the
    // server printed.
    console_ = ::open(dir_.File("console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    previousConsole_ = SetConsoleOutput(console_);
    SetUserDataFolder(dir_.Path().string());
    ServerEnvironment environment;
    environment.temporaryParent = dir_.Path().string();
    // Installed on the global manager, because that is the one CreateDedicatedServer works with.
    InstallNetworkServerFactory(GetNetworkManager(), environment);
    LaunchSettings& launch = TheLaunchSettings();
    // Copied before the first change, so the destructor can put back the settings as they were.
    saved_ = launch;
    // The bytes are copied in the order they are written. That gives the address in network byte
    // order whatever the byte order of the machine.
    const uint8_t loopback[4] = {127, 0, 0, 1};
    std::memcpy(&launch.bindAddress, loopback, 4);
    launch.configuredPort = RunPort();
  }
  ~DedicatedServerTest() override {
    // Closed while the console file and the launch settings are still in place, so the lines of
    // the shutdown land in the file as well.
    GetNetworkManager().Close();
    TheLaunchSettings() = saved_;
    // The old output comes back before the file is closed; otherwise a later console line would go
    // to a closed descriptor.
    SetConsoleOutput(previousConsole_);
    ::close(console_);
    SetSessionTransportOptions({});
    SetUserDataFolder("");
    SetLogsSilenced(true);
  }

  // Reads the whole file on every call, so the text also holds the lines of earlier creations in
  // the same test.
  std::string Console() const { return TempDir::Read(dir_.File("console.txt")); }

  TempDir dir_;
  RecordingFrameFunctions frames_;
  LaunchSettings saved_;
  int console_ = -1;
  int previousConsole_ = -1;
};

TEST_F(DedicatedServerTest, TheBannerNamesTheBoundPortAndThePidFileHoldsTheProcessId) {
  TheLaunchSettings().pidFileName = dir_.File("server.pid").string();
  const fs::path config = dir_.Write("server.cfg", "hostName = \"Banner\";\nmaxPlayers = 4;\n");
  // Set explicitly, because a newly written file takes its permissions from the process's umask,
  // which often lets other users read it.
  fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write);
  // With a pid file the server takes the configured port or none: a port
  // another test takes between the probe and the bind fails that creation
  // with its refusal line, and the next attempt asks for another port.
  uint16_t wanted = 0;
  bool created = false;
  // Tries ports within 60 of this run's first one. Each pass starts the search one above the port
  // that was just refused.
  for (uint16_t after = RunPort(); !created && after - RunPort() < 60; after = wanted + 1) {
    wanted = vorn::test::FreeUdpPort(after);
    created = CreateDedicatedServer(wanted, config.string());
    // The searched text names the port of this attempt, so the refusal of an earlier one, still in
    // the console file, does not match. Any other failure leaves the loop and is reported by the
    // assertion.
    if (!created && Console().find("port " + std::to_string(wanted) + ": Address already in use") ==
                        std::string::npos) {
      break;
    }
    // Clears what the failed attempt left in the global manager before the next one uses it.
    if (!created) GetNetworkManager().Close();
  }
  // The console says why a creation failed.
  ASSERT_TRUE(created) << Console();
  const int32_t port = GetNetworkManager().Server()->SessionPort();
  EXPECT_GE(port, wanted);
  // The newline after the port makes the match complete; without it, a longer number starting with
  // the same digits would pass too.
  EXPECT_NE(Console().find("Vorn Console version (64bit)0.62.142963 : port " +
                           std::to_string(port) + "\n"),
            std::string::npos)
      << Console();
  EXPECT_EQ(TempDir::Read(dir_.File("server.pid")), std::to_string(::getpid()) + "\n");
  EXPECT_EQ(GetServerPort(), port);
  // An owner-only configuration draws no warning.
  EXPECT_FALSE(frames_.Contains(Slot::LstF, "can be read by other users"));
}

TEST_F(DedicatedServerTest, ATooLongHostNameFailsTheCreationWithItsTwoLines) {
  // With 65 characters the name is one above the limit of 64, which is the 1 the message reports.
  const fs::path config =
      dir_.Write("server.cfg", "hostName = \"" + std::string(65, 'h') + "\";\n");
  EXPECT_FALSE(CreateDedicatedServer(RunPort(), config.string()));
  const std::string console = Console();
  const size_t tooLong = console.find(
      "[ERROR][Server config] :: Maximum server name length is 64 characters. Exceeded by 1.\n");
  const size_t failed =
      console.find("Server creation failed : " + std::to_string(RunPort()) + "\n");
  ASSERT_NE(tooLong, std::string::npos) << console;
  ASSERT_NE(failed, std::string::npos) << console;
  // The reason has to stand before the line that reports the failure, as someone reading the
  // console expects.
  EXPECT_LT(tooLong, failed);
  EXPECT_EQ(GetNetworkManager().Server(), nullptr);
  EXPECT_EQ(GetNetworkManager().Client(), nullptr);
}

TEST_F(DedicatedServerTest, AMaxPlayersOutOfRangeEndsTheStartAndOneAboveTheLimitIsCut) {
  // A value below 1 has no sensible replacement and ends the start, while 200 only exceeds the
  // limit and becomes 127. Both lines name the file and the value.
  const fs::path refused = dir_.Write("refused.cfg", "hostName = \"M\";\nmaxPlayers = -5;\n");
  EXPECT_FALSE(CreateDedicatedServer(RunPort(), refused.string()));
  EXPECT_NE(Console().find("Error: " + refused.string() +
                           ": maxPlayers = -5 must be a number from 1 to 127\n"),
            std::string::npos)
      << Console();
  EXPECT_EQ(GetNetworkManager().Server(), nullptr);

  // Runs on the same global manager as the refused start, which must therefore have left it ready
  // for another server.
  const fs::path cut = dir_.Write("cut.cfg", "hostName = \"M\";\nmaxPlayers = 200;\n");
  ASSERT_TRUE(CreateDedicatedServer(RunPort(), cut.string()));
  EXPECT_NE(Console().find("Warning: " + cut.string() +
                           ": maxPlayers = 200 is above 127; the server takes 127 players\n"),
            std::string::npos)
      << Console();
  // The places and the server's own client.
  const NetServer* session = static_cast<NetworkServer*>(GetNetworkManager().Server())->Session();
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->GetDescription().maxPlayers, 128);
}

TEST_F(DedicatedServerTest, TheSessionPasswordIsTheCommandLinesElseTheConfigurations) {
  struct Case {
    const char* commandLine;
    const char* configured;
    const char* right;
    const char* wrong;
  };
  // The three cases are a password on the command line only, one in both places, where the command
  // line wins, and one in the configuration only. In the second case the wrong password is the
  // configured one that was overruled.
  const Case cases[] = {
      {"pw-Cmd-7", "", "pw-Cmd-7", "pw-Cfg-7"},
      {"pw-Cmd-7", "pw-Cfg-7", "pw-Cmd-7", "pw-Cfg-7"},
      {"", "pw-Cfg-7", "pw-Cfg-7", "pw-Cmd-7"},
  };
  for (const Case& c : cases) {
    // Assigned in each case, also when empty, because the launch settings would otherwise keep the
    // password of the case before.
    TheLaunchSettings().sessionPassword = c.commandLine;
    const fs::path config =
        dir_.Write("server.cfg", std::string("hostName = \"P\";\npassword = \"") + c.configured +
                                     "\";\n");
    ASSERT_TRUE(CreateDedicatedServer(RunPort(), config.string())) << Console();
    const auto* server = static_cast<NetworkServer*>(GetNetworkManager().Server());
    EXPECT_TRUE(server->PasswordSet()) << c.commandLine << " " << c.configured;
    EXPECT_NE(server->Session()->GetDescription().sessionFlags &
                  session_flag_bits::kPasswordRequired,
              0);
    // The two refused logins come before the accepted one, which also shows that a failed attempt
    // does not shut out the next client.
    for (const char* password : {c.wrong, "", c.right}) {
      NetClient client;
      NetClientLogin login;
      login.playerName = "Tester";
      login.password = password;
      login.versions = {62, 62, 0, 0, ""};
      uint16_t port = static_cast<uint16_t>(server->SessionPort());
      const int32_t result = client.Connect("127.0.0.1", port, login);
      // This compares pointers, not texts. It works because the list holds the very pointer stored
      // in c.right; a copy of the text would not match.
      EXPECT_EQ(result, password == c.right ? login_result::kAccepted
                                            : login_result::kWrongPassword)
          << "'" << password << "' with " << c.commandLine << " / " << c.configured;
      client.Disconnect();
    }
    // Ends this case's server, so that the next case starts from an empty manager with its own
    // password.
    GetNetworkManager().Close();
  }
  std::string reportLog;
  for (const auto& call : frames_.Calls()) reportLog += call.text + "\n";
  // Both passwords begin with the searched text, so one search covers either of them in either
  // log.
  for (const std::string& text : {Console(), reportLog}) {
    EXPECT_EQ(text.find("pw-C"), std::string::npos) << text;
  }
}

TEST_F(DedicatedServerTest, AnUnreadableConfigurationFailsTheCreation) {
  // The file is never written, so the creation fails while reading it, and the console gives the
  // reason as well as the failure.
  EXPECT_FALSE(CreateDedicatedServer(RunPort(), dir_.File("missing.cfg").string()));
  EXPECT_NE(Console().find("Cannot read the server configuration"), std::string::npos) << Console();
  EXPECT_NE(Console().find("Server creation failed"), std::string::npos);
}

TEST_F(DedicatedServerTest, PasswordsReachNoLogAndAReadableFileIsWarnedOf) {
  // Both passwords share a beginning that occurs nowhere else in the configuration, so a single
  // search finds any trace of them.
  const std::string password = "pw-Zq81-session";
  const std::string admin = "pw-Zq81-admin";
  const fs::path config = dir_.Write("server.cfg", "hostName = \"Secret\";\npassword = \"" +
                                                       password + "\";\npasswordAdmin = \"" +
                                                       admin + "\";\nlogFile = \"network.log\";\n");
  // Being readable by others brings only a warning; the server still has to start.
  fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
  // Set before the creation, because the banner is printed during it and has to reach the network
  // log too.
  SetConsoleMirror(&CopyConsoleLineToNetworkLog);
  ASSERT_TRUE(CreateDedicatedServer(RunPort(), config.string()));
  EXPECT_TRUE(static_cast<NetworkServer*>(GetNetworkManager().Server())->PasswordSet());
  ConsolePrintF("a line after the start");
  GetNetworkManager().Close();
  // The mirror is a process-wide hook. Left in place, it would go on copying the console lines of
  // later tests.
  SetConsoleMirror(nullptr);

  const std::string networkLog = TempDir::Read(dir_.File("network.log"));
  // Shows that the log really received the console's lines. In an empty file the search for the
  // passwords would succeed without meaning anything.
  EXPECT_NE(networkLog.find("Vorn Console version"), std::string::npos) << networkLog;
  std::string reportLog;
  for (const auto& call : frames_.Calls()) reportLog += call.text + "\n";
  for (const std::string& text : {Console(), networkLog, reportLog}) {
    EXPECT_EQ(text.find("pw-Zq81"), std::string::npos) << text;
  }
  EXPECT_TRUE(frames_.Contains(Slot::LstF, "can be read by other users than its owner"))
      << reportLog;
}

// The lines of a text that hold `mark`, in their order.
std::vector<std::string> LinesWith(const std::string& text, const std::string& mark) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Reading by lines removes the newline, so the results of two files can be compared directly. A
  // last line without a newline is taken as well.
  for (std::string line; std::getline(in, line);) {
    if (line.find(mark) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// The save and load threads, the transport's listener and the job threads
// write console lines while the main thread runs the network's frames and
// closes the log once: every line reaches the network log whole and once,
// each thread's in the order it wrote them, all in the console's order.
TEST_F(DedicatedServerTest, ConsoleLinesOfOtherThreadsReachTheNetworkLogInTheirOrderWhileFramesRun) {
  const fs::path config =
      dir_.Write("server.cfg", "hostName = \"Threads\";\nlogFile = \"network.log\";\n");
  fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write);
  SetConsoleMirror(&CopyConsoleLineToNetworkLog);
  ASSERT_TRUE(CreateDedicatedServer(RunPort(), config.string()));

  // Four threads with 300 lines each make 1200 lines, enough to overlap with many frames and with
  // the closing of the log at 600.
  constexpr int kThreads = 4;
  constexpr int kLines = 300;
  std::atomic<int> linesWritten{0};
  std::atomic<bool> framesRun{false};
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    // The thread number is captured by value because the loop goes on changing it. All else is
    // shared by reference, so the threads must be joined before these locals end.
    threads.emplace_back([&, thread] {
      // The lines start once the main thread's frames are under way.
      framesRun.wait(false);
      for (int line = 0; line < kLines; ++line) {
        ConsolePrintF("worker %d line %03d", thread, line);
        // Counted after the line is written, so a count of 1200 means that every line has passed
        // through the console.
        linesWritten.fetch_add(1);
      }
    });
  }
  bool closedOnce = false;
  while (linesWritten.load() < kThreads * kLines) {
    // What the server loop runs each pass while no world exists.
    GetNetworkManager().FastUpdate();
    GetNetworkManager().OnSimulate();
    GetNetworkManager().OnSimulateDone(0.01f);
    // The exchange returns the former value, so only the first pass wakes the threads. A thread
    // that starts later finds the flag already true and does not wait.
    if (!framesRun.exchange(true)) framesRun.notify_all();
    // The count may jump by several lines between two passes, so the test is for at least half and
    // not for exactly 600.
    if (!closedOnce && linesWritten.load() >= kThreads * kLines / 2) {
      // As at the server's end; the next line opens the file again.
      GetNetworkManager().Log().Close();
      closedOnce = true;
    }
  }
  // The threads must have ended before the manager closes the log and the mirror is removed, since
  // both are in use while they print.
  for (std::thread& thread : threads) thread.join();
  GetNetworkManager().Close();
  SetConsoleMirror(nullptr);

  const std::string networkLog = TempDir::Read(dir_.File("network.log"));
  const std::vector<std::string> logged = LinesWith(networkLog, "worker ");
  // A lost or doubled line changes this count. It must match before the single lines are indexed
  // below.
  ASSERT_EQ(logged.size(), static_cast<size_t>(kThreads * kLines)) << networkLog;
  for (int thread = 0; thread < kThreads; ++thread) {
    // Picks out the lines of one thread in the order of the log; the space after the number ends
    // it, so a longer number would not match.
    const std::vector<std::string> own = LinesWith(networkLog, "worker " + std::to_string(thread) + " ");
    ASSERT_EQ(own.size(), static_cast<size_t>(kLines)) << "worker " << thread;
    for (int line = 0; line < kLines; ++line) {
      char expected[32];
      std::snprintf(expected, sizeof expected, " line %03d", line);
      EXPECT_TRUE(own[line].ends_with(expected)) << own[line] << ", expected" << expected;
    }
  }
  // The checks above cover each thread alone. This one compares how the threads' lines are mixed,
  // which must be the same in the log and on the console.
  EXPECT_EQ(logged, LinesWith(Console(), "worker "));
}

}  // namespace
