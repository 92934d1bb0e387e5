// The mission cycle against a recording server and a scripted missions
// layer: configured missions in order and again from the first, the return
// to selecting a mission when players are missing, the countdown of the
// waits, mission votes, the message of the day, the mission header and
// file, and the world date.

#include "network/server/mission_cycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/difficulty.h"
#include "config/param_file.h"
#include "network/messages/voting_mission_progress.h"
#include "network/server/mission_host.h"
#include "network/server/server_records.h"

namespace mission_cycle_test {

// Steps a MissionCycle frame by frame against two in-memory doubles and checks what it sent,
// loaded, announced and stored. A rig owns the server double, the missions double and the cycle
// built on them; a test scripts the doubles' fields, calls SimulateDS or an event method, then
// reads the recorded vectors. The doubles share no state with each other, so whatever passes
// between server and missions went through the cycle. Time stands still unless a test adds to the
// server's clock, so waits lapse only where a test makes them. The server state is one plain
// integer that the cycle writes through StoreState and that some tests set directly to start in
// the middle of the flow.
constexpr int32_t kSelecting = 1;
constexpr int32_t kAssigning = 3;
constexpr int32_t kLoading = 5;
constexpr int32_t kPlaying = 6;
constexpr int32_t kAborted = 7;

// One record for each SendBody call. What value, text and channel hold depends on the message
// type: value is a server state, a timeout, a command type or a chunk's byte count, and channel
// doubles as the segment number of a file chunk.
struct MissionCycleSent {
  int32_t player = 0;
  int32_t type = 0;
  int32_t value = 0;
  std::string text;
  // Starts at -1 because 0 is a real chat channel; a message that sets no channel can't be
  // mistaken for one sent on channel 0.
  int32_t channel = -1;
  std::vector<uint8_t> content;
};

class MissionCycleServerFake final : public IMissionCycleServer {
 public:
  // Each test starts with player 2, the server's own client, in client state 3 and with an
  // identity. The default member initializers have run before this body, so AddPlayer already
  // finds the clock set and the lists empty.
  MissionCycleServerFake() { AddPlayer(2, 3, true); }

  // The returned reference stays good when more players are added, because the vector holds Refs
  // and growing it doesn't move the records. Passing false for identity gives a player that is on
  // the server but absent from the identity list. Ids aren't checked for duplicates; Find would
  // return the first.
  NetworkPlayerInfo& AddPlayer(int32_t id, int32_t clientState, bool identity) {
    Ref<NetworkPlayerInfo> record(new NetworkPlayerInfo(static_cast<uint32_t>(id), now, 0.5f));
    record->clientState = clientState;
    players.push_back(record);
    if (identity) identities.push_back(id);
    return *players.back();
  }
  // Drops the record and the identity together but tells the cycle nothing. A test that needs the
  // votes cleaned up must call OnPlayerRemoved itself afterwards.
  void RemovePlayer(int32_t id) {
    std::erase_if(players,
                  [id](const Ref<NetworkPlayerInfo>& p) { return int32_t(p->player) == id; });
    std::erase(identities, id);
  }
  NetworkPlayerInfo* Find(int32_t id) {
    for (const Ref<NetworkPlayerInfo>& p : players) {
      if (int32_t(p->player) == id) return p.Get();
    }
    return nullptr;
  }
  std::vector<MissionCycleSent> SentOfType(int32_t type) const {
    std::vector<MissionCycleSent> found;
    for (const MissionCycleSent& s : sent) {
      if (s.type == type) found.push_back(s);
    }
    return found;
  }

  int32_t State() const override { return state; }
  // Records the requested state without changing it; the state moves only in StoreState. The
  // effects vector is therefore the history of transitions, while state is just the latest value.
  void ApplyStateEffects(int32_t newState, int32_t) override { effects.push_back(newState); }
  void StoreState(int32_t newState) override { state = newState; }
  // Hands out the live vector, not a copy, so changes a test makes to a record between frames are
  // what the cycle sees in the next one.
  std::vector<Ref<NetworkPlayerInfo>>& Players() override { return players; }
  std::vector<int32_t> IdentityPlayers() override { return identities; }
  // Flattens a message into a record by trying each known body type in turn. A type that matches
  // none of the casts, such as the mission header, is still stored with its type number, which is
  // enough for SentOfType to count it.
  int32_t SendBody(int32_t player, NetworkSimpleObject& body, int32_t) override {
    MissionCycleSent record;
    record.player = player;
    record.type = body.GetNMType(-1);
    if (auto* state = dynamic_cast<ServerStateMessage*>(&body)) record.value = state->serverState;
    if (auto* timeout = dynamic_cast<ServerTimeoutMessage*>(&body)) record.value = timeout->timeout;
    if (auto* chat = dynamic_cast<ChatMessage*>(&body)) {
      record.channel = chat->channel;
      record.text = chat->text.CStr();
      // Checked here rather than in one test, so every chat line sent in any test must carry an
      // empty sender name.
      EXPECT_STREQ(chat->name.CStr(), "");
    }
    if (auto* command = dynamic_cast<NetworkCommandMessage*>(&body)) {
      record.value = command->type;
      // The bytes are copied because the body is only borrowed for the length of this call, while
      // the record is read after the frame has ended.
      record.content.assign(command->content.Data(),
                            command->content.Data() + command->content.Size());
    }
    if (auto* chunk = dynamic_cast<TransferFileMessage*>(&body)) {
      record.value = chunk->data.Size();
      record.text = chunk->path.CStr();
      record.channel = chunk->curSegment;
    }
    sent.push_back(record);
    return 0;
  }
  void Print(const char* key) override { printed.emplace_back(key); }
  void Announce(const std::string& text) override { announced.push_back(text); }
  uint64_t NowMs() override { return now; }
  // Derived from the same clock as NowMs, so the two can't drift apart: the starting 1000000 ms
  // reads as 1000 s, and 1999 ms would read as 1 s because the division truncates.
  uint32_t WorldSeconds() override { return static_cast<uint32_t>(now / 1000); }
  std::tm LocalTime() override { return std::tm{}; }
  int32_t Administrator() override { return administrator; }
  int32_t MaxPlayers() override { return maxPlayers; }
  float RandomFloat() override { return random; }
  void DestroyAllObjects() override { ++destroyed; }
  void SessionNoPlayers() override { ++noPlayers; }
  void ForceSessionInfoUpdate() override {}
  void SetPlayerClientState(int32_t player, int32_t clientState) override {
    if (NetworkPlayerInfo* record = Find(player)) record->clientState = clientState;
  }
  // The server's own client answers its report the way the dispatcher
  // does: its record becomes GAME LOADED, unless the test holds it back.
  void SendLocalClientState() override {
    // Counted before the lost check, so a report that is held back still shows up as made. That
    // lets a test tell a report that was never sent from one that got no answer.
    ++localReports;
    if (!localReportLost) {
      if (NetworkPlayerInfo* record = Find(2)) record->clientState = 9;
    }
  }
  void SetSessionLocked(bool locked) override { lockChanges.push_back(locked); }
  void PeriodicStatistics() override { ++statisticsSteps; }
  void DisableChatChannel(int32_t channel) override { disabledChannels.push_back(channel); }
  bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) override {
    // An unknown path returns false and leaves the caller's bytes as they were; only paths a test
    // has put into files can be read.
    const auto found = files.find(path);
    if (found == files.end()) return false;
    bytes = found->second;
    return true;
  }

