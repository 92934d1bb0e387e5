// The network manager: its two halves made and dropped together, the role
// queries, the storage lock it holds for the frame, the voice keep-alive,
// the host list of "hosts.txt" and the network log.

#include "network/manager/network_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app_flags.h"
#include "app/user_folders.h"
#include "config/param_file.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/login_and_server_state_messages.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_id.h"
#include "network/messages/network_object.h"
#include "network/transport/network_pool_lock.h"
#include "tests/network/manager/fixed_id_object.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;

// What the tests script for a server half and what they read back from it. It lives in the
// fixture, outside the half, because the manager owns the half and destroys it on Close or after a
// failed creation. Counts are not reset between creations, so a test that creates twice sees
// totals.
struct FakeServerRecord {
  ServerHalfArguments arguments;
  bool readConfigAnswer = true;
  bool hasSession = true;
  bool hasAddress = true;
  int32_t state = 1;
  int32_t readConfigCalls = 0;
  int32_t platformStarts = 0;
  int32_t antiCheatShutdowns = 0;
  int32_t simulated = 0;
  // The next player number to hand out. It starts at 2, so the first taker gets 2 and the counter
  // then reads 3.
  int32_t counter = 2;
  bool destroyed = false;
  std::string localName;
  std::string localAddress;
  // Holds the last pointer the manager passed, null included, which is how a test can tell that
  // the inbox was withdrawn. The record does not own it.
  LocalClientInbox* inbox = nullptr;
  std::vector<int32_t> localClientTypes;
};

class FakeServerHalf final : public NetworkServerHalf {
 public:
  // Clears the destroyed mark, so that in a test with several creations a true value belongs to
  // the latest half and not to an earlier one.
  explicit FakeServerHalf(FakeServerRecord& record) : record_(record) { record_.destroyed = false; }
  ~FakeServerHalf() override { record_.destroyed = true; }
  bool HasSession() const override { return record_.hasSession; }
  // Fills in the text even when the answer is false, so the manager has to go by the return value
  // and not by whether text arrived.
  bool GetAddressText(std::string& text) const override {
    text = "127.0.0.1:2302";
    return record_.hasAddress;
  }
  int32_t State() const override { return record_.state; }
  bool ReadConfig() override {
    ++record_.readConfigCalls;
    return record_.readConfigAnswer;
  }
  int32_t TakePlayerNumber() override { return record_.counter++; }
  void InitPlatform() override { ++record_.platformStarts; }
  void CreateLocalPlayer(const std::string& name, const std::string& address, int32_t) override {
    record_.localName = name;
    record_.localAddress = address;
  }
  void OnSimulate() override { ++record_.simulated; }
  void OnSimulateDone(float) override {}
  void ShutdownAntiCheat() override { ++record_.antiCheatShutdowns; }
  int32_t SessionPort() const override { return 2302; }
  void SetLocalClientInbox(LocalClientInbox* inbox) override { record_.inbox = inbox; }
  void OnLocalClientMessage(NetworkMessage&, int32_t type) override {
    record_.localClientTypes.push_back(type);
  }

 private:
  FakeServerRecord& record_;
};

// Counts calls and locks nothing. An extra Lock therefore shows as a wrong count instead of
// blocking the test.
class CountingStorageLock final : public IStorageLock {
 public:
  void Lock() override { ++locks; }
  void Unlock() override { ++unlocks; }
  bool StartSaveThread() override {
    ++saveThreadStarts;
    return true;
  }
  void Finish() override { ++finishes; }
  int locks = 0;
  int unlocks = 0;
  int saveThreadStarts = 0;
  int finishes = 0;
};

// Gives each test its own manager, wired to a fake server half, a counting storage lock and a
// clock that stands still until the test moves it. No hooks are installed here; tests that need
// them call InstallHooks themselves.
class NetworkManagerTest : public ::testing::Test {
 protected:
  NetworkManagerTest() {
    // Runs once per creation that reaches the factory. The arguments are copied to the record
    // first, so a test can inspect them even if the half is dropped right away.
    manager_.SetServerFactory([this](NetworkManager&, const ServerHalfArguments& arguments) {
      record_.arguments = arguments;
      return std::make_unique<FakeServerHalf>(record_);
    });
    manager_.SetStorageLock(&storage_);
    manager_.SetClock([this] { return now_; });
  }

