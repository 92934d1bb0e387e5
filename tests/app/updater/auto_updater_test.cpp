#include "app/updater/auto_updater.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/updater/auto_updater_client.h"
#include "core/diagnostics.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;

// Short waits keep the tests fast; every one of them is still bounded.
UpdaterChannelSettings FastSettings() {
  UpdaterChannelSettings settings;
  settings.connectWaitMs = 2000;
  settings.readyWaitMs = 2000;
  settings.pollIntervalMs = 2;
  settings.writeTimeoutMs = 500;
  return settings;
}

// The updater's side of the channel, scripted by the test.
class FakeUpdater {
 public:
  explicit FakeUpdater(platform::LocalChannel channel) : channel_(std::move(channel)) {}

  bool Send(std::string_view raw) { return channel_.WriteAll(raw, 1000); }
  void Close() { channel_.Close(); }

  // Collects messages until count have come, the client hangs up or the
  // time is over.
  std::vector<std::string> Receive(size_t count, uint32_t timeoutMs = 1000) {
    const uint64_t deadline = platform::TickCount64() + timeoutMs;
    while (received_.size() < count && !hungUp_) {
      const uint64_t now = platform::TickCount64();
      if (!channel_.WaitReadable(now >= deadline ? 0 : static_cast<uint32_t>(deadline - now)))
        break;
      char buffer[512];
      size_t size = 0;
      const platform::ChannelRead read = channel_.ReadSome(buffer, sizeof(buffer), &size);
      if (read == platform::ChannelRead::Closed) hungUp_ = true;
      if (read == platform::ChannelRead::Data) frames_.Append(std::string_view(buffer, size));
      while (frames_.HasMessage()) received_.push_back(frames_.PopMessage());
    }
    return received_;
  }
  bool HungUp() {
    Receive(SIZE_MAX, 1000);
    return hungUp_;
  }

 private:
  platform::LocalChannel channel_;
  UpdaterFrameReader frames_;
  std::vector<std::string> received_;
  bool hungUp_ = false;
};

// An updater started by the operator: it connects to the server's socket as
// soon as there is one.
platform::LocalChannel ConnectWhenListening(const std::string& path, uint32_t timeoutMs = 2000) {
  const uint64_t deadline = platform::TickCount64() + timeoutMs;
  for (;;) {
    platform::LocalChannel channel = platform::ConnectLocalChannel(path);
    if (channel.IsOpen() || platform::TickCount64() >= deadline) return channel;
    platform::SleepMs(2);
  }
}

std::vector<std::string> Introduction(const std::string& pid) {
  const std::string folder = std::filesystem::current_path().string();
  return {"workingDir: " + folder, "copyDir: " + folder, "pid: " + pid};
}

class AutoUpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override { SetLogsSilenced(false); }
  void TearDown() override { SetLogsSilenced(true); }

  // A client connected over a socket pair, with the introduction read off.
  void ConnectOverPair(SVNTolkAutoUpdaterClient& client) {
    auto [near, far] = platform::LocalChannel::CreatePair();
    ASSERT_TRUE(client.ConnectChannel(std::move(near), std::nullopt, std::nullopt));
    peer_ = std::make_unique<FakeUpdater>(std::move(far));
    ASSERT_EQ(peer_->Receive(3).size(), 3u);
  }

  RecordingFrameFunctions log_;
  std::unique_ptr<FakeUpdater> peer_;
};

TEST_F(AutoUpdaterTest, ConnectingIntroducesTheServerWithoutItsCommandLine) {
  SVNTolkAutoUpdaterClient client(FastSettings());
  auto [near, far] = platform::LocalChannel::CreatePair();
  FakeUpdater peer(std::move(far));
  ASSERT_TRUE(client.ConnectChannel(std::move(near), "https://updates.example/srv", "/srv/update"));
  EXPECT_TRUE(client.IsConnected());

  std::vector<std::string> expected = Introduction(std::to_string(getpid()));
  expected.push_back("url: https://updates.example/srv");
  expected.push_back("updateDir: /srv/update");
  EXPECT_EQ(peer.Receive(expected.size()), expected);
  EXPECT_EQ(peer.Receive(expected.size() + 1, 0), expected) << "and nothing more";
}