  int32_t state = kSelecting;
  uint64_t now = 1000000;
  // With this value mission votes are accepted; the vote test changes it to 5 and expects the next
  // vote to be dropped.
  int32_t administrator = 1;
  int32_t maxPlayers = 64;
  float random = 0.0f;
  int destroyed = 0;
  int noPlayers = 0;
  int statisticsSteps = 0;
  int localReports = 0;
  bool localReportLost = false;
  std::vector<Ref<NetworkPlayerInfo>> players;
  std::vector<int32_t> identities;
  std::vector<MissionCycleSent> sent;
  std::vector<std::string> printed;
  std::vector<std::string> announced;
  std::vector<int32_t> effects;
  std::vector<bool> lockChanges;
  std::vector<int32_t> disabledChannels;
  std::map<std::string, std::vector<uint8_t>> files;
};

// Missions "<name>" of any world exist when listed in `known`; every load
// is recorded.
class MissionHostScript final : public IMissionHost {
 public:
  // Three levels whose positions matter: tests compare against the indices 0, 1 and 2, and
  // CurrentDifficulty answers 1, Regular. Only Veteran has its first flag and its last field set,
  // so a header showing armor and extended info must have been filled from index 2.
  MissionHostScript() {
    difficulties.push_back({"Recruit", {}, 0});
    difficulties.push_back({"Regular", {}, 0});
    difficulties.push_back({"Veteran", {}, 1});
    difficulties[2].flags[0] = 1;
  }
  std::vector<MPMissionEntry> EnumerateMPMissions() override { return list; }
  // Sets the source only for a name in the known list; otherwise the location keeps its default
  // source, which the cycle takes as not found. The world plays no part in the match, and the bank
  // name is filled in either way.
  MissionLocation Locate(const std::string& name, const std::string&) override {
    MissionLocation location;
    for (const std::string& mission : known) {
      if (mission == name) location.source = source;
    }
    location.bankName = "bank_of_" + name;
    return location;
  }
  bool LoadDescription(const std::string& world, const std::string& name,
                       const std::string& currentName) override {
    // Stored as name, dot, world, the same form as a configured template, so the load order can be
    // compared directly with the entries.
    loads.push_back(name + "." + world);
    currentNames.push_back(currentName);
    return true;
  }
  const MissionDescription& Description() const override { return description; }
  std::string CurrentBankFile() const override { return bankFile; }
  bool LoadMainMission() override { return true; }
  bool WorldLoadingDone() override { return true; }
  void SwitchWorld(const std::string& world) override { worlds.push_back(world); }
  void SetScriptParameters(float p1, float p2, const std::vector<float>& array) override {
    param1 = p1;
    param2 = p2;
    paramsArray = array;
  }
  bool StartMission() override {
    // The hook runs before the result is returned, so it sees the server exactly as the cycle left
    // it at the moment of the start.
    if (onStart) onStart();
    return startResult;
  }
  void RunStartScripts() override {
    ++startScripts;
    if (duringStartScripts) duringStartScripts();
  }
  bool MissionEnded() override { return ended; }
  std::string TakeErrorText(int32_t& level) override {
    level = errorLevel;
    // Taking the text also clears it, so one scripted error is handed over once and a later call
    // gets an empty string. The level is written on every call, even when there is no text.
    return std::exchange(errorText, std::string());
  }
  const std::vector<MissionDifficulty>& Difficulties() const override { return difficulties; }
  int32_t CurrentDifficulty() const override { return 1; }
  void SetDate(const ServerStartTime& value) override { date = value; }
  ServerStartTime Date() const override { return date; }

  std::vector<std::string> known{"Alpha", "Bravo", "Charlie"};
  MissionSource source = MissionSource::BuiltIn;
  std::vector<MPMissionEntry> list;
  MissionDescription description;
  std::vector<MissionDifficulty> difficulties;
  std::string bankFile;
  std::vector<std::string> loads;
  std::vector<std::string> currentNames;
  std::vector<std::string> worlds;
  float param1 = 0, param2 = 0;
  std::vector<float> paramsArray;
  bool startResult = true;
  std::function<void()> onStart;
  int startScripts = 0;
  std::function<void()> duringStartScripts;
  bool ended = false;
  std::string errorText;
  int32_t errorLevel = 0;
  // A date no configuration in these tests uses; a year of 1 afterwards shows that nothing called
  // SetDate with another value.
  ServerStartTime date{1, 1, 1, 1, 1};
};

ConfiguredMission Entry(const std::string& missionTemplate) {
  ConfiguredMission entry;
  entry.missionTemplate = missionTemplate;
  return entry;
}

// Persistence keeps the cycle going with a single player. The rig starts with player 2 alone, so
// without it the server would fall back to selecting before a mission could play.
KeptConfig Persistent() {
  KeptConfig config;
  config.persistent = true;
  return config;
}