  // ParamFile::Parse takes a path, so the text goes through a real file in the temporary folder.
  // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
  // function that returns one.
  std::shared_ptr<const ParamFile> Config(const std::string& text) {
    auto file = std::make_shared<ParamFile>();
    const auto path = dir_.Write("server.cfg", text);
    EXPECT_EQ(file->Parse(path.c_str()), LSOK);
    return file;
  }

  // Creates a server with fixed values that the tests compare against: password "secret", 9
  // players, port 2302. The answer is the manager's own, so failure cases can use it too.
  bool Create(bool readConfig = true, const std::string& config = "") {
    return manager_.CreateServer("", "secret", 9, 2302, readConfig, Config(config));
  }

  TempDir dir_;
  FakeServerRecord record_;
  CountingStorageLock storage_;
  uint64_t now_ = 100000;
  // Must stay the last member. Members are destroyed in reverse order, and a server half still
  // held by the manager writes to record_ in its destructor, so record_, storage_ and now_ have to
  // outlive the manager.
  NetworkManager manager_;
};

// A plain TEST and not TEST_F: the fixture would already have built a manager, whose published
// lock would make the first check fail.
TEST(NetworkPoolLockTest, TheManagerPublishesItsLockForItsLifeOnly) {
  ASSERT_EQ(NetworkPoolLock(), nullptr);
  {
    NetworkManager manager;
    EXPECT_EQ(NetworkPoolLock(), &manager.PoolLock());
    // Close does not withdraw the lock. The pointer goes back to null when the manager is
    // destroyed.
    manager.Close();
    EXPECT_EQ(NetworkPoolLock(), &manager.PoolLock());
  }
  EXPECT_EQ(NetworkPoolLock(), nullptr);
}

// IsServer and HasRunningServer differ here: with no halves the first is true and the second
// false. Once a server half exists, both turn false when its state is 0.
TEST_F(NetworkManagerTest, WithNeitherHalfTheProcessCountsAsServer) {
  EXPECT_TRUE(manager_.IsServer());
  EXPECT_FALSE(manager_.HasRunningServer());
  EXPECT_FALSE(manager_.IsDedicatedServerSession());
}

TEST_F(NetworkManagerTest, CreatingTheServerMakesItsLocalClientAsPlayerTwo) {
  ASSERT_TRUE(Create());
  EXPECT_EQ(record_.arguments.maxPlayers, 9);
  EXPECT_EQ(record_.arguments.password, "secret");
  EXPECT_EQ(record_.readConfigCalls, 1);
  EXPECT_EQ(record_.platformStarts, 1);
  EXPECT_EQ(storage_.saveThreadStarts, 1);
  ASSERT_NE(manager_.Client(), nullptr);
  EXPECT_EQ(record_.localName, "__SERVER__");
  EXPECT_EQ(record_.localAddress, "127.0.0.1");
  // The local client took the counter's first number, and the counter moved.
  EXPECT_EQ(manager_.Client()->PlayerNumber(), 2);
  EXPECT_EQ(manager_.Client()->InitialPlayerNumber(), 2);
  EXPECT_EQ(record_.counter, 3);
  EXPECT_TRUE(manager_.IsDedicatedServerSession());
}

TEST_F(NetworkManagerTest, TheServerAndItsLocalClientReachEachOtherWithoutTransport) {
  // The message formats are registered before the server is created because this test passes real
  // messages both ways, unlike the tests that look at the halves alone.
  RegisterFormats();
  ASSERT_TRUE(Create());
  auto* const client = dynamic_cast<NetworkClient*>(manager_.Client());
  ASSERT_NE(client, nullptr);
  // The inbox handed to the server half is the local client itself, so a message reaches it by a
  // direct call.
  ASSERT_EQ(record_.inbox, client);
  EXPECT_EQ(client->OwnPlayerId(), 2);
  // One state change on the client gives exactly one message on the server side, of type 5.
  client->SetClientState(client_state::kConnected);
  EXPECT_EQ(record_.localClientTypes, std::vector<int32_t>{5});

  NetworkMessageRef state = CreateNetworkMessage(4);
  static_cast<NetworkServerStateRecord&>(*state).serverState = 6;
  // Here the test plays the server: state 6 is put into a message of type 4 and handed to the
  // inbox, after which the client must report kPlaying.
  record_.inbox->DeliverFromServer(*state, 4);
  EXPECT_EQ(client->ClientState(), client_state::kPlaying);

  // The server loses its inbox before the client goes.
  manager_.Close();
  EXPECT_EQ(record_.inbox, nullptr);
}

