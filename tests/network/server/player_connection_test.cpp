// A player's life on the server: the welcome in order, unique names, the
// locked session, client states (with the transitions a remote client may
// not make), the acceptance of the identity, and the two-phase disconnect.

#include "network/server/player_connection.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/manager/network_component.h"
#include "network/server/custom_file_distribution.h"
#include "network/server/kick_off.h"
#include "network/server/session_lock.h"
#include "tests/network/server/fake_connection_host.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::FakeConnectionHost;
using vorn::test::RecordingFrameFunctions;
using vorn::test::SentBody;
using vorn::test::Slot;
using vorn::test::TempDir;

// Addresses are packed with the first octet in the highest byte: C0, A8, 01 and 05 are 192, 168, 1
// and 5. In the same way 0x7F000001 in the tests below is 127.0.0.1.
constexpr uint32_t kLan = 0xC0A80105u;  // 192.168.1.5

// Stands in for the mission's scripts. The return value tells the connections whether a handler
// exists, and so who is expected to end a disconnect: the mission or the server.
class RecordingPlayerScripts final : public IPlayerScripts {
 public:
  bool Run(std::string_view statement,
           const std::vector<PlayerScriptVariable>& variables) override {
    // The run is recorded before onRun is called, because the hook may call back into the
    // connections and the record should already be there.
    runs.push_back({std::string(statement), variables});
    if (onRun) onRun(statement, variables);
    return handlersSet;
  }
  struct RunRecord {
    std::string statement;
    std::vector<PlayerScriptVariable> variables;
  };
  std::vector<RunRecord> runs;
  // Whether the mission set the statements that run.
  bool handlersSet = true;
  // What a handler does while it runs.
  std::function<void(std::string_view, const std::vector<PlayerScriptVariable>&)> onRun;
};

class FakeWorldPlayers final : public IWorldPlayers {
 public:
  void OnPlayerLeft(int32_t player, std::string_view) override { left.push_back(player); }
  std::vector<int32_t> left;
};

// The counters only record calls: Kill does not change what IsAlive answers, so a test that needs
// a dead character sets alive itself.
class FakeCharacterOps final : public ICharacterOps {
 public:
  bool IsAlive(const NetworkId&) override { return alive; }
  void Kill(const NetworkId&) override { ++killed; }
  void KillAndHide(const NetworkId&) override { ++hidden; }
  void MoveOutOfVehicle(const NetworkId&) override {}
  void Delete(const NetworkId&) override { ++deleted; }
  bool alive = true;
  int killed = 0;
  int hidden = 0;
  int deleted = 0;
};

// The connections take the other members, so they are declared last: everything they use is built
// before them and destroyed after them.
struct Connections {
  explicit Connections(ConnectionSettings settings = {})
      : lock(host),
        kicks(host),
        files(host, dir.Path().string(), dir.Path().string()),
        connections(host, std::move(settings), lock, kicks, files,
                    PlayerServices{&scripts, &world, &characters, nullptr}) {}

  // A connected player with an accepted identity.
  void Join(int32_t player, const std::string& name, const std::string& id) {
    // The record has to come first, because it holds the cleaned and unique name. The identity is
    // given only a player and an id here, and takes its name from the record.
    connections.CreatePlayerInfo(player, 0, name, kLan);
    PlayerIdentity identity;
    identity.dpnid = player;
    identity.id = RString(id.c_str());
    connections.AddIdentity(identity);
  }

  // The pointers lead into host.sentBodies, so the result has to be used before more is sent or
  // the list is cleared. The order of sending is kept.
  std::vector<const SentBody*> SentTo(int32_t player) const {
    std::vector<const SentBody*> sent;
    for (const SentBody& body : host.sentBodies) {
      if (body.player == player) sent.push_back(&body);
    }
    return sent;
  }