struct MissionCycleRig {
  explicit MissionCycleRig(KeptConfig config = Persistent(),
                           std::vector<ConfiguredMission> entries = {Entry("Alpha.Isle"),
                                                                     Entry("Bravo.Isle"),
                                                                     Entry("Charlie.Isle")})
      : cycle(server, host, std::move(config), std::move(entries)) {}

  // Frames until the server state is `state`, at most `frames`.
  bool RunUntil(int32_t state, int frames = 20) {
    // The state is tested before each frame, so a state already reached costs no frame and returns
    // true at once. The check after the loop covers the last frame. Running out of frames returns
    // false, which makes a cycle that hangs fail instead of looping forever.
    for (int i = 0; i < frames; ++i) {
      if (server.state == state) return true;
      cycle.SimulateDS();
    }
    return server.state == state;
  }

  // Declared before the cycle, and in this order, because the cycle's constructor is given both
  // doubles and must find them built. Destruction runs in reverse, so the cycle goes first.
  MissionCycleServerFake server;
  MissionHostScript host;
  MissionCycle cycle;
};

TEST(MissionCycle, ConfiguredMissionsPlayInOrderAndStartAgainWithTheFirst) {
  MissionCycleRig rig;
  // Four rounds over three entries: the fourth load can only be Alpha again if the cycle wraps
  // around to the first.
  for (int round = 0; round < 4; ++round) {
    ASSERT_TRUE(rig.RunUntil(kPlaying)) << "round " << round;
    rig.host.ended = true;
    ASSERT_TRUE(rig.RunUntil(kAborted));
    // Must be cleared before the next mission reaches play, or that mission would count as ended
    // too.
    rig.host.ended = false;
    ASSERT_TRUE(rig.RunUntil(kSelecting));
  }
  EXPECT_EQ(rig.host.loads,
            (std::vector<std::string>{"Alpha.Isle", "Bravo.Isle", "Charlie.Isle", "Alpha.Isle"}));
  // The world is the part of the template after the dot: Alpha.Isle switches to Isle.
  EXPECT_EQ(rig.host.worlds.front(), "Isle");
  // Each pass through the states told the server and the local player.
  EXPECT_EQ(rig.server.effects.front(), kAssigning);
  const auto states = rig.server.SentOfType(ServerStateMessage::kType);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front().player, 2);
  EXPECT_EQ(rig.server.statisticsSteps > 0, true);
}

TEST(MissionCycle, TheServerPlaysOnceItsOwnPlayerHasLoadedTheGame) {
  MissionCycleRig rig;
  ASSERT_TRUE(rig.RunUntil(kLoading));
  // This one frame starts the mission, runs its start scripts, sets the date and makes the local
  // report. The double answers at once with state 9, which the next frame can act on.
  rig.cycle.SimulateDS();
  // The server's own client reported the loaded game itself, once.
  EXPECT_EQ(rig.server.localReports, 1);
  EXPECT_EQ(rig.server.Find(2)->clientState, 9);
  EXPECT_EQ(rig.host.startScripts, 1);
  // An empty configured date gives the default one.
  EXPECT_EQ(rig.host.date.year, 1985);
  EXPECT_EQ(rig.host.date.hour, 8);
  EXPECT_EQ(rig.host.date.minute, 30);
  rig.cycle.SimulateDS();
  EXPECT_EQ(rig.server.state, kPlaying);
  EXPECT_NE(std::find(rig.server.printed.begin(), rig.server.printed.end(), "STR_DS_MISSION_READ"),
            rig.server.printed.end());
}

// The entities a mission's start creates go to the network as they are
// made, which the server's own client allows only past PLAYER ASSIGNED.
TEST(MissionCycle, TheServersOwnClientHasReceivedTheMissionWhenItStarts) {
  MissionCycleRig rig;
  // Begins at 6 so that the later 7 and 8 must come from the cycle. The expected path is 7 on
  // entering loading, 8 when StartMission is called and 9 after the local report.
  rig.server.Find(2)->clientState = 6;
  std::vector<int32_t> atStart;
  rig.host.onStart = [&rig, &atStart] { atStart.push_back(rig.server.Find(2)->clientState); };
  ASSERT_TRUE(rig.RunUntil(kLoading));
  EXPECT_EQ(rig.server.Find(2)->clientState, 7);
  rig.cycle.SimulateDS();
  // Comparing the whole vector also proves that the mission was started once, not once per frame.
  EXPECT_EQ(atStart, std::vector<int32_t>{8});
  EXPECT_EQ(rig.server.Find(2)->clientState, 9);
}

TEST(MissionCycle, WithoutTheLocalClientsReportTheServerKeepsLoading) {
  MissionCycleRig rig;
  rig.server.localReportLost = true;
  ASSERT_TRUE(rig.RunUntil(kLoading));
  for (int i = 0; i < 5; ++i) rig.cycle.SimulateDS();
  EXPECT_EQ(rig.server.state, kLoading);
  // Still one report after five frames: the cycle asks once and then waits, rather than repeating
  // the request each frame.
  EXPECT_EQ(rig.server.localReports, 1);
  // Nothing sets the state behind the client's back.
  EXPECT_NE(rig.server.Find(2)->clientState, 9);
}

TEST(MissionCycle, AMissionThatCannotBeFoundIsTriedWithTheNextEntry) {
  MissionCycleRig rig;
  // Alpha now fails in Locate, so the first frame stays in selecting and only moves on to the next
  // entry. Its description is never loaded, which is why the loads hold Bravo alone.
  rig.host.known = {"Bravo"};
  rig.cycle.SimulateDS();
  EXPECT_EQ(rig.server.state, kSelecting);
  rig.cycle.SimulateDS();
  EXPECT_EQ(rig.server.state, kAssigning);
  EXPECT_EQ(rig.host.loads, std::vector<std::string>{"Bravo.Isle"});
}