// The local client is still made when the configuration is not read, but it takes no number: it
// stays at 0 and the counter stays at 2 for the next taker.
TEST_F(NetworkManagerTest, WithoutReadingTheConfigurationTheLocalClientKeepsItsNumber) {
  ASSERT_TRUE(Create(false));
  EXPECT_EQ(record_.readConfigCalls, 0);
  EXPECT_EQ(manager_.Client()->PlayerNumber(), 0);
  EXPECT_EQ(record_.counter, 2);
}

TEST_F(NetworkManagerTest, IsServerFollowsTheServerState) {
  ASSERT_TRUE(Create());
  EXPECT_TRUE(manager_.IsServer());
  record_.state = 0;
  EXPECT_FALSE(manager_.IsServer());
  EXPECT_FALSE(manager_.HasRunningServer());
  record_.state = 6;
  EXPECT_TRUE(manager_.IsServer());
}

// One way for a creation to fail. Each row turns off a single answer, so the row's name points at
// the check that did not hold.
struct FailureCase {
  const char* what;
  bool hasSession;
  bool hasAddress;
  bool readConfigAnswer;
};

TEST_F(NetworkManagerTest, AFailedCreationLeavesNeitherHalf) {
  const FailureCase cases[] = {
      {"no session", false, true, true},
      {"no address text", true, false, true},
      {"configuration refused", true, true, false},
  };
  for (const FailureCase& c : cases) {
    // All three answers are set in every round; otherwise a false from the previous row would
    // carry over and hide which check failed.
    record_.hasSession = c.hasSession;
    record_.hasAddress = c.hasAddress;
    record_.readConfigAnswer = c.readConfigAnswer;
    EXPECT_FALSE(Create()) << c.what;
    EXPECT_EQ(manager_.Server(), nullptr) << c.what;
    EXPECT_EQ(manager_.Client(), nullptr) << c.what;
    EXPECT_TRUE(record_.destroyed) << c.what;
  }
  // Checked after all rows: the save thread may start only once a creation has passed every check,
  // since a failed one leaves no server to finish it.
  EXPECT_EQ(storage_.saveThreadStarts, 0);
}

TEST_F(NetworkManagerTest, TheManagersKeysHaveTheirDefaults) {
  ASSERT_TRUE(Create(true, ""));
  EXPECT_FALSE(manager_.VoiceDisabled());
  EXPECT_EQ(manager_.VoiceCodecQuality(), 3);
  // Closed in between so that the second creation reads its own configuration. The values then
  // change from the defaults, voice on and quality 3, to those in the text.
  manager_.Close();
  ASSERT_TRUE(Create(true, "disableVoN = 1;\nVoNCodecQuality = 7;\nlogFile = \"net.log\";\n"));
  EXPECT_TRUE(manager_.VoiceDisabled());
  EXPECT_EQ(manager_.VoiceCodecQuality(), 7);
  EXPECT_EQ(manager_.Log().Name(), "net.log");
}

TEST_F(NetworkManagerTest, ClosingTwiceIsHarmless) {
  ASSERT_TRUE(Create());
  manager_.Close();
  EXPECT_TRUE(record_.destroyed);
  EXPECT_EQ(record_.antiCheatShutdowns, 1);
  EXPECT_EQ(manager_.Server(), nullptr);
  EXPECT_EQ(manager_.Client(), nullptr);
  // The second Close finds no server half, so neither the anti-cheat shutdown nor the storage
  // lock's Finish is repeated.
  manager_.Close();
  EXPECT_EQ(record_.antiCheatShutdowns, 1);
  EXPECT_EQ(storage_.finishes, 1);
}

