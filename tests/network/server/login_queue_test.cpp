// The login and respawn queues against a host the test plays: admissions,
// positions, the state walk with its lines, the client's answers, every
// state's deadline and the waiting list's cap.
#include "network/server/login_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/manager/network_client.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::Slot;

// The queue's clock counts in microseconds, so deadlines in these tests are written as multiples
// of this.
constexpr uint64_t kQueueSecond = 1000000;

// Plays the server for the queue: questions are answered from the plain fields in the lower half,
// and calls that would act on a player are noted in the vectors after them. A test changes the
// fields between passes to steer the walk and reads the vectors afterwards. The fields apply to
// all players alike, except clientStates and silent, which are kept per player.
class LoginQueueTestHost final : public ILoginQueueHost {
 public:
  uint64_t NowUs() override { return now; }
  int32_t MaxPlayers() override { return maxPlayers; }
  int32_t PlayerCount() override { return playerCount; }
  // The map's operator[] adds a missing player with state 0, so a player whose state was never set
  // is a valid question.
  int32_t ClientState(int32_t player) override { return clientStates[player]; }
  bool QueuedPlayerAlive(int32_t player, uint64_t& lastAlive) override {
    // Being in the map makes a player silent, whatever the value: silent[10] = false would silence
    // player 10 too. A player not in it has its lastAlive moved up to the current time.
    if (silent.count(player) != 0) return false;
    lastAlive = now;
    return true;
  }
  void SendQueuePosition(int32_t player, int32_t position) override {
    positions.push_back({player, position});
  }
  void SetQueueFull(bool full) override { fullFlags.push_back(full); }
  void RepublishServerRules() override { ++republished; }
  void CreatePlayer(const LoginQueueEntry& entry) override {
    created.push_back(static_cast<int32_t>(entry.player));
  }
  bool HasConnectingStatements() override { return connecting; }
  int32_t IsPlayerDisconnecting(int32_t) override { return disconnecting; }
  bool OnPlayerConnected(int32_t) override { return connected; }
  void SendMissionFile(int32_t player) override { missionFiles.push_back(player); }
  // The answer steers the entry's next state. 0 means the character's data is there and fills in
  // newCharacter and queueTime; 1 asks the player to wait and fills in lastQueueWait; with other
  // values the entry is left as it was.
  int32_t PollCharacterInfo(LoginQueueEntry& entry) override {
    if (poll == 0) {
      entry.newCharacter = newCharacter;
      entry.queueTime = queueTime;
    }
    if (poll == 1) entry.lastQueueWait = queueWait;
    return poll;
  }
  void ChooseSpawnPoint(LoginQueueEntry& entry) override {
    entry.startPosition = Vector3{1.0f, 2.0f, 3.0f};
    ++spawnPoints;
  }
  void CreateNetworkObjects(int32_t player) override { objectsFor.push_back(player); }
  void SendPreloadCam(const LoginQueueEntry& entry) override {
    preloads.push_back(static_cast<int32_t>(entry.player));
  }
  int32_t LoadCharacter(LoginQueueEntry&) override { return load; }
  bool RunClientReady(int32_t) override { return clientReady; }
  bool RunNewCharacterScript(const LoginQueueEntry& entry,
                             const NewCharacterChoice& choice) override {
    // Of the choice, top alone is noted, which is enough to show that the player's own answer
    // reached the script.
    scriptRuns.push_back({static_cast<int32_t>(entry.player), choice.top});
    return newCharacterScript;
  }
  void SetPlayerInGame(int32_t player) override { inGame.push_back(player); }
  void Kick(int32_t player) override { kicks.push_back(player); }
  void DropStorageRequest(int32_t player) override { droppedRequests.push_back(player); }
  float LogoutWaitSeconds(int32_t) override { return logoutWait; }