  TempDir dir;
  FakeConnectionHost host;
  RecordingPlayerScripts scripts;
  FakeWorldPlayers world;
  FakeCharacterOps characters;
  SessionLock lock;
  PlayerKicks kicks;
  CustomFileDistribution files;
  PlayerConnections connections;
};

TEST(PlayerConnection, WelcomeArrivesInOrder) {
  ConnectionSettings settings;
  settings.verifySignatures = 2;
  settings.acceptedKeys = {{"key1", {1, 2}}, {"key2", {3}}};
  settings.additionalSignedFiles = {"a.pbo"};
  settings.hostName = "Test host";
  Connections c(std::move(settings));
  c.connections.CreatePlayerInfo(5, 0, "Bob", kLan);

  std::vector<int32_t> types;
  std::vector<int32_t> described;
  for (const SentBody* sent : c.SentTo(5)) {
    // One message of type 1 is sent for each described type. They are gathered in described, and
    // only the first goes into types, so the order of the whole welcome fits in a short list.
    if (sent->type == 1) {
      described.push_back(sent->command);
      if (described.size() > 1) continue;
    }
    types.push_back(sent->type);
  }
  // Types 2 to 234 make 234 - 2 + 1 = 233 descriptions, and they must come in rising order.
  ASSERT_EQ(described.size(), 233u);
  for (int32_t type = 2; type <= 234; ++type)
    EXPECT_EQ(described[static_cast<size_t>(type - 2)], type);
  // Type 107 appears twice for the two accepted keys, and 108 once for the one additional signed
  // file.
  EXPECT_EQ(types, (std::vector<int32_t>{1, 5, 107, 107, 108, 2, 233, 147}));
  // The descriptions fill the indexes 0 to 232, so index 233 is the first message after them.
  EXPECT_EQ(c.SentTo(5)[233]->value, 3);  // ClientState CONNECTED
  const auto player = c.host.SentOfType(2);
  ASSERT_EQ(player.size(), 1u);
  EXPECT_EQ(player[0]->value, 5);
  EXPECT_EQ(player[0]->path, "Bob");
}

TEST(PlayerConnection, ServersOwnPlayerGetsNoKeysAndNoKeyExchange) {
  ConnectionSettings settings;
  settings.verifySignatures = 2;
  settings.acceptedKeys = {{"key1", {1}}};
  Connections c(std::move(settings));
  // The name passed in is ignored for the server's own player, whose record is always called
  // __SERVER__ here.
  c.connections.CreatePlayerInfo(kLocalPlayerId, 0, "whatever", 0x7F000001u);
  ASSERT_EQ(c.host.records.size(), 1u);
  EXPECT_EQ(c.host.records[0]->name, "__SERVER__");
  // Verification is on and a key is configured, so the empty list comes from who the player is and
  // not from the settings.
  EXPECT_TRUE(c.host.SentOfType(107).empty());
  EXPECT_TRUE(c.host.SentOfType(233).empty());
  EXPECT_EQ(c.host.SentOfType(2).size(), 1u);
}

TEST(PlayerConnection, NamesAreMadeUniqueAndCleaned) {
  Connections c;
  c.connections.CreatePlayerInfo(5, 0, "Bob", kLan);
  c.connections.CreatePlayerInfo(6, 0, "bob", kLan);
  c.connections.CreatePlayerInfo(7, 0, "BOB", kLan);
  // The line break is removed from inside the name, which leaves "Eve". No other player has that
  // name, so it gets no number.
  c.connections.CreatePlayerInfo(8, 0, "Ev\ne", kLan);
  // A record that exists already is kept as it is.
  c.connections.CreatePlayerInfo(5, 0, "Other", kLan);
  std::vector<std::string> names;
  for (const auto& record : c.host.records) names.push_back(record->name);
  // Four records for five calls: the second call for player 5 neither added one nor renamed Bob.
  EXPECT_EQ(names, (std::vector<std::string>{"Bob", "bob (2)", "BOB (3)", "Eve"}));
}