// First a server with no frame begun: Close must not unlock what was never locked. Then a server
// closed in the middle of a frame: Close must give the lock back, and a further Close must not
// give it back again.
TEST_F(NetworkManagerTest, CloseReleasesTheStorageLockOnlyWhenItHoldsIt) {
  ASSERT_TRUE(Create());
  manager_.Close();
  EXPECT_EQ(storage_.finishes, 1);
  EXPECT_EQ(storage_.unlocks, 0);

  ASSERT_TRUE(Create());
  manager_.BeginStorageFrame();
  // A second begin without an end does not lock again, so the lock count stays at 1 and one unlock
  // is enough.
  manager_.BeginStorageFrame();
  EXPECT_EQ(storage_.locks, 1);
  ASSERT_TRUE(manager_.HoldsStorageLock());
  manager_.Close();
  EXPECT_EQ(storage_.unlocks, 1);
  EXPECT_FALSE(manager_.HoldsStorageLock());
  manager_.Close();
  EXPECT_EQ(storage_.unlocks, 1);
}

TEST_F(NetworkManagerTest, TheFrameHoldsTheStorageLockOnlyWhileTheServerRuns) {
  ASSERT_TRUE(Create());
  // With the server's state at 0 the frame takes no lock. Back at 1, one begin and two ends give
  // one lock and one unlock: the second end finds nothing held and does nothing.
  record_.state = 0;
  manager_.BeginStorageFrame();
  EXPECT_EQ(storage_.locks, 0);
  record_.state = 1;
  manager_.BeginStorageFrame();
  manager_.EndStorageFrame();
  manager_.EndStorageFrame();
  EXPECT_EQ(storage_.locks, 1);
  EXPECT_EQ(storage_.unlocks, 1);
}

TEST_F(NetworkManagerTest, AServerThatLostItsSessionIsShutDownByTheNextStep) {
  ASSERT_TRUE(Create());
  manager_.OnSimulate();
  EXPECT_EQ(record_.simulated, 1);
  // The session is checked before the server is stepped. The simulated count stays at 1, and both
  // halves are gone after this step.
  record_.hasSession = false;
  manager_.OnSimulate();
  EXPECT_EQ(record_.simulated, 1);
  EXPECT_EQ(manager_.Server(), nullptr);
  EXPECT_EQ(manager_.Client(), nullptr);
}

// The limit is inclusive. Set at 100000, the transmission still stands at 101000, when exactly
// 1000 have passed, and ends at 101001.
TEST_F(NetworkManagerTest, AVoiceTransmissionEndsOneSecondAfterItWasLastSet) {
  manager_.SetVoiceTransmission(1);
  now_ += 1000;
  manager_.VoiceKeepAlive();
  EXPECT_EQ(manager_.VoiceTransmission(), 1);
  now_ += 1;
  manager_.VoiceKeepAlive();
  EXPECT_EQ(manager_.VoiceTransmission(), 0);
}

TEST_F(NetworkManagerTest, AFailedClientAnswersItsConnectionResultAndTurnsVoiceQualityToZero) {
  NetworkManagerHooks hooks;
  hooks.makeRemoteClient = [](NetworkManager& owner, const std::string&, const std::string&) {
    // The server refused the login with a wrong password.
    return std::make_unique<NetworkClient>(owner, nullptr, 1, ClientClocks{});
  };
  manager_.InstallHooks(hooks);
  // CreateClient answers with the client's connection result, here 1, and drops the client.
  // Success is 0, as the network id tests below rely on. Voice quality falls from its default of 3
  // to 0.
  EXPECT_EQ(manager_.CreateClient("127.0.0.1:2302", ""), 1);
  EXPECT_EQ(manager_.Client(), nullptr);
  EXPECT_EQ(manager_.VoiceCodecQuality(), 0);
}