TEST_F(AutoUpdaterTest, APeerOfAnotherUserIsRefused) {
  UpdaterChannelSettings settings = FastSettings();
  settings.peerUserId = platform::CurrentUserId() + 1;
  SVNTolkAutoUpdaterClient client(settings);
  auto [near, far] = platform::LocalChannel::CreatePair();
  FakeUpdater peer(std::move(far));
  EXPECT_FALSE(client.ConnectChannel(std::move(near), std::nullopt, std::nullopt));
  EXPECT_FALSE(client.IsConnected());
  EXPECT_TRUE(peer.HungUp());
  EXPECT_TRUE(peer.Receive(1, 0).empty()) << "nothing is told to a stranger";
  EXPECT_TRUE(log_.Contains(Slot::LstF, "refused a peer"));
}

TEST_F(AutoUpdaterTest, APeerOfAnotherUserOnTheSocketIsRefusedAndTheWaitGoesOn) {
  TempDir profile;
  UpdaterChannelSettings settings = FastSettings();
  settings.peerUserId = platform::CurrentUserId() + 1;
  // Long enough for the peer's thread to connect on a loaded machine; the
  // client waits it out in full once the stranger is refused.
  settings.connectWaitMs = 1000;
  SVNTolkAutoUpdaterClient client(settings);
  const std::string folder = (profile.Path() / "updater").string();
  bool peerHungUp = false;
  platform::Thread updater("FakeUpdater", [&] {
    FakeUpdater peer(ConnectWhenListening(folder + "/updater.sock"));
    peerHungUp = peer.HungUp();
  });
  EXPECT_FALSE(client.Connect(folder, std::nullopt, std::nullopt));
  updater.Join();
  EXPECT_TRUE(peerHungUp);
  EXPECT_TRUE(log_.Contains(Slot::LstF, "refused a peer"));
  EXPECT_TRUE(log_.Contains(Slot::LstF, "no updater connected"));
}

struct VocabularyCase {
  const char* name;
  const char* sent;
  bool pollGoesOn;
  bool ready;
  bool restart;
  bool shutdownNotice;
};

class Vocabulary : public AutoUpdaterTest, public ::testing::WithParamInterface<VocabularyCase> {};