TEST(MissionCycle, AFailedStartOrASevereErrorGoesBackToSelecting) {
  struct Case {
    bool start;
    int32_t level;
    const char* error;
    const char* announced;
  };
  // Two ways to fail: a start that returns false with no text announces the general string, while
  // a start that succeeds but leaves a level 3 error announces the error's own text.
  for (const Case& c : {Case{false, 0, "", "STR_DS_LOAD_MISSION_ERROR"},
                        Case{true, 3, "broken mission", "broken mission"}}) {
    MissionCycleRig rig;
    rig.host.startResult = c.start;
    rig.host.errorLevel = c.level;
    rig.host.errorText = c.error;
    ASSERT_TRUE(rig.RunUntil(kLoading));
    rig.cycle.SimulateDS();
    EXPECT_EQ(rig.server.state, kSelecting) << c.announced;
    // Both failures are caught before the local report, so the server's client never claims to
    // have loaded a game that didn't start.
    EXPECT_EQ(rig.server.localReports, 0) << c.announced;
    ASSERT_FALSE(rig.server.announced.empty());
    EXPECT_EQ(rig.server.announced.front(), c.announced);
  }
}

TEST(MissionCycle, WithFewerThanTwoPlayersTheServerSelectsAMission) {
  struct Case {
    bool persistent;
    int32_t players;
    int32_t state;
    bool backToSelecting;
  };
  // Player 2 counts as one of the two players needed. The rows vary one thing at a time from the
  // first: loading instead of playing, then persistence, then a second player; either of the last
  // two keeps the mission.
  for (const Case& c : {Case{false, 1, kPlaying, true}, Case{false, 1, kLoading, true},
                        Case{true, 1, kPlaying, false}, Case{false, 2, kPlaying, false}}) {
    KeptConfig config;
    config.persistent = c.persistent;
    MissionCycleRig rig(config, {});
    if (c.players > 1) rig.server.AddPlayer(5, 10, true);
    // Written straight into the double, so the frame meets a playing or loading server without any
    // mission having been chosen.
    rig.server.state = c.state;
    rig.cycle.SimulateDS();
    const bool noUsers = std::find(rig.server.printed.begin(), rig.server.printed.end(),
                                   "STR_DS_NO_USERS") != rig.server.printed.end();
    EXPECT_EQ(noUsers, c.backToSelecting) << c.persistent << " " << c.players << " " << c.state;
    EXPECT_EQ(rig.server.state == kSelecting, c.backToSelecting);
    EXPECT_EQ(rig.server.noPlayers, c.backToSelecting ? 1 : 0);
  }
}

TEST(MissionCycle, TheLastPlayerLeavingEndsTheMissionOnlyWithoutPersistence) {
  for (const bool persistent : {false, true}) {
    KeptConfig config;
    config.persistent = persistent;
    MissionCycleRig rig(config, {Entry("Alpha.Isle")});
    // Without persistence the mission can't reach play with player 2 alone, so the second player
    // has to be there before the frames run.
    rig.server.AddPlayer(5, 10, true);
    ASSERT_TRUE(rig.RunUntil(kPlaying));
    rig.server.RemovePlayer(5);
    rig.cycle.SimulateDS();
    EXPECT_EQ(rig.server.state == kPlaying, persistent);
  }
}

TEST(MissionCycle, ServerTimeoutCountsDownOncePerSecond) {
  MissionCycleRig rig;
  rig.server.AddPlayer(5, 3, true);
  rig.server.AddPlayer(6, 2, false);  // not yet CONNECTED: told nothing
  std::vector<int32_t> announced;
  for (int step = 0; step < 120; ++step) {
    // Minimum and maximum are equal, so the number of finished players has no influence and the
    // wait is 60 seconds flat.
    const bool over = rig.cycle.WaitWithCountdown(0, 10, 60000, 60000);
    if (over) {
      EXPECT_GE(step, 119);
      break;
    }
    // Two calls fall within each second, which checks that a value is sent only when it changes.
    // With 60,000 ms left the value is 61; 59,500 and 59,000 both give 60, sent once; 500 ms left
    // gives 1.
    rig.server.now += 500;
  }
  for (const MissionCycleSent& s : rig.server.SentOfType(ServerTimeoutMessage::kType)) {
    EXPECT_NE(s.player, 6);
    if (s.player == 5) announced.push_back(s.value);
  }
  // The whole seconds left plus one: 61 with a full minute to go, 1 in
  // its last second.
  ASSERT_EQ(announced.size(), 61u);
  for (size_t i = 0; i < announced.size(); ++i) EXPECT_EQ(announced[i], 61 - int32_t(i));
  EXPECT_TRUE(rig.cycle.WaitWithCountdown(0, 10, 60000, 60000));
}

TEST(MissionCycle, AWaitShortensWithThePlayersThatAreDone) {
  MissionCycleRig rig;
  // 8 of 8 done: the minimum wait alone.
  rig.server.now += 10000;
  EXPECT_TRUE(rig.cycle.WaitWithCountdown(8, 8, 10000, 60000));
  // 0 of 8 done: the maximum.
  EXPECT_FALSE(rig.cycle.WaitWithCountdown(0, 8, 10000, 60000));
}

// Ten identities: player 2 and players 3 to 11. Nothing is configured and the current mission is
// "?", so a mission can come only from a vote or from the draw when the vote lapses. Bravo has an
// empty display name on purpose of variety in the list.
struct VoteRig : MissionCycleRig {
  VoteRig() : MissionCycleRig(KeptConfig{}, {}) {
    server.maxPlayers = 10;
    host.list = {{"Alpha", "Isle", "The Alpha", {}}, {"Bravo", "Isle", "", {}}};
    for (int32_t id = 3; id < 12; ++id) server.AddPlayer(id, 4, true);
    cycle.SetCurrentMission("?");
  }
};