// Adding a target twice has no effect and keeps its first place. The first update gives "ab"; had
// the second add moved a to the end, it would give "ba". After a is removed the next update adds
// "b", making "abb".
TEST_F(NetworkManagerTest, FastUpdateStepsItsListInOrder) {
  struct Step final : FastUpdateTarget {
    Step(std::string& trace, char mark) : trace(trace), mark(mark) {}
    void FastUpdate() override { trace += mark; }
    std::string& trace;
    char mark;
  };
  std::string trace;
  Step a(trace, 'a');
  Step b(trace, 'b');
  manager_.AddFastUpdate(&a);
  manager_.AddFastUpdate(&b);
  manager_.AddFastUpdate(&a);
  manager_.FastUpdate();
  manager_.RemoveFastUpdate(&a);
  manager_.FastUpdate();
  EXPECT_EQ(trace, "abb");
}

// A session search that finishes at once with a fixed list. The product code and the search count
// are written to variables of the test, because the manager owns the enumerator and may drop it
// before the test looks.
class FakeEnumerator final : public SessionEnumerator {
 public:
  explicit FakeEnumerator(bool accepts, uint32_t& code, int& searches,
                          std::vector<Session> sessions = {})
      : accepts_(accepts), code_(code), searches_(searches), sessions_(std::move(sessions)) {}
  // Notes the code before answering, so it can be checked for a refused product as well.
  bool Init(uint32_t productCode) override {
    code_ = productCode;
    return accepts_;
  }
  bool EnumerateHosts(const std::string&, int32_t, const std::vector<HostEntry>*) override {
    ++searches_;
    return true;
  }
  // Keep this from touching code_ or searches_. A test's local variables are gone before the
  // fixture's manager is destroyed, and the manager may still hold an enumerator then.
  void StopEnumeration() override {}
  bool IsEnumerating() const override { return false; }
  std::vector<Session> GetSessions() const override { return sessions_; }
  std::string AddressText(const std::string& address, int32_t port) const override {
    return address + ":" + std::to_string(port);
  }

 private:
  bool accepts_;
  uint32_t& code_;
  int& searches_;
  std::vector<Session> sessions_;
};

TEST_F(NetworkManagerTest, InitReadsTheHostListAndDropsAnEnumeratorThatRefusesTheProduct) {
  dir_.Write("hosts.txt", "lan = \"10.0.0.5:2305\";\n");
  // Set before Init, which is the call that reads hosts.txt from this folder.
  manager_.SetHostListFolder(dir_.Path().string());
  uint32_t code = 0;
  int searches = 0;
  bool accepts = true;
  NetworkManagerHooks hooks;
  hooks.registerFormats = [] {};
  // Captures by reference, so changing accepts further down changes the answer of the enumerator
  // that the next Init makes.
  hooks.makeEnumerator = [&] { return std::make_unique<FakeEnumerator>(accepts, code, searches); };
  manager_.InstallHooks(hooks);
  ASSERT_TRUE(manager_.Init("", 2302, false));
  EXPECT_EQ(code, 0x6E726F56u);  // "Vorn", read little-endian
  EXPECT_TRUE(manager_.HasEnumerator());
  EXPECT_EQ(searches, 0);
  ASSERT_EQ(manager_.Hosts().size(), 1u);
  EXPECT_EQ(manager_.Hosts()[0].port, 2305);

  // A second Init replaces the first enumerator. When the new one refuses the product, Init fails,
  // none is kept and no search is started, even though the last argument is now true.
  accepts = false;
  EXPECT_FALSE(manager_.Init("", 2302, true));
  EXPECT_FALSE(manager_.HasEnumerator());
  EXPECT_EQ(searches, 0);
}

// One session as a host announces it, with the three marks expected. A build of 0 means that the
// host states none, and such a build is not compared.
struct SessionCase {
  const char* what;
  int32_t version;
  int32_t requiredVersion;
  int32_t requiredBuild;
  int32_t build;
  const char* content;
  bool tooOld;
  bool incompatible;
  bool mismatched;
};