TEST(PlayerConnection, LockedSessionRefusesWithCodeSeven) {
  Connections c;
  c.lock.Set(true);
  c.connections.CreatePlayer(5, 0, "Bob", kLan);
  // The refusal reaches the player as a session kick, and no record may be left behind for
  // somebody who was not let in.
  EXPECT_TRUE(c.host.records.empty());
  ASSERT_EQ(c.host.sessionKicks.size(), 1u);
  EXPECT_EQ(c.host.sessionKicks[0].code, session_code::kLocked);
}

TEST(PlayerConnection, LocalClientEntriesMatchAddresses) {
  const struct {
    const char* entry;
    uint32_t address;
    bool matches;
  } cases[] = {
      {"localhost", 0x7F000001u, true},
      {"LocalHost", kLan, false},
      {"192.168.1.5", kLan, true},
      {"192.168.1.50", kLan, false},
      {"192.168.1.5x", kLan, false},
      {"192.168.1.256", kLan, false},
      {"", kLan, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesLocalClient(c.entry, c.address), c.matches) << c.entry;
  ConnectionSettings settings;
  settings.localClients = {"10.0.0.1", "192.168.1.5"};
  Connections c(std::move(settings));
  c.connections.CreatePlayerInfo(5, 0, "Bob", kLan);
  c.connections.CreatePlayerInfo(6, 0, "Eve", 0x0A000002u);
  EXPECT_EQ(c.host.records[0]->localClient, 1);
  EXPECT_EQ(c.host.records[1]->localClient, 0);
}

TEST(PlayerConnection, ClientStatesTakenOnlyAlongTheirPath) {
  Connections c;
  c.Join(5, "Bob", "765");
  c.Join(6, "Eve", "766");
  // Joining sends messages of its own. They are cleared so that the checks below see only what the
  // state changes cause.
  c.host.sentBodies.clear();
  c.connections.OnClientStateChanged(5, 4);
  EXPECT_EQ(c.host.records[0]->clientState, 4);
  // The state is kept in both the record and the identity, and the two must change together.
  EXPECT_EQ(c.host.identities[0].clientState, 4);
  // Everyone else hears of it.
  const auto told = c.host.SentOfType(6);
  ASSERT_EQ(told.size(), 1u);
  // Only Eve gets the message, since Bob made the report himself. It carries the player in value
  // and the new state in value2.
  EXPECT_EQ(told[0]->player, 6);
  EXPECT_EQ(told[0]->value, 5);
  EXPECT_EQ(told[0]->value2, 4);

  c.host.sentBodies.clear();
  c.connections.OnClientStateChanged(5, 8);   // a skip
  c.connections.OnClientStateChanged(5, 10);  // PLAYING ahead of the server
  c.connections.OnPlayerClientState(6, 5, 10);
  EXPECT_EQ(c.host.records[0]->clientState, 4);
  EXPECT_TRUE(c.host.sentBodies.empty());
  // The drops stand in the order of the calls, each charged to the sender. The last one is Eve's,
  // although her report was about Bob.
  EXPECT_EQ(c.host.drops,
            (std::vector<std::pair<int32_t, std::string>>{{5, client_state_drop::kIllegal},
                                                          {5, client_state_drop::kEarlyPlaying},
                                                          {6, client_state_drop::kNotFromServer}}));

  // The server's own client orders states.
  c.connections.OnPlayerClientState(kLocalPlayerId, 5, 9);
  // The order takes Bob from 4 straight to 9, a skip that his own reports may not make.
  EXPECT_EQ(c.host.records[0]->clientState, 9);
  // The same report of 10 was dropped while the state was 4. From 9 it is the next step and is
  // taken.
  c.connections.OnClientStateChanged(5, 10);
  EXPECT_EQ(c.host.records[0]->clientState, 10);
}

TEST(PlayerConnection, AcceptedIdentityIsIntroducedBothWays) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  Connections c;
  // The server's player and Ann have to be there before Bob, because the test is about what the
  // newcomer and those already present are told of each other.
  c.connections.CreatePlayerInfo(kLocalPlayerId, 0, "", 0x7F000001u);
  PlayerIdentity server;
  server.dpnid = kLocalPlayerId;
  server.id = RString("0");
  c.connections.AddIdentity(server);
  c.Join(5, "Ann", "765");
  // Ann's arrival caused messages too. After this only those for Bob's arrival remain.
  c.host.sentBodies.clear();
  c.Join(6, "Bob", "766");

  ASSERT_EQ(c.host.identities.size(), 3u);
  EXPECT_EQ(c.host.identities[2].playerid, 4);
  EXPECT_STREQ(c.host.identities[2].name.CStr(), "Bob");
  // Only the bit 8 is tested on the server's identity, so other rights may be set beside it.
  EXPECT_EQ(c.host.identities[0].rights & 8, 8);
  const auto deleted = c.host.SentOfType(129);
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0]->player, 6);
  // The list holds the names already present when Bob arrives, each followed by a semicolon. His
  // own is not in it.
  EXPECT_EQ(deleted[0]->path, "__SERVER__;Ann;");
  // Identities: the two present to the newcomer, the newcomer to all.
  std::vector<std::pair<int32_t, int32_t>> identities;
  // The pairs are the receiver and the player described: {6, 2} tells Bob of the server's player
  // and {2, 6} tells that player of Bob. The last, {6, 6}, gives Bob his own identity.
  for (const SentBody* sent : c.host.SentOfType(13))
    identities.push_back({sent->player, sent->value});
  EXPECT_EQ(identities,
            (std::vector<std::pair<int32_t, int32_t>>{{6, 2}, {2, 6}, {6, 5}, {5, 6}, {6, 6}}));
  const auto state = c.host.SentOfType(4);
  ASSERT_EQ(state.size(), 1u);
  EXPECT_EQ(state[0]->player, 6);
  EXPECT_TRUE(log.Contains(Slot::LstF, "Player \"Bob\" is connected (id=766)"));
  // The event carries the playerid 4 and not the connection id 6.
  EXPECT_EQ(c.host.events.back(), (std::pair<int32_t, int32_t>{kOnUserConnectedEvent, 4}));
}