TEST(MissionCycle, AVoteOfTenIdentitiesPassesAtTheFifthVote) {
  VoteRig rig;
  ASSERT_EQ(rig.server.identities.size(), 10u);
  // Players 3 to 6 make four votes out of ten, one short of passing, so the voting must still be
  // open. Player 7 then brings it to five, half of the identities.
  for (int32_t id = 3; id < 7; ++id) rig.cycle.OnVoteMission(id, "Alpha.Isle", "Veteran");
  EXPECT_EQ(rig.cycle.CurrentMission(), "?");
  EXPECT_NE(rig.cycle.Votes().FindVoting(VoteKindKey(kVoteKindMission)), nullptr);
  rig.cycle.OnVoteMission(7, "Alpha.Isle", "Veteran");
  EXPECT_EQ(rig.cycle.CurrentMission(), "Alpha.Isle");
  EXPECT_TRUE(rig.cycle.RestartPending());
  EXPECT_EQ(rig.cycle.Votes().FindVoting(VoteKindKey(kVoteKindMission)), nullptr);
  // The voted difficulty comes with the mission.
  rig.cycle.SimulateDS();
  EXPECT_EQ(rig.cycle.Difficulty(), 2);
  EXPECT_EQ(rig.host.loads, std::vector<std::string>{"Alpha.Isle"});
  EXPECT_EQ(rig.server.state, kAssigning);
}

TEST(MissionCycle, VotesAreOnePerIdentityForMissionsOnOfferAndNoneUnderAnAdministrator) {
  VoteRig rig;
  // A changed vote replaces the old one.
  for (int i = 0; i < 6; ++i) rig.cycle.OnVoteMission(3, i % 2 ? "Alpha.Isle" : "Bravo.Isle", "");
  // This pointer is used through the rest of the test, so no later vote here may pass or close the
  // voting. Two votes out of ten identities stay well below the five needed.
  const Voting* voting = rig.cycle.Votes().FindVoting(VoteKindKey(kVoteKindMission));
  ASSERT_NE(voting, nullptr);
  ASSERT_EQ(voting->Votes().size(), 1u);
  EXPECT_EQ(voting->Votes()[0].value, "Alpha.Isle");
  // A mission not on offer is dropped; "?" is a valid vote.
  rig.cycle.OnVoteMission(4, "Nowhere.Isle", "");
  EXPECT_EQ(voting->Votes().size(), 1u);
  rig.cycle.OnVoteMission(4, "?", "");
  EXPECT_EQ(voting->Votes().size(), 2u);
  // The progress names the mission by its display name.
  const auto progress = rig.server.SentOfType(VotingMissionProgressMessage::kType);
  EXPECT_FALSE(progress.empty());

  rig.server.administrator = 5;
  rig.cycle.OnVoteMission(6, "Alpha.Isle", "");
  EXPECT_EQ(voting->Votes().size(), 2u);
}

TEST(MissionCycle, APlayerLeavingTakesItsVotesAlongAndTheLastOneEmptiesTheStore) {
  VoteRig rig;
  // Four votes, deliberately below the five that would pass and remove the voting before anyone
  // leaves.
  for (int32_t id = 3; id < 7; ++id) rig.cycle.OnVoteMission(id, "Alpha.Isle", "");
  // Player 6 leaves: its vote goes, and so does its identity.
  rig.server.RemovePlayer(6);
  rig.cycle.OnPlayerRemoved(6);
  const Voting* voting = rig.cycle.Votes().FindVoting(VoteKindKey(kVoteKindMission));
  ASSERT_NE(voting, nullptr);
  EXPECT_EQ(voting->Votes().size(), 3u);
  for (int32_t id = 3; id < 12; ++id) {
    if (id == 6) continue;
    // The server's lists are updated before the cycle is told, so when it handles the departure
    // the identities no longer include the leaver. Player 2 never leaves, but it never voted
    // either.
    rig.server.RemovePlayer(id);
    rig.cycle.OnPlayerRemoved(id);
  }
  EXPECT_TRUE(rig.cycle.Votes().Empty());
}

TEST(MissionCycle, ALapsedVoteTakesItsLeaderOrARandomMission) {
  for (const bool anyVote : {true, false}) {
    VoteRig rig;
    // Picks the second of two missions: 0.99 of a list of two falls on index 1, Bravo. The vote is
    // for Alpha, so the two outcomes can't be confused.
    rig.server.random = 0.99f;
    rig.cycle.OnVoteMission(3, "Alpha.Isle", "");
    // The voting is opened by a real vote which is then withdrawn, leaving no leader to choose.
    if (!anyVote) rig.cycle.Votes().RemovePlayerVotes(3);
    rig.cycle.SimulateDS();
    // One vote out of ten isn't enough, and no time has passed, so the first frame must leave the
    // mission open.
    EXPECT_EQ(rig.cycle.CurrentMission(), "?");
    rig.server.now += 60000;
    rig.cycle.SimulateDS();
    EXPECT_EQ(rig.cycle.CurrentMission(), anyVote ? "Alpha.Isle" : "Bravo.Isle");
  }
}

TEST(MissionCycle, TheMessageOfTheDayArrivesOnChannelZeroEveryInterval) {
  KeptConfig config;
  config.motd = {"Welcome", "Be nice", "Have fun"};
  config.motdInterval = 5.0f;
  MissionCycleRig rig(config, {});
  // Position 0 is the first line to send. Player 2's position isn't touched, and the check below
  // expects that it gets no line.
  rig.server.AddPlayer(5, 3, true).motdPosition = 0;
  rig.server.AddPlayer(6, 2, false).motdPosition = 0;  // below CONNECTED: waits
  std::vector<std::pair<uint32_t, std::string>> lines;
  for (int second = 0; second < 20; ++second) {
    // Two frames at the same clock reading: a line that is due must go out in the first and not
    // again in the second. Over 20 seconds with a 5 second interval, the three lines are done
    // after 10 seconds, and the position becomes -1.
    rig.cycle.SimulateDS();
    rig.cycle.SimulateDS();
    rig.server.now += 1000;
  }
  for (const MissionCycleSent& s : rig.server.SentOfType(ChatMessage::kType)) {
    EXPECT_EQ(s.player, 5);
    EXPECT_EQ(s.channel, 0);
    lines.emplace_back(0, s.text);
  }
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].second, "Welcome");
  EXPECT_EQ(lines[2].second, "Have fun");
  EXPECT_EQ(rig.server.Find(5)->motdPosition, -1);
  EXPECT_EQ(rig.server.Find(6)->motdPosition, 0);
}