// The rows take this program as version 62, build 142963, with content "abc". An older version
// sets tooOld, but an older build, such as 142962, sets incompatible. Content is compared without
// regard to case, and an empty content text is not a mismatch.
TEST(SessionListTest, SessionsAreMarkedAgainstThisProgramsVersionBuildAndContent) {
  const SessionCase cases[] = {
      {"same program", 62, 62, 142963, 142963, "", false, false, false},
      {"older version", 61, 61, 0, 0, "", true, false, false},
      {"needs a newer version", 63, 63, 0, 0, "", false, true, false},
      {"needs a newer build", 62, 62, 142964, 0, "", false, true, false},
      {"older build", 62, 62, 0, 142962, "", false, true, false},
      {"build not stated", 62, 62, 0, 0, "", false, false, false},
      {"same content in other case", 62, 62, 0, 0, "ABC", false, false, false},
      {"other content", 62, 62, 0, 0, "xyz", false, false, true},
  };
  for (const SessionCase& c : cases) {
    SessionEnumerator::Session session;
    session.version = c.version;
    session.requiredVersion = c.requiredVersion;
    session.requiredBuild = c.requiredBuild;
    session.build = c.build;
    session.contentText = c.content;
    // Set beforehand to prove that ClassifySession clears it, since a flag that was false from the
    // start would prove nothing.
    session.fourthFlag = true;
    ClassifySession(session, "abc");
    EXPECT_EQ(session.tooOld, c.tooOld) << c.what;
    EXPECT_EQ(session.incompatible, c.incompatible) << c.what;
    EXPECT_EQ(session.mismatched, c.mismatched) << c.what;
    EXPECT_FALSE(session.fourthFlag) << c.what;
  }
}

struct HostCase {
  const char* value;
  const char* host;
  int32_t port;
};

// Splitting at the last colon lets an address that itself contains colons carry a port:
// "fe80::1:2310" gives "fe80::1" and 2310. With no colon the port is 2302, but a colon with
// nothing after it gives 0, not the default.
TEST(HostListTest, ValuesSplitAtTheirLastColon) {
  const HostCase cases[] = {
      {"10.0.0.5:2305", "10.0.0.5", 2305},
      {"10.0.0.5", "10.0.0.5", 2302},
      {"fe80::1:2310", "fe80::1", 2310},
      {"host:", "host", 0},
  };
  for (const HostCase& c : cases) {
    const HostEntry entry = ParseHostEntry("name", c.value);
    EXPECT_EQ(entry.host, c.host) << c.value;
    EXPECT_EQ(entry.port, c.port) << c.value;
    EXPECT_EQ(entry.name, "name");
  }
}

TEST(HostListTest, TheFileGivesOneHostPerEntryInFileOrder) {
  TempDir dir;
  const auto path = dir.Write("hosts.txt", "lan = \"10.0.0.5:2305\";\nbox = \"server.lan\";\n");
  const std::vector<HostEntry> hosts = ReadHostListFile(path.c_str());
  ASSERT_EQ(hosts.size(), 2u);
  EXPECT_EQ(hosts[0].name, "lan");
  EXPECT_EQ(hosts[0].port, 2305);
  EXPECT_EQ(hosts[1].name, "box");
  EXPECT_EQ(hosts[1].host, "server.lan");
  EXPECT_EQ(hosts[1].port, 2302);
  // A missing file is no error: it reads as an empty list.
  EXPECT_TRUE(ReadHostListFile(dir.File("missing.txt").c_str()).empty());
}

// The user data folder is a setting of the whole process. The destructor clears it so that later
// tests do not keep pointing at this test's temporary folder.
class NetworkLogTest : public ::testing::Test {
 protected:
  NetworkLogTest() { SetUserDataFolder(dir_.Path().string()); }
  ~NetworkLogTest() override { SetUserDataFolder(""); }
  TempDir dir_;
};

// Each log lives in its own block so that its file is closed before the contents are read. The
// second log finds the file already there and must not write the three mark bytes again, which
// would put them in the middle of the text.
TEST_F(NetworkLogTest, ANewLogStartsWithTheByteOrderMarkAndAnOldOneIsAppendedTo) {
  {
    NetworkLogFile log;
    log.SetName("net.log");
    log.WriteLine("first");
  }
  EXPECT_EQ(TempDir::Read(dir_.File("net.log")),
            "\xEF\xBB\xBF"
            "first\n");
  {
    NetworkLogFile log;
    log.SetName("net.log");
    log.WriteLine("second");
  }
  EXPECT_EQ(TempDir::Read(dir_.File("net.log")),
            "\xEF\xBB\xBF"
            "first\nsecond\n");
}