TEST(PlayerConnection, FinishedGameWhilePlayingFreesTheSlotAndDisconnects) {
  Connections c;
  c.Join(5, "Bob", "765");
  // The slot removal names the character, so the record needs one before the state changes.
  c.host.records[0]->person = NetworkId{2, 40};
  c.host.records[0]->clientState = 10;
  c.host.serverState = 6;
  c.connections.OnClientStateChanged(5, 11);
  EXPECT_EQ(c.host.slotRemovals,
            (std::vector<std::pair<int32_t, NetworkId>>{{5, NetworkId{2, 40}}}));
  // It left PLAYING while the server plays: the first phase runs, the
  // player stays connected.
  ASSERT_EQ(c.scripts.runs.size(), 1u);
  EXPECT_EQ(c.host.records.size(), 1u);
}

TEST(PlayerConnection, IdentityWithoutIdIsKicked) {
  // The text "ERROR" counts as no id at all and is refused in the same way as an empty one.
  for (const char* id : {"", "ERROR"}) {
    Connections c;
    c.connections.CreatePlayerInfo(5, 0, "Bob", kLan);
    PlayerIdentity identity;
    identity.dpnid = 5;
    identity.id = RString(id);
    c.connections.AddIdentity(identity);
    // The kick alone is not enough: the identity must not have been added before it was found to
    // lack an id.
    EXPECT_TRUE(c.host.identities.empty()) << id;
    ASSERT_EQ(c.host.sessionKicks.size(), 1u) << id;
    EXPECT_EQ(c.host.sessionKicks[0].code, session_code::kOther) << id;
  }
}