  // Time stands still until a test moves it, so any number of passes can run without bringing a
  // deadline closer.
  uint64_t now = 1000 * kQueueSecond;
  int32_t maxPlayers = 64;
  // The default leaves plenty of room. Tests that want nobody admitted set 65, because with
  // maxPlayers 64 a count of 64 still leaves one slot.
  int32_t playerCount = 1;
  std::map<int32_t, int32_t> clientStates;
  std::map<int32_t, bool> silent;
  bool connecting = false;
  int32_t disconnecting = 0;
  bool connected = true;
  int32_t poll = 0;
  bool newCharacter = false;
  int32_t queueTime = 0;
  int32_t queueWait = 0;
  int32_t load = 0;
  bool clientReady = true;
  bool newCharacterScript = true;
  float logoutWait = 30.0f;

  std::vector<std::pair<int32_t, int32_t>> positions;
  std::vector<bool> fullFlags;
  int32_t republished = 0;
  std::vector<int32_t> created;
  std::vector<int32_t> missionFiles;
  int32_t spawnPoints = 0;
  std::vector<int32_t> objectsFor;
  std::vector<int32_t> preloads;
  std::vector<std::pair<int32_t, int32_t>> scriptRuns;
  std::vector<int32_t> inGame;
  std::vector<int32_t> kicks;
  std::vector<int32_t> droppedRequests;
};

class LoginQueueTest : public testing::Test {
 public:
  // Replaces the queue and all its entries, so a reference from an earlier call is dead
  // afterwards. The host is not replaced; a test that wants clean records assigns a new
  // LoginQueueTestHost to host_ as well.
  LoginQueue& MakeQueue(int32_t concurrent = 0, int32_t maxWaiting = 0) {
    queue_ = std::make_unique<LoginQueue>(host_, concurrent, maxWaiting);
    return *queue_;
  }
  // Makes a queue without limits on first use. A test that needs limits must therefore call
  // MakeQueue before its first Add, or lose the players added so far.
  LoginQueue& Queue() { return queue_ ? *queue_ : MakeQueue(); }
  void Add(int32_t player) { Queue().AddPlayer(static_cast<uint32_t>(player), 0, Name(player), 0); }
  static std::string Name(int32_t player) { return "p" + std::to_string(player); }
  // None stands for a player without an entry, whether it finished, was kicked or was never added.
  LoginQueueState StateOf(int32_t player) {
    const LoginQueueEntry* entry = Queue().Find(player);
    return entry ? entry->state : LoginQueueState::None;
  }
  void SetClient(int32_t player, int32_t state) { host_.clientStates[player] = state; }
  // Walks an admitted player to WAITFORPRELOADCAM as its client would.
  void WalkToPreload(int32_t player) {
    Add(player);
    Queue().Process();
    // The client's state is raised just before the pass that needs it: CREATENETOBJECTS holds the
    // entry until the mission is received, and PRELOADCAM holds it until the game is loaded.
    // Without these steps further passes would change nothing until the deadline.
    SetClient(player, client_state::kPlayerAssigned);
    Queue().OnPlayerAssigned(player);
    Queue().Process();  // GETCHARACTER -> GETCHARACTERINFO
    Queue().Process();  // -> CREATENETOBJECTS
    SetClient(player, client_state::kMissionReceived);
    Queue().Process();  // -> PRELOADCAM
    SetClient(player, client_state::kGameLoaded);
    Queue().Process();  // -> WAITFORPRELOADCAM
    ASSERT_EQ(StateOf(player), LoginQueueState::WaitForPreloadCam);
  }
  // Matches the fragment anywhere in a line and keeps the order of the log, so the result can be
  // compared with a whole walk. Lines gather until log_.Clear(), which is why loops that count
  // lines clear the log for each case.
  std::vector<std::string> Lines(const std::string& fragment) const {
    std::vector<std::string> found;
    for (const std::string& text : log_.Texts(Slot::LstF)) {
      if (text.find(fragment) != std::string::npos) found.push_back(text);
    }
    return found;
  }

  vorn::test::RecordingFrameFunctions log_;
  const ReportLinesWhileSilenced reportLines_;
  LoginQueueTestHost host_;
  // Declared after host_ so that it is destroyed first: the queue works on the host and must not
  // outlive it.
  std::unique_ptr<LoginQueue> queue_;
};