TEST_F(NetworkLogTest, WithoutANameOrWithANameLeavingTheFolderNothingIsOpened) {
  NetworkLogFile unnamed;
  EXPECT_EQ(unnamed.Get(), nullptr);
  NetworkLogFile climbing;
  climbing.SetName("../outside.log");
  EXPECT_EQ(climbing.Get(), nullptr);
  // A null answer alone would not show that the disk was left untouched, so the parent folder is
  // checked as well.
  EXPECT_FALSE(std::filesystem::exists(dir_.Path().parent_path() / "outside.log"));
}

// Connect waits for a LAN session; the operator's Escape and the process's
// stop request end the wait without a session, checked before the list.
class ConnectTest : public NetworkManagerTest {
 protected:
  // AppQuit is global; resetting it here keeps a stop request from reaching later tests even when
  // a test ends early.
  ~ConnectTest() override { AppQuit = false; }

  // Runs one complete wait and returns the session found, or one with no address. The LAN session
  // is in the list from the start, so if the list were looked at before Escape and the stop
  // request, its address would come back in all three cases.
  SessionEnumerator::Session ConnectWith(bool escape, bool quit) {
    SessionEnumerator::Session lan;
    lan.addressText = "10.0.0.5:2302";
    NetworkManagerHooks hooks;
    hooks.registerFormats = [] {};
    hooks.makeEnumerator = [this, lan] {
      return std::make_unique<FakeEnumerator>(true, code_, searches_,
                                              std::vector<SessionEnumerator::Session>{lan});
    };
    // The hook stays with the manager after this function has returned, so escape is captured by
    // copy and not by reference.
    hooks.escapePressed = [escape] { return escape; };
    manager_.InstallHooks(hooks);
    EXPECT_TRUE(manager_.Init("10.0.0.5", 2302, false));
    // Raised after Init, so that the request is first seen by the wait in Connect.
    AppQuit = quit;
    return manager_.Connect(-1);
  }

  uint32_t code_ = 0;
  int searches_ = 0;
};

TEST_F(ConnectTest, EscapeOrTheStopRequestEndTheWaitWithoutASession) {
  struct Case {
    const char* what;
    bool escape;
    bool quit;
    const char* address;
  } const cases[] = {
      {"neither", false, false, "10.0.0.5:2302"},
      {"escape held", true, false, ""},
      {"process asked to end", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ConnectWith(c.escape, c.quit).addressText, c.address);
    // The manager is shared by all cases, so each round ends by closing it and lowering the stop
    // request before the next Init.
    manager_.Close();
    AppQuit = false;
  }
}

// escapePressed is left empty here. Calling an empty std::function throws, so Connect has to test
// for the hook before using it.
TEST_F(NetworkManagerTest, WithoutAnInputHookEscapeCountsAsNotPressed) {
  SessionEnumerator::Session lan;
  lan.addressText = "10.0.0.7:2302";
  uint32_t code = 0;
  int searches = 0;
  NetworkManagerHooks hooks;
  hooks.registerFormats = [] {};
  hooks.makeEnumerator = [&] {
    return std::make_unique<FakeEnumerator>(true, code, searches,
                                            std::vector<SessionEnumerator::Session>{lan});
  };
  manager_.InstallHooks(hooks);
  ASSERT_TRUE(manager_.Init("10.0.0.7", 2302, false));
  EXPECT_EQ(manager_.Connect(-1).addressText, "10.0.0.7:2302");
}

// A client whose object table holds the objects it was given.
class TableClient final : public NetworkClientHalf {
 public:
  // The pointers are not owned. The objects are members of the derived fixture and are destroyed
  // before the manager in its base, so this class must not touch them in a destructor.
  explicit TableClient(std::vector<NetworkObject*> objects) : objects_(std::move(objects)) {}
  NetworkObject* GetObject(const NetworkId& id) override {
    for (NetworkObject* object : objects_) {
      if (object->GetNetworkId() == id) return object;
    }
    return nullptr;
  }

 private:
  std::vector<NetworkObject*> objects_;
};