// A missing variable gives -1, which cannot be mistaken for a real wait of 0. A variable that is
// there but holds no double makes std::get throw, and the test fails.
double NumberOf(const std::vector<PlayerScriptVariable>& variables, const std::string& name) {
  for (const PlayerScriptVariable& variable : variables) {
    if (variable.name == name) return std::get<double>(variable.value);
  }
  return -1;
}

TEST(PlayerConnection, TwoPhaseDisconnect) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  Connections c;
  c.Join(5, "Bob", "765");
  c.Join(6, "Eve", "766");
  c.host.records[0]->person = NetworkId{2, 40};
  c.host.records[0]->clientState = 10;
  c.host.sentBodies.clear();

  // The first phase runs the handler, saves the character and removes the player, while the uid
  // stays listed as disconnecting until the second phase.
  c.connections.DisconnectPlayer(5, false);
  ASSERT_EQ(c.scripts.runs.size(), 1u);
  EXPECT_EQ(c.scripts.runs[0].statement, "onPlayerDisconnected");
  EXPECT_EQ(NumberOf(c.scripts.runs[0].variables, "_queueTime"), 30.0);
  // The first save stores a living character as it is.
  EXPECT_EQ(c.host.characterSaves,
            (std::vector<vorn::test::CharacterSave>{{NetworkId{2, 40}, "765", true}}));
  EXPECT_TRUE(c.connections.Disconnecting().Contains("765"));
  // The record and the identity are gone; the others hear of it.
  EXPECT_EQ(c.host.records.size(), 1u);
  EXPECT_EQ(c.host.identities.size(), 1u);
  std::vector<int32_t> logouts;
  for (const SentBody* sent : c.host.SentOfType(14)) logouts.push_back(sent->player);
  // Eve and the server's own player hear of it and Bob does not. The local player is told although
  // this test made no record for it.
  EXPECT_EQ(logouts, (std::vector<int32_t>{6, kLocalPlayerId}));
  EXPECT_TRUE(log.Contains(Slot::LstF, "Player \"Bob\"(id=765) has been disconnected"));
  EXPECT_EQ(c.host.slotRemovals,
            (std::vector<std::pair<int32_t, NetworkId>>{{5, NetworkId{2, 40}}}));

  // The scripts end the wait.
  EXPECT_TRUE(c.connections.OnDisconnectFinished(NetworkId{2, 40}, "765"));
  // The end saves again, with the character's state recorded first.
  ASSERT_EQ(c.host.characterSaves.size(), 2u);
  // With aliveOnly false this save is no longer limited to a living character, unlike the first.
  EXPECT_FALSE(c.host.characterSaves[1].aliveOnly);
  EXPECT_EQ(c.characters.deleted, 1);
  EXPECT_FALSE(c.connections.Disconnecting().Contains("765"));
  EXPECT_TRUE(log.Contains(Slot::LstF, "LOGINQUEUE: Player 765 disconnect finished"));
}

TEST(PlayerConnection, NoLogoutWaitForDeadOrTimedOutPlayers) {
  // Two different reasons lead to the same wait of 0: a dead character when timedOut is false, and
  // a living one whose player was kicked for the timeout when it is true.
  for (const bool timedOut : {false, true}) {
    Connections c;
    c.Join(5, "Bob", "765");
    c.host.records[0]->person = NetworkId{2, 40};
    // The host and the character operations each answer whether the character lives, so both are
    // set and have to agree.
    c.host.charactersDead = !timedOut;
    c.characters.alive = timedOut;
    // The reason must be on record before the disconnect, because the wait is worked out while the
    // player is being disconnected.
    if (timedOut) c.kicks.KickOff(5, kick_reason::kAuthTimeout);
    EXPECT_TRUE(c.connections.OnPlayerDisconnected(5));
    EXPECT_EQ(NumberOf(c.scripts.runs.back().variables, "_queueTime"), 0.0);
    c.connections.OnDisconnectFinished(NetworkId{2, 40}, "765");
    // No second save at the end.
    EXPECT_EQ(c.host.characterSaves.size(), 1u);
    // The living character goes; a dead one is left lying as a body.
    EXPECT_EQ(c.characters.deleted, timedOut ? 1 : 0);
    // The dead character is killed once more at the end and not deleted, which keeps the body. The
    // living one is deleted without being killed.
    EXPECT_EQ(c.characters.killed, timedOut ? 0 : 1);
    EXPECT_EQ(c.characters.hidden, 0);
  }
}