TEST_F(LoginQueueTest, AnExistingCharacterWalksEveryStateToPlayingWithItsLines) {
  WalkToPreload(5);
  EXPECT_TRUE(Queue().OnPreloadCamDone(5, {}));
  EXPECT_EQ(StateOf(5), LoginQueueState::Playing);
  Queue().Process();  // the character loads -> FINISHED
  EXPECT_EQ(StateOf(5), LoginQueueState::Finished);
  // FINISHED is not yet in the game. The entry stays until the client itself reports PLAYING; then
  // the next pass sets the flag and drops the entry.
  EXPECT_TRUE(host_.inGame.empty());
  SetClient(5, client_state::kPlaying);
  Queue().Process();
  EXPECT_EQ(host_.inGame, std::vector<int32_t>{5});
  EXPECT_EQ(Queue().Find(5), nullptr);

  const std::vector<std::string> expected{
      "LOGINQUEUE: Player p5 (5) NEW -> WAITFORCREATEPLAYER",
      "LOGINQUEUE: Player p5 (5) WAITFORCREATEPLAYER -> GETCHARACTER",
      "LOGINQUEUE: Player p5 (5) GETCHARACTER -> GETCHARACTERINFO",
      "LOGINQUEUE: Player p5 (5) GETCHARACTERINFO -> CREATENETOBJECTS",
      "LOGINQUEUE: Player p5 (5) CREATENETOBJECTS -> PRELOADCAM",
      "LOGINQUEUE: Player p5 (5) PRELOADCAM -> WAITFORPRELOADCAM",
      "LOGINQUEUE: Player p5 (5) WAITFORPRELOADCAM -> PLAYING",
      "LOGINQUEUE: Player p5 (5) PLAYING -> FINISHED"};
  EXPECT_EQ(Lines(" -> "), expected);
  EXPECT_EQ(host_.created, std::vector<int32_t>{5});
  // Below MISSION RECEIVED the mission file went out with the request.
  EXPECT_EQ(host_.missionFiles, std::vector<int32_t>{5});
  EXPECT_EQ(host_.objectsFor, std::vector<int32_t>{5});
  EXPECT_EQ(host_.preloads, std::vector<int32_t>{5});
}

TEST_F(LoginQueueTest, ANewCharacterFinishesThroughItsScriptOrIsKicked) {
  host_.newCharacter = true;
  WalkToPreload(5);
  // With a new character the answer runs the script at once and the entry goes from
  // WAITFORPRELOADCAM to FINISHED, with no PLAYING state and no further pass. The 7 is the
  // choice's top, which comes back in scriptRuns.
  EXPECT_TRUE(Queue().OnPreloadCamDone(5, NewCharacterChoice{7, 1, 2, 3}));
  EXPECT_EQ(StateOf(5), LoginQueueState::Finished);
  EXPECT_EQ(host_.scriptRuns, (std::vector<std::pair<int32_t, int32_t>>{{5, 7}}));

  host_.newCharacterScript = false;
  WalkToPreload(6);
  // True says that the answer came in the right state, not that the player got in: the failed
  // script has already removed and kicked it when the call returns.
  EXPECT_TRUE(Queue().OnPreloadCamDone(6, {}));
  EXPECT_EQ(Queue().Find(6), nullptr);
  EXPECT_EQ(host_.kicks, std::vector<int32_t>{6});
}

TEST_F(LoginQueueTest, AnswersOutOfTurnChangeNothing) {
  Add(5);
  Queue().Process();
  ASSERT_EQ(StateOf(5), LoginQueueState::WaitForCreatePlayer);
  // The preload answer before the preload.
  EXPECT_FALSE(Queue().OnPreloadCamDone(5, {}));
  EXPECT_EQ(StateOf(5), LoginQueueState::WaitForCreatePlayer);
  // An id without an entry.
  EXPECT_FALSE(Queue().OnPreloadCamDone(9, {}));
  Queue().OnWaitDone(9);
  EXPECT_EQ(Queue().Find(9), nullptr);
}