TEST(MissionCycle, TheMessageOfTheDayKeepsItsInterval) {
  KeptConfig config;
  config.motd = {"one", "two"};
  config.motdInterval = 5.0f;
  MissionCycleRig rig(config, {});
  rig.server.AddPlayer(5, 3, true).motdPosition = 0;
  rig.cycle.SimulateDS();
  EXPECT_EQ(rig.server.SentOfType(ChatMessage::kType).size(), 1u);
  rig.server.now += 4000;
  rig.cycle.SimulateDS();
  EXPECT_EQ(rig.server.SentOfType(ChatMessage::kType).size(), 1u);
  // Now exactly 5,000 ms after the first line, and that already counts as due; at 4,000 ms it did
  // not.
  rig.server.now += 1000;
  rig.cycle.SimulateDS();
  EXPECT_EQ(rig.server.SentOfType(ChatMessage::kType).size(), 2u);
}

TEST(MissionCycle, TheHeaderTakesTheDescriptionDifficultyAndConfiguration) {
  KeptConfig config = Persistent();
  config.disable3rdPerson = 1;
  config.serverTimeAcceleration = 4.0f;
  ConfiguredMission entry = Entry("Alpha.Isle");
  entry.difficulty = "veteran";  // case is ignored
  // Only the first parameter is configured, so the second has to fall back to the description's
  // 2.0 while the first overrides its 1.0.
  entry.param1 = 7.0f;
  MissionCycleRig rig(config, {entry});
  // The leading @ marks a string table key: the header is expected to carry the name without it
  // and to set the kind to 1.
  rig.host.description.intelName = "@STR_ALPHA";
  rig.host.description.defValueParam1 = 1.0f;
  rig.host.description.defValueParam2 = 2.0f;
  rig.host.description.maxPlayers = 12;
  rig.host.description.disableChannels = {2, 3};
  // The last number is the default, 12. With no configured choice, that is the value that ends up
  // in the host's parameter array.
  rig.host.description.params.push_back({"daytime", "Time", {6, 12}, {"morning", "noon"}, 12});
  rig.server.random = 0.5f;
  rig.server.AddPlayer(5, 4, true);
  ASSERT_TRUE(rig.RunUntil(kAssigning));

  const MissionHeaderMessage& header = rig.cycle.Header();
  EXPECT_STREQ(header.name.text.CStr(), "STR_ALPHA");
  EXPECT_EQ(header.name.kind, 1);
  EXPECT_STREQ(header.island.CStr(), "Isle");
  EXPECT_STREQ(header.diffName.CStr(), "Veteran");
  EXPECT_TRUE(header.diffArmor);
  EXPECT_TRUE(header.diffExtendetInfoType);
  EXPECT_EQ(header.maxPlayers, 12);
  EXPECT_EQ(header.forceCameraType, 1);
  EXPECT_EQ(header.environmentTimeMul, 4.0f);
  EXPECT_EQ(header.estimatedEndTime, static_cast<int32_t>(0x80000001u));
  EXPECT_EQ(header.randomSeed, 1073741824);  // round(0.5 × 2^31 − 0.5)
  EXPECT_EQ(header.fileCRC, 0);
  EXPECT_FALSE(header.hasMissionParams);
  EXPECT_TRUE(header.enableAIDisable);
  EXPECT_EQ(header.sizesParamArray.Size(), 1);
  EXPECT_EQ(rig.server.disabledChannels, (std::vector<int32_t>{2, 3}));
  // The session opens again for the new mission, through its lock.
  EXPECT_EQ(rig.server.lockChanges, std::vector<bool>{false});
  // Every connected player got the header and the parameters.
  EXPECT_EQ(rig.server.SentOfType(MissionHeaderMessage::kType).size(), 2u);
  EXPECT_TRUE(rig.cycle.NoMission(5));

  // The header is complete on entering assigning, but the script parameters are checked two frames
  // further on, when the cycle has passed them to the host.
  rig.cycle.SimulateDS();
  rig.cycle.SimulateDS();
  // The configured value wins over the description's default.
  EXPECT_EQ(rig.host.param1, 7.0f);
  EXPECT_EQ(rig.host.param2, 2.0f);
  EXPECT_EQ(rig.host.paramsArray, std::vector<float>{12.0f});
}

// What a player reaching LOGGED IN is sent, by server state: nothing before
// a mission is chosen, then the header and the parameters, and in a running
// game also how long it has been running.
struct LoggedInCase {
  int32_t serverState;
  bool missionSent;
  bool playTimeSent;
};

class MissionCycleLoggedIn : public testing::TestWithParam<LoggedInCase> {};

TEST_P(MissionCycleLoggedIn, APlayerLoggingInGetsWhatTheServerStateHolds) {
  MissionCycleRig rig;
  rig.server.AddPlayer(5, 4, true);
  // Entering the state sends messages of its own, so the record is cleared next and what remains
  // comes from the login alone. The clock is moved only afterwards, so the 2,500 ms count from the
  // moment play began.
  rig.cycle.SetServerState(GetParam().serverState);
  rig.server.sent.clear();
  rig.server.now += 2500;
  // The request is made before the login so that the test can see it being dropped: sending the
  // header clears it, and in a state that sends nothing it stays.
  rig.cycle.OnAskMissionFile(5, true);
  rig.cycle.OnPlayerLoggedIn(5);

  const size_t expected = GetParam().missionSent ? 1u : 0u;
  const std::vector<MissionCycleSent> headers = rig.server.SentOfType(MissionHeaderMessage::kType);
  const std::vector<MissionCycleSent> params = rig.server.SentOfType(MissionParamsMessage::kType);
  ASSERT_EQ(headers.size(), expected);
  ASSERT_EQ(params.size(), expected);
  if (GetParam().missionSent) {
    EXPECT_EQ(headers[0].player, 5);
    EXPECT_EQ(params[0].player, 5);
    EXPECT_FALSE(rig.cycle.Header().updateOnly);
    EXPECT_FALSE(rig.cycle.MissionFileRequested(5)) << "the player asks anew";
    EXPECT_TRUE(rig.cycle.NoMission(5)) << "the mission has no file to send";
  } else {
    EXPECT_TRUE(rig.cycle.MissionFileRequested(5));
  }
  const std::vector<MissionCycleSent> commands =
      rig.server.SentOfType(NetworkCommandMessage::kType);
  ASSERT_EQ(commands.size(), GetParam().playTimeSent ? 1u : 0u);
  if (GetParam().playTimeSent) {
    // The time travels as four bytes, lowest first: 2,500 is 0x09C4, hence C4 09 00 00.
    EXPECT_EQ(commands[0].value, 12);
    EXPECT_EQ(commands[0].content, (std::vector<uint8_t>{0xC4, 0x09, 0, 0}))
        << "2,500 ms since the game began";
  }
}