// Contains only tells whether a line is there, while several tests need to know that it came
// exactly once. A line counts as one however often the fragment occurs in it.
size_t LinesWith(const RecordingFrameFunctions& log, const std::string& fragment) {
  size_t count = 0;
  for (const std::string& text : log.Texts(Slot::LstF)) count += text.find(fragment) != std::string::npos;
  return count;
}

// Bob (uid 765), playing with character 2:40, leaves.
void PlayingBobLeaves(Connections& c) {
  c.Join(5, "Bob", "765");
  c.host.records[0]->person = NetworkId{2, 40};
  c.host.records[0]->clientState = 10;
  c.connections.DisconnectPlayer(5, false);
}

// A mission without an `onPlayerDisconnected` handler has nobody to end the
// disconnect, and a new login with the uid would wait for ever: the server
// ends it once the character's save is out.
TEST(PlayerConnection, WithoutAHandlerTheDisconnectEndsOnceTheSaveIsOut) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  Connections c;
  // Set before Bob leaves, because the answer of Run is taken while the disconnect begins.
  c.scripts.handlersSet = false;
  c.host.savesPending = true;
  PlayingBobLeaves(c);
  // One second is far below the limit of 30, so the disconnect is still open here only because of
  // the pending save.
  c.host.now += 1000;
  c.connections.FinishDueDisconnects();
  EXPECT_TRUE(c.connections.Disconnecting().Contains("765"));
  EXPECT_EQ(c.host.characterSaves.size(), 1u);

  // The clock stays where it is, so the finished save alone must be what lets the next call end
  // the disconnect.
  c.host.savesPending = false;
  c.connections.FinishDueDisconnects();
  EXPECT_FALSE(c.connections.Disconnecting().Contains("765"));
  // As the scripts' end would: saved again in full, the character gone.
  ASSERT_EQ(c.host.characterSaves.size(), 2u);
  EXPECT_FALSE(c.host.characterSaves[1].aliveOnly);
  EXPECT_EQ(c.characters.deleted, 1);
  EXPECT_TRUE(log.Contains(Slot::LstF, "LOGINQUEUE: Player 765 disconnect finished"));
  // Without a handler nobody neglected anything, so the server ends the disconnect without a
  // warning.
  EXPECT_FALSE(log.Contains(Slot::LstF, "Warning"));
}

