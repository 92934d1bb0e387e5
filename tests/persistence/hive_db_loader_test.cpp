/*
 * Drives the loader that connects the server to its back end: finding the host, connecting,
 * exchanging types and the regular sync. A fake back end on a live port gives prepared answers,
 * and a second address refuses connections. The loader's pauses, broadcasts and terminations go to
 * callbacks that only record them, so retries cost no time and no process ends. Results are read
 * from the requests received, the report lines and the global economy settings. Each test has to
 * prepare the hosts and the answer before it calls the loader.
 */
#include "persistence/hive_db_loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/value_pack.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "network/manager/client_input.h"
#include "network/manager/manager_forwarding.h"
#include "network/server/economy_settings.h"
#include "persistence/hive_rest_client.h"
#include "tests/economy/economy_fixture.h"
#include "tests/persistence/back_end_type_settings.h"
#include "tests/persistence/fake_back_end.h"

namespace {

using Strings = std::vector<std::string>;

// The reader expects the primary host first and the secondary second. The body is made with an
// explicit size because packed data may hold zero bytes.
std::string EnvironmentAnswer(const std::string& primary, const std::string& secondary) {
  ValuePackWriter out;
  out.WriteString(primary);
  out.WriteString(secondary);
  return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}

// Keeps the recorders that the loader's callbacks write to. They are members so that they outlive
// every loader made inside a test.
class HiveDBLoaderTest : public EconomyFixture {
 protected:
  // The base fixture is set up first, then the report is swapped in. The two ASSERTs stop the test
  // early if the fake addresses could not be opened, because each check after that would mislead.
  void SetUp() override {
    EconomyFixture::SetUp();
    previousFunctions_ = InstallFrameFunctions(&report_);
    ASSERT_TRUE(backEnd_.Running());
    ASSERT_TRUE(closed_.Bound());
    // Three tries and a delay of seven seconds give numbers that are easy to recognise: Request
    // must make 3 calls, and each recorded pause must be 7. LoadHost takes its number of tries as
    // an argument instead.
    GetCentralEconomySettings().shardInitRetryCount = 3;
    GetCentralEconomySettings().shardInitRetryDelaySeconds = 7;
  }
  // Undoes SetUp in reverse order. The earlier report functions have to return here, because
  // report_ dies with the fixture.
  void TearDown() override {
    InstallFrameFunctions(previousFunctions_);
    EconomyFixture::TearDown();
  }
  // The callbacks stand in for sleeping, telling the players and ending the server. They capture
  // the fixture, so a loader must stay local to its test.
  HiveDBLoader MakeLoader() {
    return HiveDBLoader(
        client_,
        HiveDBLoaderHost{[this](int32_t seconds) { pauses_.push_back(seconds); },
                         [this](const HiveStatus& status) { broadcasts_.push_back(status.text); },
                         [this] { ++terminations_; }});
  }
  // The slash at the end is needed because the client joins the host and the path, such as
  // "0062/rest/init/", without adding one.
  std::string Live() const { return backEnd_.BaseUrl() + "/"; }
  std::string Closed() const { return closed_.BaseUrl() + "/"; }
  // Compares whole lines, so leading blanks count: "  Load [0] failed..." matches only with its
  // two spaces.
  bool Logged(const std::string& text) const {
    for (const std::string& line : report_.lines) {
      if (line == text) return true;
    }
    return false;
  }

  FakeBackEnd backEnd_;
  RefusingAddress closed_;
  HiveRestClient client_;
  ReportLogLines report_;
  ReportLinesWhileSilenced reportWritten_;
  std::vector<int32_t> pauses_;
  Strings broadcasts_;
  int terminations_ = 0;