INSTANTIATE_TEST_SUITE_P(ByServerState, MissionCycleLoggedIn,
                         testing::Values(LoggedInCase{kSelecting, false, false},
                                         LoggedInCase{2, false, false},
                                         LoggedInCase{kAssigning, true, false},
                                         LoggedInCase{kLoading, true, false},
                                         LoggedInCase{kPlaying, true, true}));

TEST(MissionCycle, AnUnknownDifficultyKeepsTheCurrentOneAndCadetModeChoosesWithout) {
  struct Case {
    std::optional<std::string> difficulty;
    bool cadet;
    int32_t expected;
  };
  for (const Case& c :
       {Case{"Nightmare", false, 1}, Case{std::nullopt, false, 2}, Case{"Recruit", true, 0}}) {
    ConfiguredMission entry = Entry("Alpha.Isle");
    entry.difficulty = c.difficulty;
    entry.cadetMode = c.cadet;
    MissionCycleRig rig(Persistent(), {entry});
    ASSERT_TRUE(rig.RunUntil(kAssigning));
    EXPECT_EQ(rig.cycle.Difficulty(), c.expected) << c.difficulty.value_or("(none)");
  }
}

TEST(MissionCycle, TheMissionFileGoesOutIn462ByteSegments) {
  // The two sizes sit on either side of the limit: 462 bytes fill one segment with no empty one
  // after it, and 463 need a second that holds a single byte.
  for (const size_t size : {size_t{462}, size_t{463}}) {
    MissionCycleRig rig;
    rig.host.bankFile = "missions/alpha.pbo";
    rig.server.files["missions/alpha.pbo"] = std::vector<uint8_t>(size, 7);
    ASSERT_TRUE(rig.RunUntil(kAssigning));
    rig.cycle.SetServerState(4);
    rig.server.AddPlayer(5, 7, true);
    // Player 6 is in the same client state as player 5 but wasn't named in the call, so the exact
    // chunk count also shows that it is sent nothing.
    rig.server.AddPlayer(6, 7, true);
    rig.cycle.SendMissionFile(5);
    const auto chunks = rig.server.SentOfType(TransferFileMessage::kType);
    ASSERT_EQ(chunks.size(), size == 462 ? 1u : 2u);
    EXPECT_EQ(chunks[0].player, 5);
    EXPECT_EQ(chunks[0].value, 462);
    // The target name is built from a fixed path and the world, not from the bank file's own name:
    // alpha.pbo arrives with the extension Isle.
    EXPECT_EQ(chunks[0].text, "$\\MPMissionsCache\\__cur_mp.Isle");
    if (size == 463) {
      EXPECT_EQ(chunks[1].value, 1);
    }
  }
}

TEST(MissionCycle, TheStoredWorldDateIsAppliedOnlyWhenTheConfigurationKeepsIt) {
  for (const int32_t keep : {0, 1}) {
    KeptConfig config;
    config.serverTimePersistent = keep;
    MissionCycleRig rig(config, {});
    // The stored text has no time of day, so the default 8:30 fills in, and saving writes all five
    // fields without leading zeros. When the date isn't kept, the call leaves the host's date
    // alone and the year remains 1.
    rig.cycle.LoadWorldDate("2020/6/15");
    EXPECT_EQ(rig.host.date.year, keep ? 2020 : 1);
    if (keep) {
      EXPECT_EQ(rig.host.date.hour, 8);
      EXPECT_EQ(rig.cycle.SaveWorldDate(), "2020/6/15/8/30");
    }
  }
}

// The economy loads the stored date from the mission's start scripts; the
// configured date after them does not replace it, and the next mission,
// which loads none, takes the configured one again.
TEST(MissionCycle, AStoredDateLoadedByTheStartScriptsHoldsOverTheConfiguredOne) {
  for (const int32_t keep : {0, 1}) {
    SCOPED_TRACE(keep);
    KeptConfig config = Persistent();
    config.serverTimePersistent = keep;
    config.serverTime = "2010/6/15/10/0";
    MissionCycleRig rig(config);
    // Runs inside RunStartScripts, thus before the cycle comes to apply the configured date. With
    // keep at 1 the loaded date must survive that step; with keep at 0 the load has no effect and
    // the configured date wins.
    rig.host.duringStartScripts = [&rig] { rig.cycle.LoadWorldDate("2020/3/4/5/6"); };
    ASSERT_TRUE(rig.RunUntil(kPlaying));
    EXPECT_EQ(rig.cycle.SaveWorldDate(), keep ? "2020/3/4/5/6" : "2010/6/15/10/0");
    // Without the hook the second mission loads no stored date, which shows that the first
    // mission's date doesn't carry over.
    rig.host.duringStartScripts = nullptr;
    rig.host.ended = true;
    ASSERT_TRUE(rig.RunUntil(kAborted));
    rig.host.ended = false;
    ASSERT_TRUE(rig.RunUntil(kPlaying));
    EXPECT_EQ(rig.cycle.SaveWorldDate(), "2010/6/15/10/0");
  }
}

TEST(MissionCycle, AnAbortedMissionWaitsForThePlayersToFinish) {
  MissionCycleRig rig;
  rig.server.AddPlayer(5, 10, true);
  ASSERT_TRUE(rig.RunUntil(kPlaying));
  rig.host.ended = true;
  ASSERT_TRUE(rig.RunUntil(kAborted));
  rig.cycle.SimulateDS();
  EXPECT_EQ(rig.server.state, kAborted);
  // Client state 10 held the server in aborted in the frame before. The clock hasn't moved since,
  // so the return to selecting is due to both players reaching 11 and not to a wait running out.
  rig.server.Find(5)->clientState = 11;
  rig.server.Find(2)->clientState = 11;
  rig.cycle.SimulateDS();
  EXPECT_EQ(rig.server.state, kSelecting);
}