TEST_F(LoginQueueTest, TheServerWaitsForTheBackEndAndStartsAgainWhenAskedToWait) {
  Add(5);
  Queue().Process();
  SetClient(5, client_state::kPlayerAssigned);
  Queue().OnWaitDone(5);
  Queue().Process();
  // 2 means the back end is still working, so the entry stays where it is and is asked about again
  // in the next pass.
  host_.poll = 2;
  Queue().Process();
  EXPECT_EQ(StateOf(5), LoginQueueState::GetCharacterInfo);
  host_.poll = 1;
  host_.queueWait = 60;
  Queue().Process();
  // The client's state is still PLAYER ASSIGNED, but that alone does not move the entry on: it
  // waits for a new answer from the client.
  EXPECT_EQ(StateOf(5), LoginQueueState::WaitForCreatePlayer);
  // The wait the client was told extends the state's deadline.
  host_.now += LoginQueue::kStateTimeoutUs + 59 * kQueueSecond;
  Queue().Process();
  EXPECT_EQ(StateOf(5), LoginQueueState::WaitForCreatePlayer);
  // The limit is 120 s for the state plus the 60 s wait, 180 s in all. At 120 + 59 = 179 s the
  // entry is still there; one second more reaches the limit exactly, and that is enough to remove
  // it.
  host_.now += kQueueSecond;
  Queue().Process();
  EXPECT_EQ(Queue().Find(5), nullptr);
  EXPECT_EQ(Lines("timeout in login queue (state 2)").size(), 1u);
}