 private:
  AppFrameFunctions* previousFunctions_ = nullptr;
};

// LoadHost(3) tries the primary three times and then the secondary three times. A pause follows
// each failure, the last one included, which gives six pauses of 7 seconds.
TEST_F(HiveDBLoaderTest, AnUnansweringPrimaryIsTriedAsOftenAsTheSecondaryWithAPauseAfterEach) {
  TheEconomySettings().storageHostPrimary = Closed();
  TheEconomySettings().storageHostSecondary = Live();
  backEnd_.Answer(503, "");
  HiveDBLoader loader = MakeLoader();
  EXPECT_FALSE(loader.LoadHost(3));
  EXPECT_EQ(pauses_, (std::vector<int32_t>{7, 7, 7, 7, 7, 7}));
  const std::vector<FakeBackEnd::Request> requests = backEnd_.Requests();
  // Only the tries at the secondary reach the fake back end; the three at the primary are refused
  // before any request is made.
  ASSERT_EQ(requests.size(), 3u);
  const FakeBackEnd::Request& request = requests[0];
  EXPECT_EQ(request.path, "/0062/rest/init/enviroment/");
  EXPECT_EQ(request.body.size(), 4u);
  EXPECT_TRUE(Logged("Trying to initialize environment from secondary host ..."));
  EXPECT_TRUE(client_.ActiveHost().empty());
}

// The answer names two hosts. It was obtained through the secondary, and the client ends up on the
// secondary host that the answer names, not on the address that was asked.
TEST_F(HiveDBLoaderTest, TheObtainedHostBecomesTheActiveOneWithLongPaths) {
  TheEconomySettings().storageHostPrimary = Closed();
  TheEconomySettings().storageHostSecondary = Live();
  backEnd_.Answer(200, EnvironmentAnswer(Live(), "https://backup.example.org/"));
  HiveDBLoader loader = MakeLoader();
  ASSERT_TRUE(loader.LoadHost(2));
  // Both pauses belong to the primary's two failures. The secondary answers at the first try, and
  // a success adds no pause.
  EXPECT_EQ(pauses_.size(), 2u);
  EXPECT_EQ(client_.ActiveHost(), "https://backup.example.org/");
  EXPECT_EQ(client_.BuildUrl(HiveUrlKind::kInit, "sync"),
            "https://backup.example.org/0062/rest/init/sync");
  EXPECT_TRUE(Logged("  Obtained: [primary] " + Live()));
}

// In this environment the first phase already asks the secondary address, so one request is
// enough. A single try at the closed primary would have left a pause behind.
TEST_F(HiveDBLoaderTest, TheStableEnvironmentUsesTheSecondaryForBothPhases) {
  GetCentralEconomySettings().environmentType = kEnvironmentStable;
  TheEconomySettings().storageHostPrimary = Closed();
  TheEconomySettings().storageHostSecondary = Live();
  backEnd_.Answer(200, EnvironmentAnswer(Live(), Live()));
  HiveDBLoader loader = MakeLoader();
  ASSERT_TRUE(loader.LoadHost(3));
  EXPECT_TRUE(pauses_.empty());
  EXPECT_EQ(backEnd_.Requests().size(), 1u);
  EXPECT_TRUE(Logged("LoadHost primary: " + Live()));
}

// The back end answers with 200, but the primary host it names is not on the allowed list, so
// LoadHost fails and no host becomes active. No secondary is set, and that phase is skipped with
// its own line.
TEST_F(HiveDBLoaderTest, HostsTheEnvironmentNamesMustBeAllowedStorageHosts) {
  TheEconomySettings().storageHostPrimary = Live();
  backEnd_.Answer(200, EnvironmentAnswer("http://10.0.0.1/", Live()));
  HiveDBLoader loader = MakeLoader();
  EXPECT_FALSE(loader.LoadHost(1));
  EXPECT_TRUE(Logged("LoadHost secondary: no storage host configured, skipped"));
  EXPECT_TRUE(client_.ActiveHost().empty());
  // Searches for part of a line because Logged matches whole lines only, and this test does not
  // fix the wording around the refused host.
  bool named = false;
  for (const std::string& line : report_.lines)
    named |= line.find("http://10.0.0.1/") != std::string::npos;
  EXPECT_TRUE(named);
}

// The number of tries comes from shardInitRetryCount, which SetUp sets to 3. The lines count from
// zero, and a pause follows the last failure too.
TEST_F(HiveDBLoaderTest, ARequestIsRetriedThenMarksPersistenceFailed) {
  client_.SetHost(Live(), true);
  backEnd_.Answer(500, "");
  HiveDBLoader loader = MakeLoader();
  std::vector<uint8_t> answer;
  EXPECT_FALSE(loader.Request(HiveUrlKind::kInit, "init", answer));
  EXPECT_EQ(backEnd_.Requests().size(), 3u);
  EXPECT_EQ(pauses_.size(), 3u);
  for (const char* line :
       {"  Load [0] failed...", "  Load [1] failed...", "  Load [2] failed..."}) {
    EXPECT_TRUE(Logged(line)) << line;
  }
  // The flag lives in the global settings, so other parts of the server can learn of the failure
  // without asking the loader.
  EXPECT_TRUE(GetCentralEconomySettings().persistenceFailed);
}

TEST_F(HiveDBLoaderTest, ACustomHostConnectsWithoutStatusOrProcess) {
  client_.SetHost(Live(), true);
  HiveDBLoader loader = MakeLoader();
  // Set beforehand so that the test can see Connect clear it; with a custom host the server must
  // not count as connected.
  GetCentralEconomySettings().backEndConnected = true;
  ASSERT_TRUE(loader.Connect(true));
  EXPECT_TRUE(backEnd_.Requests().empty());
  EXPECT_FALSE(GetCentralEconomySettings().backEndConnected);
}

// Connect asks for the status first and announces the server second. The name holds an ampersand
// and blanks: sent without escaping, the parameter would end after "Vorn " and the rest would be
// read as another one.
TEST_F(HiveDBLoaderTest, ConnectAsksTheStatusAndAnnouncesTheServerByItsEscapedName) {
  client_.SetHost(Live(), false);
  GetCentralEconomySettings().hostName = "Vorn & friends";
  GetCentralEconomySettings().instanceId = 4;
  // The status holds the seconds and then the text. The 90 seconds appear in the report as
  // 00:01:30.
  ValuePackWriter status;
  status.WriteRawInt32(90);
  status.WriteString("Restart");
  backEnd_.Answer(200, std::string(reinterpret_cast<const char*>(status.Data()), status.Size()));
  HiveDBLoader loader = MakeLoader();
  ASSERT_TRUE(loader.Connect(false));
  const std::vector<FakeBackEnd::Request> requests = backEnd_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/0062/rest/intern/status/");
  EXPECT_EQ(requests[1].path, "/0062/rest/init/process/");
  EXPECT_EQ(requests[1].arguments.at("name"), "Vorn & friends");
  EXPECT_EQ(requests[1].arguments.at("instance"), "4");
  EXPECT_TRUE(Logged("  Hive is changing status: [Restart] in 00:01:30"));
  EXPECT_EQ(broadcasts_, (Strings{"Restart"}));
  EXPECT_TRUE(GetCentralEconomySettings().backEndConnected);

  // The same client is asked again, now with a back end that refuses. Connect must return false
  // and set persistenceFailed.
  backEnd_.Answer(404, "");
  HiveDBLoader refused = MakeLoader();
  EXPECT_FALSE(refused.Connect(false));
  EXPECT_TRUE(Logged("!!! Server host init failed (NO REASON TO CONTINUE)"));
  EXPECT_TRUE(GetCentralEconomySettings().persistenceFailed);
}

// Two classes exist locally and the back end knows one of them, so the report counts 2 local, 1 in
// the database and 1 new, and only then is an import sent.
TEST_F(HiveDBLoaderTest, TypesTheBackEndLacksAreImportedAfterTheTypeSettings) {
  client_.SetHost(Live(), false);
  AddPublicClass("Apple");
  AddPublicClass("Rope");
  WRClassHierarchy& types = Economy().ClassHierarchy();
  const int32_t apple = types.ClassIdOf("Apple");
  const int32_t rope = types.ClassIdOf("Rope");

  backEnd_.Answer(200, TypeSettings({apple}));
  HiveDBLoader loader = MakeLoader();
  ASSERT_TRUE(loader.LoadTypes());
  std::vector<FakeBackEnd::Request> requests = backEnd_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/0062/rest/intern/types/get/");
  EXPECT_EQ(requests[1].path, "/0062/rest/init/import/");
  // The expected body is made by the hierarchy itself after the load, when it knows which types
  // are new. The test so fixes what is sent without repeating the format.
  ValuePackWriter expected;
  types.WriteNewTypes(expected);
  EXPECT_EQ(requests[1].body,
            std::string(reinterpret_cast<const char*>(expected.Data()), expected.Size()));
  EXPECT_TRUE(Logged("  Types Local: 2 DB: 1 Obsolete: 0 New: 1"));
  EXPECT_TRUE(Logged("  Added 1 new types to DB..."));

  // Nothing new: nothing imported.
  backEnd_.Answer(200, TypeSettings({apple, rope}));
  ASSERT_TRUE(loader.LoadTypes());
  // Two requests came from the first round and one from the second, which asks for the types and
  // has nothing to import.
  EXPECT_EQ(backEnd_.Requests().size(), 3u);
}

// The server half of the network: records the server-state lines it is
// asked to send.
class ServerStateRecorder final : public IServerPlayerQueries {
 public:
  // One call of SendServerState, with its arguments in call order so that push_back can fill it
  // from a braced list.
  struct Sent {
    int32_t player;
    int32_t kind;
    float seconds;
    std::string text;
  };
  // The interface demands these queries, but the broadcast test checks none of them. They return
  // empty or zero values, and -1 for the cursor component.
  Vector3 PlayerPosition(int32_t) override { return {}; }
  NetworkId PlayerPersonId(int32_t) override { return {}; }
  NetworkId PlayerCursorObject(int32_t) override { return {}; }
  int32_t PlayerCursorComponent(int32_t) override { return -1; }
  std::vector<PlayerEntry> PlayerList(bool) override { return {}; }
  int32_t ObjectOwner(const NetworkId&) override { return 0; }
  int32_t MaxPlayers() override { return 0; }
  bool IsPlayerPlaying(const NetworkId&) override { return false; }
  void FlagPlayerForResend(int32_t) override {}
  void SetPlayerPosition(int32_t, const Vector3&) override {}
  InputInterface& PlayerInput(int32_t) override { return NoInputSystem(); }
  bool ForceSameBuild() override { return false; }
  void SendServerState(int32_t player, int32_t kind, float seconds,
                       const std::string& text) override {
    sent.push_back({player, kind, seconds, text});
  }
  bool SendStatusChat(int32_t, const std::string&, const std::string&) override { return false; }