// The script commands' text form of a network id and its way back.
class NetworkIdTextTest : public NetworkManagerTest {
 protected:
  NetworkIdTextTest() {
    NetworkManagerHooks hooks;
    // Asked through the fixture, so a test can flip withoutNetwork_ halfway and see the effect on
    // the next call without installing hooks again.
    hooks.worldWithoutNetwork = [this] { return withoutNetwork_; };
    hooks.makeRemoteClient = [this](NetworkManager&, const std::string&, const std::string&) {
      return std::make_unique<TableClient>(
          std::vector<NetworkObject*>{&player_, &mapObject_, &negativeCreator_});
    };
    manager_.InstallHooks(hooks);
  }

  bool withoutNetwork_ = false;
  FixedIdObject player_{NetworkId(2, 40)};
  // A static map object: a negative 64-bit id with grid bits above bit 31.
  FixedIdObject mapObject_{NetworkId(1, -4611686018427387805LL)};
  // A negative creator, so that the minus sign is tested on both sides of the colon.
  FixedIdObject negativeCreator_{NetworkId(-3, 7)};
};

TEST_F(NetworkIdTextTest, AnObjectsIdIsWrittenAsCreatorColonId) {
  EXPECT_EQ(FormatNetworkId(&player_, manager_), "2:40");
  // The id is -2^62 + 99. Cut to 32 bits it would be written as 99, so this line shows that all 64
  // bits are kept.
  EXPECT_EQ(FormatNetworkId(&mapObject_, manager_), "1:-4611686018427387805");
  EXPECT_EQ(FormatNetworkId(nullptr, manager_), "");
  // Without a network even a valid object gets the empty text, the same answer as for no object.
  withoutNetwork_ = true;
  EXPECT_EQ(FormatNetworkId(&player_, manager_), "");
}

TEST_F(NetworkIdTextTest, TextsFindTheirObjectsThroughTheClient) {
  // Texts are resolved through the client's object table, so the client has to exist first.
  ASSERT_EQ(manager_.CreateClient("10.0.0.5:2302", ""), 0);
  // The out-of-range rows guard against wrapping: 4294967298 is 2^32 + 2, so a creator cut to 32
  // bits would become 2 and wrongly find player_.
  struct Case {
    const char* text;
    const NetworkObject* expected;
  } const cases[] = {
      {"2:40", &player_},
      {"1:-4611686018427387805", &mapObject_},
      {"-3:7", &negativeCreator_},
      {" 2: 40", &player_},         // blanks before each number, as atoi skips
      {"2:40 and more", &player_},  // the id ends at its last digit
      {"2:40:9", &player_},         // only the first ':' divides
      {"2:41", nullptr},            // no object has the id
      {"240", nullptr},             // no ':'
      {"", nullptr},
      {":", nullptr},                          // 0:0, the null id
      {"4294967298:40", nullptr},              // creator beyond 32 bits
      {"2:99999999999999999999999", nullptr},  // id beyond 64 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ObjectFromNetworkIdText(c.text, manager_), c.expected);
  }
  EXPECT_EQ(ObjectFromNetworkIdText(nullptr, manager_), nullptr);
  // Round trip through the text form.
  EXPECT_EQ(ObjectFromNetworkIdText(FormatNetworkId(&mapObject_, manager_).c_str(), manager_),
            &mapObject_);
}

// The two causes are tested in turn. First there is no client at all; then a client that does hold
// 2:40 exists, but the world plays without a network, and the lookup must still give null.
TEST_F(NetworkIdTextTest, NothingIsFoundWithoutAClientOrWhileTheWorldPlaysWithoutANetwork) {
  EXPECT_EQ(manager_.GetObject(NetworkId(2, 40)), nullptr);
  EXPECT_EQ(ObjectFromNetworkIdText("2:40", manager_), nullptr);
  ASSERT_EQ(manager_.CreateClient("10.0.0.5:2302", ""), 0);
  withoutNetwork_ = true;
  EXPECT_EQ(ObjectFromNetworkIdText("2:40", manager_), nullptr);
}

TEST_F(NetworkManagerTest, TheServersLocalClientFindsNoObjectsYet) {
  ASSERT_TRUE(Create());
  EXPECT_EQ(manager_.GetObject(NetworkId(2, 40)), nullptr);
  EXPECT_EQ(manager_.GetObject(NetworkId(1, -5)), nullptr);
}

}  // namespace