TEST_P(Vocabulary, EachMessageIsHandled) {
  const VocabularyCase& c = GetParam();
  SVNTolkAutoUpdaterClient client(FastSettings());
  ConnectOverPair(client);
  // A write on a local socket is in the reader's queue when it returns.
  ASSERT_TRUE(peer_->Send(c.sent));
  EXPECT_EQ(client.Update(), c.pollGoesOn);

  EXPECT_EQ(client.ReadyReceived(), c.ready);
  EXPECT_EQ(client.WaitUntilReady(0), c.ready || c.restart) << "a waiting start-up is woken";
  EXPECT_EQ(client.RestartRequested(), c.restart);
  EXPECT_EQ(client.ShutdownNotice(), c.shutdownNotice);
  EXPECT_TRUE(client.IsConnected());
  const std::vector<std::string> said = peer_->Receive(4, c.restart ? 1000 : 0);
  ASSERT_EQ(said.size(), c.restart ? 4u : 3u);
  if (c.restart) {
    EXPECT_EQ(said.back(), "restartMe");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Updater, Vocabulary,
    ::testing::Values(
        VocabularyCase{"Ready", "<ready>", true, true, false, false},
        VocabularyCase{"ReadyInCapitals", "<READY>", true, true, false, false},
        VocabularyCase{"ReadyWithATrailingBlankIsNotReady", "<ready >", true, false, false, false},
        VocabularyCase{"ShutDown", "<shutDown>", true, false, false, true},
        VocabularyCase{"ShutDownInAnyCase", "<SHUTDOWN>", true, false, false, true},
        VocabularyCase{"AccessViolating", "<accessViolating>", false, false, true, false},
        VocabularyCase{"AccessViolatingInAnyCase", "<ACCESSVIOLATING>", false, false, true, false},
        VocabularyCase{"ThanksFor", "<thanks for pid>", true, false, false, false},
        VocabularyCase{"Closing", "<closing>", true, false, false, false},
        VocabularyCase{"UpToDate", "<up-to-date>", true, false, false, false},
        VocabularyCase{"Updating", "<updating>", true, false, false, false},
        VocabularyCase{"Checkouting", "<checkouting>", true, false, false, false},
        VocabularyCase{"Failed", "<failed>", true, false, false, false},
        VocabularyCase{"Unknown", "<reboot now>", true, false, false, false},
        VocabularyCase{"ReadyThenUpToDateInOneRead", "<ready><up-to-date>", true, true, false,
                       false},
        VocabularyCase{"NothingAfterAccessViolatingIsActedOn", "<accessViolating><shutDown>", false,
                       false, true, false}),
    [](const ::testing::TestParamInfo<VocabularyCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(AutoUpdaterTest, AMessageSplitOverPollsIsActedOnOnceComplete) {
  SVNTolkAutoUpdaterClient client(FastSettings());
  ConnectOverPair(client);
  ASSERT_TRUE(peer_->Send("junk<rea"));
  EXPECT_TRUE(client.Update());
  EXPECT_FALSE(client.ReadyReceived());
  ASSERT_TRUE(peer_->Send("dy>"));
  EXPECT_TRUE(client.Update());
  EXPECT_TRUE(client.ReadyReceived());
}

TEST_F(AutoUpdaterTest, ABrokenChannelEndsPollingAndDisconnects) {
  SVNTolkAutoUpdaterClient client(FastSettings());
  ConnectOverPair(client);
  EXPECT_TRUE(client.Update()) << "nothing waiting is not an error";
  peer_->Close();
  EXPECT_FALSE(client.Update());
  EXPECT_FALSE(client.IsConnected());
  EXPECT_TRUE(client.Update()) << "a client without a channel has nothing to poll";
  EXPECT_FALSE(client.SendUpdaterMessage("restartMe"));
  EXPECT_TRUE(log_.Contains(Slot::LstF, "closed the connection"));
}

TEST_F(AutoUpdaterTest, APeerOverrunningTheFrameCapIsDropped) {
  SVNTolkAutoUpdaterClient client(FastSettings());
  ConnectOverPair(client);
  platform::Thread flooder("Flooder", [&] {
    // Stops on its own once the client hangs up.
    const std::string chunk(4096, 'x');
    bool sent = peer_->Send("<ready><");
    for (size_t total = 0; sent && total < 2 * kUpdaterFrameCap; total += chunk.size())
      sent = peer_->Send(chunk);
  });
  bool goesOn = true;
  const uint64_t deadline = platform::TickCount64() + 5000;
  while (goesOn && platform::TickCount64() < deadline) goesOn = client.Update();
  EXPECT_FALSE(goesOn);
  EXPECT_FALSE(client.IsConnected());
  EXPECT_TRUE(client.ReadyReceived()) << "what came before the overrun still counts";
  flooder.Join();
  EXPECT_TRUE(log_.Contains(Slot::LstF, "longer than 65536 bytes"));
}

TEST_F(AutoUpdaterTest, DestroyingAConnectedClientSaysClosing) {
  auto client = std::make_unique<SVNTolkAutoUpdaterClient>(FastSettings());
  ConnectOverPair(*client);
  client.reset();
  EXPECT_EQ(peer_->Receive(4).back(), "closing");
  EXPECT_TRUE(peer_->HungUp());
}

TEST_F(AutoUpdaterTest, ThePollThreadEndsWhenTheUpdaterGoesAway) {
  SVNTolkAutoUpdaterClient client(FastSettings());
  ConnectOverPair(client);
  client.SetActive(true);
  client.StartPollThread();
  ASSERT_TRUE(peer_->Send("<up-to-date>"));
  peer_->Close();
  EXPECT_TRUE(client.WaitUntilReady(2000)) << "the end of polling wakes a waiting start-up";
  EXPECT_FALSE(client.ReadyReceived());
  EXPECT_FALSE(client.IsConnected());
  EXPECT_TRUE(client.IsActive()) << "the program goes on running";
  client.StopPollThread();
}

// What the hooks saw.
struct HookLog {
  int shutdowns = 0;
  std::vector<int> exits;
  bool worldExists = false;
  std::vector<std::string> configReads;
  std::string connectTo;
} hookLog;

class RecordingUpdaterHooks : public AutoUpdaterHooks {
 public:
  bool ReadConfigText(const std::string& file, const std::string& entry,
                      std::string* text) override {
    hookLog.configReads.push_back(file + "|" + entry);
    *text = hookLog.connectTo;
    return !hookLog.connectTo.empty();
  }
  void ParseServerAddress(const std::string& text, UpdaterServerAddress* address) override {
    const size_t at = text.find('@');
    const std::string rest = at == std::string::npos ? text : text.substr(at + 1);
    if (at != std::string::npos) address->name = text.substr(0, at);
    const size_t colon = rest.find(':');
    address->host = rest.substr(0, colon);
    if (colon != std::string::npos) address->port = std::stoi(rest.substr(colon + 1));
  }
  bool WorldExists() const override { return hookLog.worldExists; }
  void ShutdownApplication() override { ++hookLog.shutdowns; }
  void ExitProcess(int code) override { hookLog.exits.push_back(code); }
};

// Fresh hooks with an empty log.
AutoUpdaterHooks* RecordingHooks() {
  static RecordingUpdaterHooks hooks;
  hookLog = HookLog();
  return &hooks;
}

// The start-up hand-shake against an updater thread that follows a script.
class HandShake : public AutoUpdaterTest {
 protected:
  // Runs StartAutoUpdater while the fake updater connects, reads the
  // introduction and sends the given messages (then stays or leaves).
  bool Start(SVNTolkAutoUpdaterClient& client, const std::string& script, bool leave = false) {
    options_.autoUpdate = true;
    options_.profileFolder = profile_.Path().string();
    const std::string socket = UpdaterChannelFolder(options_) + "/updater.sock";
    platform::Event startReturned(platform::EventReset::Manual);
    platform::Thread updater("FakeUpdater", [&, script, leave] {
      FakeUpdater peer(ConnectWhenListening(socket));
      introduction_ = peer.Receive(3);
      if (!script.empty()) peer.Send(script);
      if (leave) return;
      // Stays connected until the start-up has decided; an answer is
      // written before the start-up is woken.
      startReturned.Wait(5000);
      answers_ = peer.Receive(4, 0);
    });
    const bool result = StartAutoUpdater(client, options_);
    startReturned.Set();
    updater.Join();
    return result;
  }

  TempDir profile_;
  AutoUpdaterOptions options_;
  std::vector<std::string> introduction_;
  std::vector<std::string> answers_;
};

TEST_F(HandShake, ReadyInTimeLetsTheStartGoOn) {
  SVNTolkAutoUpdaterClient client(FastSettings());
  client.InstallHooks(RecordingHooks());
  EXPECT_TRUE(Start(client, "<thanks for pid><updating><ready>"));
  EXPECT_EQ(introduction_, Introduction(std::to_string(getpid())));
  EXPECT_TRUE(client.ReadyReceived());
  EXPECT_FALSE(log_.Contains(Slot::LstF, "start-up continues"));

  struct stat info {};
  ASSERT_EQ(lstat(UpdaterChannelFolder(options_).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_NE(lstat((UpdaterChannelFolder(options_) + "/updater.sock").c_str(), &info), 0)
      << "nobody else can connect once the updater is in";
}

TEST_F(HandShake, NoReadyInTimeLetsTheStartGoOnWithAReportLine) {
  UpdaterChannelSettings settings = FastSettings();
  settings.readyWaitMs = 40;
  SVNTolkAutoUpdaterClient client(settings);
  EXPECT_TRUE(Start(client, "<updating>"));
  EXPECT_FALSE(client.ReadyReceived());
  EXPECT_TRUE(
      log_.Contains(Slot::LstF, "no \"ready\" from the updater within 40 ms; start-up continues"));
  client.StopPollThread();
}

TEST_F(HandShake, AnUpdaterLeavingBeforeReadyDoesNotHoldTheStartUp) {
  UpdaterChannelSettings settings = FastSettings();
  settings.readyWaitMs = 60000;  // would fail the test's time budget if waited out
  SVNTolkAutoUpdaterClient client(settings);
  const uint64_t started = platform::TickCount64();
  EXPECT_TRUE(Start(client, "<failed>", /*leave=*/true));
  EXPECT_LT(platform::TickCount64() - started, 10000u);
  EXPECT_FALSE(client.IsConnected());
  EXPECT_TRUE(log_.Contains(Slot::LstF, "went away before it was ready"));
}

TEST_F(HandShake, NoUpdaterAtAllAnswersFalseAfterABoundedWait) {
  UpdaterChannelSettings settings = FastSettings();
  settings.connectWaitMs = 30;
  SVNTolkAutoUpdaterClient client(settings);
  client.InstallHooks(RecordingHooks());
  options_.autoUpdate = true;
  options_.profileFolder = profile_.Path().string();
  EXPECT_FALSE(StartAutoUpdater(client, options_));
  EXPECT_FALSE(client.RestartRequested());
  RunAutoUpdaterStartupCheck(client, options_);
  EXPECT_TRUE(hookLog.exits.empty()) << "the start goes on";
  EXPECT_FALSE(ProcessAutoUpdaterExit(client));
  EXPECT_TRUE(log_.Contains(Slot::LstF, "no updater connected"));
}

TEST_F(HandShake, AccessViolatingForcesAnOrderlyExit) {
  SVNTolkAutoUpdaterClient client(FastSettings());
  client.InstallHooks(RecordingHooks());
  EXPECT_FALSE(Start(client, "<accessViolating>"));
  EXPECT_TRUE(client.RestartRequested());
  ASSERT_FALSE(answers_.empty());
  EXPECT_EQ(answers_.back(), "restartMe");
  EXPECT_TRUE(hookLog.exits.empty()) << "the main thread ends the process, not the poll thread";

  EXPECT_TRUE(ProcessAutoUpdaterExit(client));
  EXPECT_EQ(hookLog.shutdowns, 1);
  EXPECT_EQ(hookLog.exits, std::vector<int>{0});
  EXPECT_FALSE(client.IsActive());
  const std::vector<std::string> lines = log_.Texts(Slot::LstF);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Exit: forced by AutoUpdater");
  EXPECT_FALSE(ProcessAutoUpdaterExit(client)) << "taken once";
}

TEST_F(HandShake, TheStartUpCheckTakesTheForcedExit) {
  SVNTolkAutoUpdaterClient client(FastSettings());
  client.InstallHooks(RecordingHooks());
  options_.autoUpdate = true;
  options_.profileFolder = profile_.Path().string();
  const std::string socket = UpdaterChannelFolder(options_) + "/updater.sock";
  platform::Thread updater("FakeUpdater", [&] {
    FakeUpdater peer(ConnectWhenListening(socket));
    peer.Receive(3);
    peer.Send("<accessViolating>");
    peer.Receive(4);
  });
  RunAutoUpdaterStartupCheck(client, options_);
  updater.Join();
  EXPECT_EQ(hookLog.shutdowns, 1);
  EXPECT_EQ(hookLog.exits, std::vector<int>{0});
}

TEST_F(HandShake, TheUpdatersConnectTargetIsRead) {
  SVNTolkAutoUpdaterClient client(FastSettings());
  client.InstallHooks(RecordingHooks());
  hookLog.connectTo = "main@10.0.0.5:2400";
  EXPECT_TRUE(Start(client, "<ready>"));
  EXPECT_EQ(hookLog.configReads,
            std::vector<std::string>{"SvnUpdater/config/config.cfg|connectTo"});
  EXPECT_EQ(client.ConnectTarget(), "main@10.0.0.5:2400");
  EXPECT_EQ(client.ServerAddress().name, "main");
  EXPECT_EQ(client.ServerAddress().host, "10.0.0.5");
  EXPECT_EQ(client.ServerAddress().port, 2400);
}

TEST_F(AutoUpdaterTest, ShutdownNoticeIsConsumedOnceAWorldExists) {
  SVNTolkAutoUpdaterClient client(FastSettings());
  client.InstallHooks(RecordingHooks());
  ConnectOverPair(client);
  client.SetActive(true);
  ASSERT_TRUE(peer_->Send("<shutDown>"));
  ASSERT_TRUE(client.Update());
  EXPECT_FALSE(ProcessAutoUpdaterExit(client));
  EXPECT_TRUE(client.ShutdownNotice()) << "kept while no world exists";
  hookLog.worldExists = true;
  EXPECT_FALSE(ProcessAutoUpdaterExit(client));
  EXPECT_FALSE(client.ShutdownNotice());
  EXPECT_TRUE(hookLog.exits.empty());
}

TEST_F(AutoUpdaterTest, WithoutTheSwitchNothingStarts) {
  TempDir profile;
  SVNTolkAutoUpdaterClient client(FastSettings());
  client.InstallHooks(RecordingHooks());
  AutoUpdaterOptions options;
  options.profileFolder = profile.Path().string();
  options.commandPipe = "control";
  EXPECT_TRUE(StartAutoUpdater(client, options));
  RunAutoUpdaterStartupCheck(client, options);
  EXPECT_FALSE(client.IsActive());
  EXPECT_FALSE(client.IsConnected());
  EXPECT_FALSE(client.CommandPipe().IsOpen());
  EXPECT_TRUE(hookLog.configReads.empty());
  EXPECT_FALSE(std::filesystem::exists(UpdaterChannelFolder(options)));
  EXPECT_FALSE(ProcessAutoUpdaterExit(client));
}

TEST_F(AutoUpdaterTest, TheCommandPipeIsCreatedWithTheSwitch) {
  TempDir profile;
  UpdaterChannelSettings settings = FastSettings();
  settings.connectWaitMs = 10;
  SVNTolkAutoUpdaterClient client(settings);
  AutoUpdaterOptions options;
  options.autoUpdate = true;
  options.profileFolder = profile.Path().string();
  options.commandPipe = "server_1-a";
  EXPECT_FALSE(StartAutoUpdater(client, options)) << "no updater came";
  ASSERT_TRUE(client.CommandPipe().IsOpen()) << "the pipe stands whether or not the updater came";
  EXPECT_EQ(client.CommandPipe().Path(), UpdaterChannelFolder(options) + "/server_1-a");

  SVNTolkAutoUpdaterClient second(settings);
  EXPECT_FALSE(second.CreateCommandPipe(UpdaterChannelFolder(options), "server_1-a"))
      << "one holder only";
}

TEST_F(AutoUpdaterTest, CommandPipeNamesAreCheckedBeforeAnythingIsCreated) {
  struct NameCase {
    std::string name;
    bool valid;
  };
  const std::vector<NameCase> cases = {
      {"a", true},
      {"Server_01-b", true},
      {std::string(64, 'z'), true},
      {"", false},
      {std::string(65, 'z'), false},
      {"../etc", false},
      {"a/b", false},
      {"a b", false},
      {"a.b", false},
      {"pipe\n", false},
      {"\xc3\xa4", false},
  };
  TempDir profile;
  for (const NameCase& c : cases) {
    EXPECT_EQ(IsValidCommandPipeName(c.name), c.valid) << c.name;
    SVNTolkAutoUpdaterClient client(FastSettings());
    EXPECT_EQ(client.CreateCommandPipe(profile.File("updater").string(), c.name), c.valid)
        << c.name;
  }
  EXPECT_TRUE(log_.Contains(Slot::LstF, "command pipe name \"a/b\" refused"));
}

TEST_F(AutoUpdaterTest, ConnectToCommandsNameANewTarget) {
  struct ConnectToCase {
    std::string text;
    std::string target;  // empty: ignored
  };
  const std::vector<ConnectToCase> cases = {
      {"ConnectTo: main@host:2400", "main@host:2400"},
      {"ConnectTo:host", "host"},
      {"ConnectTo: \t host:1", "host:1"},
      {"connectto: host", ""},
      {"Connect: host", ""},
      {" ConnectTo: host", ""},
  };
  for (const ConnectToCase& c : cases) {
    SVNTolkAutoUpdaterClient client(FastSettings());
    client.InstallHooks(RecordingHooks());
    client.HandleConnectToCommand(c.text);
    EXPECT_EQ(client.ConnectTarget(), c.target) << c.text;
  }
  SVNTolkAutoUpdaterClient client(FastSettings());
  client.InstallHooks(RecordingHooks());
  client.HandleConnectToCommand("ConnectTo: 192.168.1.9");
  EXPECT_EQ(client.ServerAddress().host, "192.168.1.9");
  EXPECT_EQ(client.ServerAddress().port, 2302);
}

}  // namespace