// A restart asked while the mission plays ends it as a passed vote would
// and loads the same mission again, not the next configured one; asked at
// any other time it changes nothing.
TEST(MissionCycle, ARestartPlaysTheRunningMissionAgainAndIsRefusedOutsidePlay) {
  MissionCycleRig rig;
  ASSERT_TRUE(rig.RunUntil(kLoading));
  // Refused while loading, and the refusal leaves no pending restart behind that could fire once
  // the mission plays.
  EXPECT_FALSE(rig.cycle.RestartRunning());
  EXPECT_FALSE(rig.cycle.RestartPending());
  ASSERT_TRUE(rig.RunUntil(kPlaying));
  ASSERT_TRUE(rig.cycle.RestartRunning());
  // The host never reports an ended mission in this test, so leaving play is the restart's doing.
  ASSERT_TRUE(rig.RunUntil(kAborted));
  EXPECT_NE(std::find(rig.server.printed.begin(), rig.server.printed.end(), "Game restarted"),
            rig.server.printed.end());
  ASSERT_TRUE(rig.RunUntil(kSelecting));
  ASSERT_TRUE(rig.RunUntil(kPlaying));
  EXPECT_EQ(rig.host.loads, (std::vector<std::string>{"Alpha.Isle", "Alpha.Isle"}));
  // The request is used up by the reload; if it stayed pending, the mission would be restarted
  // again.
  EXPECT_FALSE(rig.cycle.RestartPending());
}

// The interim host plays the built-in empty mission on the game's own
// difficulty levels: Recruit (armor and the extended info on), Regular (the
// map on), Veteran (nothing on).
class InterimHostDifficulties : public ::testing::Test {
 protected:
  InterimHostDifficulties() {
    ParamClass* const list = config_.AddClass("CfgDifficulties");
    list->Add("default", "Regular");
    for (const char* name : {"Recruit", "Regular", "Veteran"}) {
      ParamClass* const level = list->AddClass(name);
      level->Add("displayName", name);
      ParamClass* const flags = level->AddClass("Flags");
      // A flag counts as on when it is an array whose value is 1; flags a level doesn't name are
      // left out altogether and are expected to read as off.
      const auto on = [&](const char* flag) { flags->AddArray(flag)->AddValue(1); };
      if (std::string(name) == "Recruit") {
        on("Armor");
        on("ExtendetInfoType");
      }
      if (std::string(name) == "Regular") on("Map");
    }
    // Comes last because the levels are read from the tree at this call; classes added to the
    // configuration later need another load to show up.
    settings_.LoadDifficulties(config_);
  }

  // The header of the first configured mission, "Empty" of the world "Isle".
  const MissionHeaderMessage& HeaderFor(std::optional<std::string> difficulty) {
    ConfiguredMission entry = Entry("Empty.Isle");
    entry.difficulty = std::move(difficulty);
    // An earlier call leaves the server in assigning, where the loop below would stop before the
    // new cycle had run a frame.
    server_.state = kSelecting;
    cycle_ = std::make_unique<MissionCycle>(server_, host_, Persistent(),
                                            std::vector<ConfiguredMission>{entry});
    for (int i = 0; i < 20 && server_.state != kAssigning; ++i) cycle_->SimulateDS();
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and won't compile
    // in a function that returns one.
    EXPECT_EQ(server_.state, kAssigning);
    return cycle_->Header();
  }

  // The order matters: the host is built from the settings, and the cycle is given the server and
  // the host. Being declared last, the cycle is destroyed before either of them.
  ParamFile config_;
  DifficultySettings settings_;
  MissionCycleServerFake server_;
  BuiltInEmptyMissionHost host_{settings_};
  std::unique_ptr<MissionCycle> cycle_;
};

TEST_F(InterimHostDifficulties, TheHeaderCarriesTheConfiguredLevelAndItsFlags) {
  struct Case {
    const char* configured;
    const char* name;
    bool armor;
    bool map;
    bool extendedInfo;
  };
  for (const Case& c : {Case{"Regular", "Regular", false, true, false},
                        Case{"recruit", "Recruit", true, false, true},
                        Case{"Veteran", "Veteran", false, false, false}}) {
    SCOPED_TRACE(c.configured);
    const MissionHeaderMessage& header = HeaderFor(c.configured);
    EXPECT_STREQ(header.diffName.CStr(), c.name);
    EXPECT_EQ(header.diffArmor, c.armor);
    EXPECT_EQ(header.diffMap, c.map);
    EXPECT_EQ(header.diffExtendetInfoType, c.extendedInfo);
  }
}

TEST_F(InterimHostDifficulties, AnUnknownLevelKeepsTheSelectedOne) {
  // Veteran is chosen because it isn't the configured default, Regular; an unknown name that fell
  // back to the default instead of the selected level would show here.
  settings_.SetSelectedIndex(2);
  EXPECT_EQ(host_.CurrentDifficulty(), 2);
  EXPECT_STREQ(HeaderFor("Nightmare").diffName.CStr(), "Veteran");
  EXPECT_EQ(cycle_->Difficulty(), 2);
}

TEST_F(InterimHostDifficulties, RowsFollowTheLevelsAndStayPutWhileTheyDoNot) {
  const std::vector<MissionDifficulty>& rows = host_.Difficulties();
  ASSERT_EQ(rows.size(), 3u);
  const MissionDifficulty* const first = rows.data();
  host_.Difficulties();
  // Asking again with unchanged levels must not rebuild the rows, so a reference taken from an
  // earlier call still points at the same data.
  EXPECT_EQ(rows.data(), first);
  // Levels read again (a reloaded configuration) are what the host answers.
  config_.AddClass("CfgDifficulties")->AddClass("Nightmare")->Add("displayName", "Nightmare");
  settings_.LoadDifficulties(config_);
  ASSERT_EQ(host_.Difficulties().size(), 4u);
  EXPECT_EQ(host_.Difficulties().back().name, "Nightmare");
}

}  // namespace mission_cycle_test