  std::vector<Sent> sent;
};

// The broadcast is one call with player -1, not one for each player. The seconds lose their
// fraction: 90.75 is sent as 90.0.
TEST(HiveStatusBroadcast, EveryPlayerGetsKindFourWithTheWholeSecondsAndTheText) {
  ServerStateRecorder server;
  BroadcastHiveStatus(NetworkManagerForwarding(nullptr, &server), HiveStatus{"Restart", 90.75f});
  ASSERT_EQ(server.sent.size(), 1u);
  EXPECT_EQ(server.sent[0].player, -1);
  EXPECT_EQ(server.sent[0].kind, 4);
  EXPECT_EQ(server.sent[0].seconds, 90.0f);
  EXPECT_EQ(server.sent[0].text, "Restart");
  // Without a server half nothing is sent and nothing fails.
  BroadcastHiveStatus(NetworkManagerForwarding(nullptr, nullptr), HiveStatus{"x", 5.0f});
}

// No host is ever set on the client, so Connect gives up with its own line before a request could
// be addressed.
TEST_F(HiveDBLoaderTest, WithoutAnActiveHostConnectFails) {
  HiveDBLoader loader = MakeLoader();
  EXPECT_FALSE(loader.Connect(false));
  EXPECT_TRUE(Logged("!!! Server host unknown, set proper URL (NO REASON TO CONTINUE)"));
}

// Builds a sync answer in which only the flags and the second version's build vary. The order of
// the writes is the format that the loader reads, so a value moved here shifts all those behind
// it.
std::string SyncAnswer(int32_t customFlags, int32_t allowedBuild) {
  ValuePackWriter out;
  out.WriteBool(true);
  out.WriteInt(0);
  out.WriteString("");
  const EconomyVersion current = GetCentralEconomySettings().backend.programVersion;
  // Writes two versions, each a container of three raw numbers. Major and minor are those of the
  // running program, so the build alone decides whether the versions match.
  for (const int32_t build : {0, allowedBuild}) {
    out.WriteContainerHeader(3);
    out.WriteRawInt32(current.major);
    out.WriteRawInt32(current.minor);
    out.WriteRawInt32(build);
  }
  out.WriteBool(true);
  out.WriteBool(true);
  out.WriteRawInt32(customFlags);
  out.WriteRawInt32(300);
  out.WriteRawInt32(0);
  out.WriteRawInt32(0);
  return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}

TEST_F(HiveDBLoaderTest, ASyncEndsTheServerOnAStrictMismatchOrAShutdownRequestOnly) {
  client_.SetHost(Live(), false);
  const int32_t build = GetCentralEconomySettings().backend.programVersion.build;
  struct Case {
    int32_t customFlags;
    int32_t allowedBuild;
    int terminations;
  };
  // With the running build allowed and no flags the server goes on. A second version one build
  // lower ends it, and so does flag 0x2 although the build matches.
  const Case cases[] = {{0, build, 0}, {0, build - 1, 1}, {0x2, build, 1}};
  for (const Case& c : cases) {
    // The counter belongs to the fixture and would otherwise carry over from one case to the next.
    terminations_ = 0;
    backEnd_.Answer(200, SyncAnswer(c.customFlags, c.allowedBuild));
    HiveDBLoader loader = MakeLoader();
    // Sync returns true even when it asks for a termination: the result tells whether the exchange
    // worked, not whether the server may continue.
    EXPECT_TRUE(loader.Sync());
    EXPECT_EQ(terminations_, c.terminations) << c.customFlags << " " << c.allowedBuild;
  }
  const std::vector<FakeBackEnd::Request> requests = backEnd_.Requests();
  EXPECT_EQ(requests.back().arguments.count("instance"), 1u);
  backEnd_.Answer(500, "");
  HiveDBLoader loader = MakeLoader();
  EXPECT_FALSE(loader.Sync());
  EXPECT_TRUE(Logged("Sync failed..."));
}

}  // namespace