// Whatever the disconnect waits for, it ends at its limit: the logout wait
// without a handler, and a grace past it for a handler that counts the
// wait down itself. Only a handler that let it pass is warned about, once.
TEST(PlayerConnection, ADisconnectEndsAtItsLimitWhenNothingElseEndsIt) {
  // The limit is the logout wait, plus 10 seconds of grace when there is a handler: 30 + 10 gives
  // 40000 ms. A dead character or a wait that is not a number counts as 0, which leaves the 10000
  // ms of grace, or nothing without a handler.
  struct Case {
    const char* name;
    bool handler;
    float logoutWait;
    bool dead;
    uint64_t endsAfterMs;
  } const cases[] = {
      {"no handler, saves never out", false, 30.0f, false, 30000},
      {"handler never ends it", true, 30.0f, false, 40000},
      {"handler, dead character", true, 30.0f, true, 10000},
      {"no handler, no wait configured", false, 0.0f, false, 0},
      {"handler, wait not a number", true, std::numeric_limits<float>::quiet_NaN(), false, 10000},
  };
  for (const Case& each : cases) {
    RecordingFrameFunctions log;
    const ReportLinesWhileSilenced reported;
    Connections c;
    c.scripts.handlersSet = each.handler;
    // The save stays pending through the whole case, so nothing but the time limit can end the
    // disconnect.
    c.host.savesPending = true;
    c.host.logoutWait = each.logoutWait;
    c.host.charactersDead = each.dead;
    PlayingBobLeaves(c);
    const uint64_t left = c.host.now;
    // With a limit of 0 there is no moment at which the disconnect still waits, and the
    // subtraction would go back before Bob left.
    if (each.endsAfterMs > 0) {
      // One millisecond before the limit, at 39999 of 40000 for instance, the uid must still be
      // listed.
      c.host.now = left + each.endsAfterMs - 1;
      c.connections.FinishDueDisconnects();
      EXPECT_TRUE(c.connections.Disconnecting().Contains("765")) << each.name;
    }
    c.host.now = left + each.endsAfterMs;
    c.connections.FinishDueDisconnects();
    // The repeated call shows that an ended disconnect is forgotten: the finish line and the
    // warning are still counted once below.
    c.connections.FinishDueDisconnects();
    EXPECT_FALSE(c.connections.Disconnecting().Contains("765")) << each.name;
    EXPECT_EQ(LinesWith(log, "LOGINQUEUE: Player 765 disconnect finished"), 1u)
        << each.name;
    // The warning names the full limit with the grace included, so a wait of 30 with a handler
    // reads "within 40 s".
    const std::string warning = "Warning: onPlayerDisconnected did not end the disconnect of "
                                "player Bob (uid 765) within " +
                                std::to_string(each.endsAfterMs / 1000) + " s";
    EXPECT_EQ(LinesWith(log, warning), each.handler ? 1u : 0u) << each.name;
    // The bare word is counted as well, so a warning with any other wording would also be noticed.
    EXPECT_EQ(LinesWith(log, "Warning"), each.handler ? 1u : 0u) << each.name;
  }
}

// A handler may end the disconnect while it runs (a wait of 0): the server
// has nothing left to end.
TEST(PlayerConnection, AHandlerThatEndsTheDisconnectAtOnceLeavesNothingBehind) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  Connections c;
  c.scripts.onRun = [&c](std::string_view statement, const std::vector<PlayerScriptVariable>&) {
    if (statement == "onPlayerDisconnected") {
      // This calls back into the connections while DisconnectPlayer is still running the handler,
      // so the disconnect must already be known by then and must not be listed again afterwards.
      c.connections.OnDisconnectFinished(NetworkId{2, 40}, "765");
    }
  };
  PlayingBobLeaves(c);
  EXPECT_FALSE(c.connections.Disconnecting().Contains("765"));
  // A minute is past the longest limit of 40 seconds, so anything left behind would be ended now
  // and write a second finish line.
  c.host.now += 60000;
  c.connections.FinishDueDisconnects();
  EXPECT_EQ(LinesWith(log, "LOGINQUEUE: Player 765 disconnect finished"), 1u);
  EXPECT_EQ(c.characters.deleted, 1);
}

TEST(PlayerConnection, ServersOwnPlayerIsNotDisconnected) {
  RecordingFrameFunctions log;
  Connections c;
  c.connections.CreatePlayerInfo(kLocalPlayerId, 0, "", 0x7F000001u);
  c.connections.DisconnectPlayer(kLocalPlayerId, true);
  EXPECT_EQ(c.host.records.size(), 1u);
  // The request is turned down with an error line, and the server's record stays in place.
  EXPECT_TRUE(log.Contains(Slot::ErrF, "Not implemented."));
}

}  // namespace