TEST_F(LoginQueueTest, StorageFailuresKickWithTheErrorLine) {
  struct Case {
    int32_t poll;
    bool removed;
  };
  // 3 and 404 are failures that remove the player, while 2 and -1 leave it in the queue.
  for (const Case& c : {Case{3, true}, Case{404, true}, Case{2, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.poll);
    log_.Clear();
    host_ = LoginQueueTestHost{};
    MakeQueue();
    Add(5);
    Queue().Process();
    SetClient(5, client_state::kPlayerAssigned);
    Queue().OnWaitDone(5);
    Queue().Process();
    host_.poll = c.poll;
    Queue().Process();
    EXPECT_EQ(Queue().Find(5) == nullptr, c.removed);
    if (c.removed) {
      EXPECT_EQ(Lines("LOGINQUEUE: Client p5 (5) error " + std::to_string(c.poll) +
                      " in login queue (state 4)")
                    .size(),
                1u);
      EXPECT_EQ(host_.kicks, std::vector<int32_t>{5});
      // The kick is not all: the player's storage request is dropped too, so the host is not left
      // holding one for a player who is gone.
      EXPECT_EQ(host_.droppedRequests, std::vector<int32_t>{5});
    }
  }
}

TEST_F(LoginQueueTest, LoadingTheCharacterFinishesOnZeroOrLessAndFailsFromThree) {
  struct Case {
    int32_t load;
    bool ready;
    LoginQueueState after;
    bool kicked;
  };
  // A load result of 0 or below finishes, 1 and 2 keep the entry in PLAYING for another try, and 3
  // fails. The last row shows that a loaded character is not enough: when the client-ready step
  // fails, the player is kicked all the same.
  const Case cases[] = {
      {0, true, LoginQueueState::Finished, false}, {-1, true, LoginQueueState::Finished, false},
      {1, true, LoginQueueState::Playing, false},  {2, true, LoginQueueState::Playing, false},
      {3, true, LoginQueueState::None, true},      {0, false, LoginQueueState::None, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.load << " ready " << c.ready);
    host_ = LoginQueueTestHost{};
    MakeQueue();
    WalkToPreload(5);
    Queue().OnPreloadCamDone(5, {});
    host_.load = c.load;
    host_.clientReady = c.ready;
    Queue().Process();
    // The walk leaves the client at GAME LOADED, so a finished entry is still there to be seen. At
    // PLAYING it would be removed, and success would look like the None of a kick.
    EXPECT_EQ(StateOf(5), c.after);
    EXPECT_EQ(!host_.kicks.empty(), c.kicked);
  }
}

TEST_F(LoginQueueTest, QueuePositionsFollowTheIndexAndTheAdmissions) {
  // No free slot: nobody is admitted.
  host_.playerCount = 65;
  for (int32_t player = 10; player < 16; ++player) Add(player);
  Queue().Process();
  const std::vector<std::pair<int32_t, int32_t>> first{{10, 1}, {11, 2}, {12, 3},
                                                       {13, 4}, {14, 5}, {15, 6}};
  EXPECT_EQ(host_.positions, first);
  // Unchanged indexes are not sent again.
  host_.positions.clear();
  Queue().Process();
  EXPECT_TRUE(host_.positions.empty());
  // The index changes once the head leaves.
  Queue().RemovePlayer(10);
  Queue().Process();
  EXPECT_EQ(host_.positions.back(), (std::pair<int32_t, int32_t>{15, 5}));
  // One slot frees: the head hears 0 in the pass that admits it.
  host_.positions.clear();
  host_.playerCount = 64;
  Queue().Process();
  // Player 11 was at position 1 and is now admitted. Of the five still waiting, four remain.
  EXPECT_EQ(host_.positions.front(), (std::pair<int32_t, int32_t>{11, 0}));
  EXPECT_EQ(Queue().Waiting().size(), 4u);
  ASSERT_NE(Queue().FindActive(11), nullptr);
}

TEST_F(LoginQueueTest, AdmissionsFollowTheConcurrentLimitAndTheFreeSlots) {
  struct Case {
    const char* name;
    int32_t concurrent;
    int32_t maxPlayers;
    int32_t playerCount;
    int32_t preloading;
    size_t admitted;
  };
  // The last row has four entries active under a limit of 2: the two waiting for their preload
  // answer do not count towards the limit, so two more are let in.
  const Case cases[] = {
      {"no limit, plenty of slots", 0, 64, 1, 0, 5},   {"64 of 64 records: one", 0, 64, 64, 0, 1},
      {"65 records: none", 0, 64, 65, 0, 0},           {"limit 2", 2, 64, 1, 0, 2},
      {"limit 2 with two preloading", 2, 64, 3, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_ = LoginQueueTestHost{};
    MakeQueue(c.concurrent);
    // These players walk in while the host still has its default counts. The case's own counts are
    // set afterwards, so they affect the five new players alone.
    for (int32_t i = 0; i < c.preloading; ++i) WalkToPreload(100 + i);
    host_.maxPlayers = c.maxPlayers;
    host_.playerCount = c.playerCount;
    for (int32_t player = 10; player < 15; ++player) Add(player);
    Queue().Process();
    // Active() also holds the preloading players, so they are taken off to leave the new
    // admissions.
    EXPECT_EQ(Queue().Active().size() - static_cast<size_t>(c.preloading), c.admitted);
  }
}

TEST_F(LoginQueueTest, APreloadDeadlineIsThreeHundredSecondsPlusTheQueueTime) {
  // The sign of the queue time does not matter: 120 and -120 both give 300 + 120 = 420 s.
  for (const int32_t queueTime : {120, -120}) {
    SCOPED_TRACE(queueTime);
    log_.Clear();
    host_ = LoginQueueTestHost{};
    host_.newCharacter = true;
    host_.queueTime = queueTime;
    MakeQueue();
    WalkToPreload(5);
    const uint64_t start = host_.now;
    EXPECT_EQ(Queue().Find(5)->preloadDeadline, start + 420 * kQueueSecond);
    // One microsecond before the deadline the entry still waits; at the deadline itself it is
    // removed.
    host_.now = start + 420 * kQueueSecond - 1;
    Queue().Process();
    EXPECT_EQ(StateOf(5), LoginQueueState::WaitForPreloadCam);
    host_.now = start + 420 * kQueueSecond;
    Queue().Process();
    EXPECT_EQ(Queue().Find(5), nullptr);
    EXPECT_EQ(Lines("LOGINQUEUE: Client p5 (5) timeout in login queue (state 7)").size(), 1u);
    EXPECT_EQ(host_.kicks, std::vector<int32_t>{5});
    EXPECT_EQ(host_.droppedRequests, std::vector<int32_t>{5});
  }
}

TEST_F(LoginQueueTest, EveryActiveStateTimesOutAfterItsDeadline) {
  // How to bring player 5 into the state, from an admitted NEW entry.
  struct Case {
    LoginQueueState state;
    std::function<void(LoginQueueTest&)> reach;
  };
  // The steps build on one another: each later one runs the earlier walk and then sets up what
  // holds the entry in its own state. GETCHARACTER is held by a player still logging out,
  // GETCHARACTERINFO by poll 2, CREATENETOBJECTS and PRELOADCAM by the client's state, and PLAYING
  // by load 2. Without such a hold the pass just before the deadline would move the entry on.
  auto toGetCharacter = [](LoginQueueTest& t) {
    t.SetClient(5, client_state::kConnected);
    t.Queue().Process();
    t.Queue().OnWaitDone(5);
  };
  auto toInfo = [toGetCharacter](LoginQueueTest& t) {
    toGetCharacter(t);
    t.Queue().Process();
    t.host_.poll = 2;
  };
  auto toObjects = [toInfo](LoginQueueTest& t) {
    toInfo(t);
    t.SetClient(5, client_state::kPlayerAssigned);
    t.host_.poll = 0;
    t.Queue().Process();
  };
  auto toPreload = [toObjects](LoginQueueTest& t) {
    toObjects(t);
    t.SetClient(5, client_state::kMissionReceived);
    t.Queue().Process();
  };
  auto toPlaying = [](LoginQueueTest& t) {
    t.WalkToPreload(6);
    t.Queue().OnPreloadCamDone(6, {});
    t.host_.load = 2;
  };
  const Case cases[] = {
      {LoginQueueState::WaitForCreatePlayer, [](LoginQueueTest& t) { t.Queue().Process(); }},
      {LoginQueueState::GetCharacter, toGetCharacter},
      {LoginQueueState::GetCharacterInfo, toInfo},
      {LoginQueueState::CreateNetObjects, toObjects},
      {LoginQueueState::PreloadCam, toPreload},
      {LoginQueueState::Playing, toPlaying},
  };
  for (const Case& c : cases) {
    const auto value = static_cast<int32_t>(c.state);
    SCOPED_TRACE(LoginQueue::StateName(value));
    log_.Clear();
    host_ = LoginQueueTestHost{};
    // Only the GETCHARACTER case keeps this value. The others must get past that state, so it is
    // set back to 0 before their walk.
    host_.disconnecting = 2;
    MakeQueue();
    // The PLAYING case walks player 6, whom WalkToPreload adds itself, so player 5 is not added
    // there.
    const int32_t player = c.state == LoginQueueState::Playing ? 6 : 5;
    if (player == 5) Add(5);
    if (c.state != LoginQueueState::GetCharacter) host_.disconnecting = 0;
    c.reach(*this);
    ASSERT_EQ(StateOf(player), c.state);
    const uint64_t entered = host_.now;
    // GETCHARACTER gets the host's logout wait on top, 120 + 30 = 150 s, because its player is
    // still logging out. The clock has not moved since the state was entered, so the limit counts
    // from now.
    const uint64_t limit = LoginQueue::kStateTimeoutUs +
                           (c.state == LoginQueueState::GetCharacter ? 30 * kQueueSecond : 0);
    host_.now = entered + limit - kQueueSecond;
    Queue().Process();
    EXPECT_EQ(StateOf(player), c.state);
    host_.now = entered + limit;
    Queue().Process();
    EXPECT_EQ(Queue().Find(player), nullptr);
    EXPECT_EQ(
        Lines("LOGINQUEUE: Client p" + std::to_string(player) + " (" + std::to_string(player) +
              ") timeout in login queue (state " + std::to_string(value) + ")")
            .size(),
        1u);
    EXPECT_EQ(host_.kicks, std::vector<int32_t>{player});
  }
}

TEST_F(LoginQueueTest, TheClockOfGetCharacterStandsWhileThePlayerLogsOutForItsLogoutWait) {
  host_.disconnecting = 2;
  Add(5);
  Queue().Process();
  Queue().OnWaitDone(5);
  ASSERT_EQ(StateOf(5), LoginQueueState::GetCharacter);
  // Past the state's own 120 s, held by the logout wait of 30 s.
  for (int i = 0; i < 14; ++i) {
    host_.now += 10 * kQueueSecond;
    Queue().Process();
  }
  EXPECT_EQ(StateOf(5), LoginQueueState::GetCharacter);
  host_.now += 10 * kQueueSecond;
  Queue().Process();
  EXPECT_EQ(Queue().Find(5), nullptr);
  EXPECT_EQ(Lines("timeout in login queue (state 3)").size(), 1u);
}

TEST_F(LoginQueueTest, MissingRecordsKickFromGetCharacter) {
  struct Case {
    int32_t disconnecting;
    bool connected;
    const char* line;
  };
  // The first row fails on the answer about disconnecting alone, although the player counts as
  // connected. The second gets past that question and fails on the connection.
  const Case cases[] = {
      {3, true, "LOGINQUEUE: Player p5 (5) identity or networkinfo not yet created"},
      {0, false, "LOGINQUEUE: Player p5 (5) identity not yet created"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    log_.Clear();
    host_ = LoginQueueTestHost{};
    MakeQueue();
    Add(5);
    Queue().Process();
    Queue().OnWaitDone(5);
    host_.disconnecting = c.disconnecting;
    host_.connected = c.connected;
    Queue().Process();
    EXPECT_EQ(Queue().Find(5), nullptr);
    EXPECT_EQ(Lines(c.line).size(), 1u);
    EXPECT_EQ(host_.kicks, std::vector<int32_t>{5});
  }
}

TEST_F(LoginQueueTest, TheRespawnPathMakesANewCharacter) {
  Queue().AddRespawn(7, "p7");
  // Known as a new character from the moment it is added, before the back end has been asked.
  EXPECT_TRUE(Queue().IsNewCharacter(7));
  Queue().ProcessRespawn();  // NEW -> GETCHARACTERINFO
  Queue().ProcessRespawn();  // -> PRELOADCAM
  Queue().ProcessRespawn();  // -> WAITFORPRELOADCAM
  EXPECT_EQ(StateOf(7), LoginQueueState::WaitForPreloadCam);
  EXPECT_EQ(host_.spawnPoints, 1);
  EXPECT_EQ(host_.preloads, std::vector<int32_t>{7});
  EXPECT_TRUE(host_.missionFiles.empty());
  EXPECT_TRUE(Queue().OnPreloadCamDone(7, NewCharacterChoice{4, 0, 0, 0}));
  // The answer leads straight to FINISHED through the new-character path, although the test host's
  // poll reports newCharacter as false.
  EXPECT_EQ(StateOf(7), LoginQueueState::Finished);
  EXPECT_EQ(Lines("LOGINQUEUE: Respawning player p7 (7) WAITFORPRELOADCAM -> FINISHED").size(), 1u);
  SetClient(7, client_state::kPlaying);
  Queue().ProcessRespawn();
  EXPECT_EQ(Queue().Find(7), nullptr);
  // The respawn list never sets the in-game flag: the player is in the game.
  EXPECT_TRUE(host_.inGame.empty());
}

TEST_F(LoginQueueTest, RespawnFailuresAndTimeOutsDropTheEntry) {
  // In the login queue 1 sends the player back to wait; in the respawn queue the same answer is an
  // error that drops the entry and kicks the player.
  host_.poll = 1;
  Queue().AddRespawn(7, "p7");
  Queue().ProcessRespawn();
  Queue().ProcessRespawn();
  EXPECT_EQ(Queue().Find(7), nullptr);
  EXPECT_EQ(Lines("LOGINQUEUE: Client p7 (7) error 1 in respawning queue (state 4)").size(), 1u);

  host_.poll = 0;
  Queue().AddRespawn(8, "p8");
  // Three passes bring the entry to WAITFORPRELOADCAM, state 7. The queue time is 0 here, so the
  // plain preload timeout is the whole deadline.
  for (int i = 0; i < 3; ++i) Queue().ProcessRespawn();
  host_.now += LoginQueue::kPreloadTimeoutUs;
  Queue().ProcessRespawn();
  EXPECT_EQ(Lines("LOGINQUEUE: Client p8 (8) timeout in respawn queue (state 7)").size(), 1u);
  // The late answer finds nothing.
  EXPECT_FALSE(Queue().OnPreloadCamDone(8, {}));
  EXPECT_EQ(host_.kicks, (std::vector<int32_t>{7, 8}));
}

TEST_F(LoginQueueTest, TheWaitingListIsCappedAndTheSessionToldWhenFull) {
  host_.playerCount = 65;
  MakeQueue(0, 3);
  for (int32_t player = 10; player < 13; ++player) Add(player);
  // The third player fills the list and the host is told once, not on every addition. The fourth
  // gets no entry and is kicked.
  EXPECT_EQ(host_.fullFlags, std::vector<bool>{true});
  Add(13);
  EXPECT_EQ(Queue().Waiting().size(), 3u);
  EXPECT_EQ(host_.kicks, std::vector<int32_t>{13});
  Queue().RemovePlayer(10);
  Queue().Process();
  EXPECT_EQ(host_.fullFlags.back(), false);
  EXPECT_FALSE(Queue().IsFull());
  // Without a configured maximum the list still has one.
  EXPECT_EQ(LoginQueue(host_, 0, 0).MaxWaiting(), LoginQueue::kDefaultMaxWaiting);
}

TEST_F(LoginQueueTest, StalledWaitingPlayersAreRemovedAndKicked) {
  host_.playerCount = 65;
  Add(10);
  Add(11);
  host_.silent[10] = true;
  Queue().Process();
  EXPECT_EQ(Lines("LOGINQUEUE: Removing player p10 (10) from login queue (alive timeout).").size(),
            1u);
  EXPECT_EQ(host_.kicks, std::vector<int32_t>{10});
  ASSERT_EQ(Queue().Waiting().size(), 1u);
  // The survivor moved to the head.
  EXPECT_EQ(host_.positions, (std::vector<std::pair<int32_t, int32_t>>{{11, 1}}));
}

TEST_F(LoginQueueTest, TheSizeIsRepublishedAtMostEveryFiveSeconds) {
  host_.playerCount = 65;
  Add(10);
  EXPECT_EQ(host_.republished, 1);
  Add(11);
  // The size is now 2, but the last word went out at this same moment, so the host still knows 1.
  EXPECT_EQ(host_.republished, 1);
  host_.now += 5 * kQueueSecond;
  Queue().RemovePlayer(11);
  // Back at the size last published: nothing to tell.
  EXPECT_EQ(host_.republished, 1);
  // The size is 2 again, which differs from the published 1, and the five seconds are over, so
  // this addition is published at once.
  Add(12);
  EXPECT_EQ(host_.republished, 2);
}

TEST_F(LoginQueueTest, StateNamesAndTheConnectingStatementsPath) {
  EXPECT_STREQ(LoginQueue::StateName(7), "WAITFORPRELOADCAM");
  EXPECT_STREQ(LoginQueue::StateName(42), "UNKNOWN");
  EXPECT_STREQ(LoginQueue::StateName(-1), "UNKNOWN");
  host_.connecting = true;
  Add(5);
  Queue().Process();
  // With connecting statements a single pass takes the entry from NEW to FINISHED, past all the
  // character and preload states.
  EXPECT_EQ(StateOf(5), LoginQueueState::Finished);
}

}  // namespace
