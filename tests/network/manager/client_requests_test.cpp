// The client's requests to the server and the manager's forwarding
// operations: what each sends in which client state, the move request's
// check of its target, the chat senders' cut, and the neutral answers
// without the half an operation needs.
#include "network/manager/client_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "network/formats/network_message.h"
#include "network/manager/client_input.h"
#include "network/manager/client_objects.h"
#include "network/manager/client_public_variables.h"
#include "network/manager/client_senders.h"
#include "network/manager/client_session.h"
#include "network/manager/format_registry.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/messages/object_message_items.h"
#include "tests/network/manager/fixed_id_object.h"
#include "tests/network/manager/recording_server_half.h"
#include "tests/support/recording_frame_functions.h"

namespace {

// Checks what the client's requests deliver to a server half in the same process, and how
// NetworkManagerForwarding picks between client and server. The fixture gives the client its
// server through this owner, and Sent returns the message types one request adds to the server's
// record. ForwardingServer plays the server for the forwarding tests, which build a forwarding
// object from each needed combination of halves and compare its answers with the neutral ones. The
// client state set before a call decides whether many requests leave at all.
class RequestsOwner final : public NetworkClientOwner {
 public:
  NetworkServerHalf* LocalServer() const override { return server; }
  int32_t VoiceCodecQuality() const override { return 0; }
  NetworkServerHalf* server = nullptr;
};

class ClientRequestsTest : public ::testing::Test {
 protected:
  ClientRequestsTest() {
    RegisterFormats();
    // A server in the game, as the requests expect.
    server_.state = 6;
    // The owner gets the server before the client is built, so LocalServer() already answers with
    // it during construction. Requests are then read from server_.delivered; the client's own
    // session is not connected.
    owner_.server = &server_;
    client_ = std::make_unique<NetworkClient>(owner_, MakeUnconnectedClientSession());
  }
  // The types that reached the server after `send`.
  std::vector<int32_t> Sent(const std::function<void(ClientRequests&)>& send) {
    // Counting from the present size keeps earlier deliveries, such as those of a state change,
    // out of the result.
    const size_t before = server_.delivered.size();
    ClientRequests requests(*client_);
    send(requests);
    std::vector<int32_t> types;
    for (size_t i = before; i < server_.delivered.size(); ++i)
      types.push_back(server_.delivered[i].type);
    return types;
  }

  vorn::test::RecordingFrameFunctions log_;
  const ReportLinesWhileSilenced reportLines_;
  RequestsOwner owner_;
  vorn::test::RecordingServerHalf server_;
  // Declared after the owner and the server half, so it is destroyed before them.
  std::unique_ptr<NetworkClient> client_;
  // The three objects share creator 2 and differ in their number, so an id found in a message
  // tells which of them was passed.
  FixedIdObject person_{NetworkId{2, 1}};
  FixedIdObject item_{NetworkId{2, 2}};
  FixedIdObject box_{NetworkId{2, 3}};
};

TEST_F(ClientRequestsTest, RequestsThatNeedAGameInProgressWaitForPlaying) {
  struct Case {
    int32_t type;
    bool needsPlaying;
    std::function<void(ClientRequests&)> send;
  };
  // The flag splits the table: the first five requests leave in any of the two states tried, the
  // others deliver nothing until PLAYING.
  const std::vector<Case> cases = {
      {159, false, [&](ClientRequests& r) { r.AskForTakeItemAsOwned(&box_, &item_); }},
      {165, false, [&](ClientRequests& r) { r.AskForTakeItemToHands(&person_, &item_); }},
      {173, false, [&](ClientRequests& r) { r.AskForDropItem(&box_, &item_); }},
      {203, false, [&](ClientRequests& r) { r.AskForSwapItems(&person_, &item_, &box_, true); }},
      {205, false, [&](ClientRequests& r) { r.AskForPlayerAction("Eat", &person_); }},
      {34, true, [&](ClientRequests& r) { r.AskForDirectAction(1, 0.5f); }},
      {136, true, [&](ClientRequests& r) { r.AskForVehicleDoorState(&box_, 1, true); }},
      {141, true, [&](ClientRequests& r) { r.AskForPilotLight(&box_, true); }},
      {31, true, [&](ClientRequests& r) { r.DeleteRemotedShot(3, 9); }},
      {202, true, [&](ClientRequests& r) { r.AskForSetChamberState(&item_, 0, 1); }},
  };
  client_->SetClientState(client_state::kConnected);
  for (const Case& c : cases) {
    // An empty vector demands that nothing at all was delivered, not just that the type is absent.
    const std::vector<int32_t> expected =
        c.needsPlaying ? std::vector<int32_t>{} : std::vector<int32_t>{c.type};
    EXPECT_EQ(Sent(c.send), expected) << c.type;
  }
  client_->SetClientState(client_state::kPlaying);
  for (const Case& c : cases) EXPECT_EQ(Sent(c.send), std::vector<int32_t>{c.type}) << c.type;
}

// A cargo place needs both row and column. With row 1 and the column at its default of -1 the
// request is logged with its values and dropped; setting the column to 2 is enough to send it as
// 169.
TEST_F(ClientRequestsTest, AnIncompleteMoveTargetIsLoggedAndNotSent) {
  client_->SetClientState(client_state::kPlaying);
  InventoryRequestPlace cargo;
  cargo.type = InventoryRequestPlace::kCargo;
  cargo.parent = &box_;
  cargo.item = &item_;
  cargo.row = 1;
  EXPECT_TRUE(Sent([&](ClientRequests& r) { r.AskForMoveItemTo(cargo); }).empty());
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::LstF, "NC: AskForMoveTo invalid request ILT=3"));
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::LstF, "slot=-1 row=1 col=-1"));
  cargo.col = 2;
  EXPECT_EQ(Sent([&](ClientRequests& r) { r.AskForMoveItemTo(cargo); }), std::vector<int32_t>{169});
}

// Completeness depends on the type: 1 needs an item but no parent, 2 also needs a slot, 5 needs
// `pxy` next to row and column, and 4 is content with parent and item. Row 0 and column 0 count as
// given, since -1 marks an unset number. Type 0 stays invalid even with everything filled in.
TEST_F(ClientRequestsTest, LocationsAreCompleteByTheirType) {
  struct Case {
    int32_t type;
    bool parent, item;
    int32_t slot, pxy, row, col;
    bool valid;
  };
  for (const Case& c :
       {Case{1, false, true, -1, -1, -1, -1, true}, Case{1, false, false, -1, -1, -1, -1, false},
        Case{2, true, true, -1, -1, -1, -1, false}, Case{2, true, true, 3, -1, -1, -1, true},
        Case{5, true, true, -1, -1, 0, 0, false}, Case{5, true, true, -1, 1, 0, 0, true},
        Case{4, true, true, -1, -1, -1, -1, true}, Case{0, true, true, 0, 0, 0, 0, false}}) {
    InventoryRequestPlace location;
    location.type = c.type;
    location.parent = c.parent ? &box_ : nullptr;
    location.item = c.item ? &item_ : nullptr;
    location.slot = c.slot;
    location.pxy = c.pxy;
    location.row = c.row;
    location.col = c.col;
    EXPECT_EQ(location.IsValid(), c.valid) << c.type;
  }
}

TEST_F(ClientRequestsTest, ShotAndDamageReportsCarryTheirRecordsAndNeedAnAmmunitionType) {
  client_->SetClientState(client_state::kPlaying);
  // A fresh ProjectileHit has no ammunition type, and the state is already PLAYING, so the empty
  // type alone holds the first decal back.
  ProjectileHit decal;
  EXPECT_TRUE(Sent([&](ClientRequests& r) { r.SendProjectileDecal(&box_, decal); }).empty())
      << "no ammunition type, no decal";
  decal.ammoType = "Bullet_9x19";
  decal.hitDepth = 0.25f;
  ASSERT_EQ(Sent([&](ClientRequests& r) { r.SendProjectileDecal(&box_, decal); }),
            std::vector<int32_t>{29});
  ProjectileDecalMessage sentDecal;
  // Decodes the delivered message into a fresh body, so the checks below read what a receiver gets
  // and not the record passed in. Results below 2 count as a successful read.
  ASSERT_LT(ReceiveNetworkBody(*server_.delivered.back().message, nullptr, sentDecal), 2);
  EXPECT_EQ(std::string(sentDecal.ammoType.CStr()), "Bullet_9x19");
  EXPECT_FLOAT_EQ(sentDecal.hitDepth, 0.25f);

  ExplosionHit blast;
  blast.shotTimestamp = 77;
  // Captures `blast` by reference, so the same lambda sends nothing at first and sends 197 once
  // the ammunition type is filled in.
  const auto explode = [&](ClientRequests& r) {
    r.SendExplosionDamage(&person_, &box_, nullptr, blast);
  };
  EXPECT_TRUE(Sent(explode).empty());
  blast.ammoType = "Grenade";
  ASSERT_EQ(Sent(explode), std::vector<int32_t>{197});
  ExplosionDamageMessage sentBlast;
  ASSERT_LT(ReceiveNetworkBody(*server_.delivered.back().message, nullptr, sentBlast), 2);
  EXPECT_EQ(sentBlast.shotTimestamp, 77);
  EXPECT_EQ(std::string(sentBlast.type.CStr()), "Grenade");

  FiredShot shot;
  shot.weapon = &item_;
  shot.shotTimestamp = 78;
  shot.ammoType = "Bullet_9x19";
  ASSERT_EQ(Sent([&](ClientRequests& r) { r.SendFireWeapon(&person_, &person_, nullptr, shot); }),
            std::vector<int32_t>{32});
  FireWeaponMessage sentShot;
  ASSERT_LT(ReceiveNetworkBody(*server_.delivered.back().message, nullptr, sentShot), 2);
  EXPECT_EQ(sentShot.shotTimestamp, 78);

  ASSERT_EQ(Sent([&](ClientRequests& r) {
              r.AskForSetMagazineAmmo(&item_, {{"Bullet_9x19", 12}, {"Tracer", 3}});
            }),
            std::vector<int32_t>{200});
  AskForSetMagazineAmmoMessage ammo;
  ASSERT_LT(ReceiveNetworkBody(*server_.delivered.back().message, nullptr, ammo), 2);
  // Types and counts travel in two parallel arrays in the order given: entry 0 is "Bullet_9x19"
  // with 12, entry 1 is "Tracer" with 3.
  ASSERT_EQ(ammo.types.Size(), 2);
  EXPECT_EQ(std::string(ammo.types[1].CStr()), "Tracer");
  EXPECT_EQ(ammo.ammo[0].count, 12);
}

TEST_F(ClientRequestsTest, TheRemainingSendersWaitForPlayingWhereTheyMust) {
  struct Case {
    int32_t type;
    bool needsPlaying;
    std::function<void(ClientRequests&)> send;
  };
  ExplosionHit blast;
  blast.ammoType = "Grenade";
  // Type 32 gets an empty FiredShot and must still go out in PLAYING, so unlike a decal or an
  // explosion a shot is not held back for an empty ammunition type.
  const std::vector<Case> cases = {
      {7, false, [](ClientRequests& r) { r.AskForHiveUpdate(1); }},
      {211, false, [](ClientRequests& r) { r.SendApplyWeather({}); }},
      {198, false, [&](ClientRequests& r) { r.AskForDamageOnImpulse(&box_, &person_, 2, {}); }},
      {28, true, [&](ClientRequests& r) { r.SendExplosionDamageEffects(&person_, &box_, blast); }},
      {201, true, [&](ClientRequests& r) { r.AskForSetChamberAmmo(&item_, 0, true, {}); }},
      {32, true, [&](ClientRequests& r) { r.SendFireWeapon(&person_, &person_, nullptr, {}); }},
  };
  client_->SetClientState(client_state::kConnected);
  for (const Case& c : cases) {
    const std::vector<int32_t> expected =
        c.needsPlaying ? std::vector<int32_t>{} : std::vector<int32_t>{c.type};
    EXPECT_EQ(Sent(c.send), expected) << c.type;
  }
  client_->SetClientState(client_state::kPlaying);
  for (const Case& c : cases) EXPECT_EQ(Sent(c.send), std::vector<int32_t>{c.type}) << c.type;
}

// A server half whose answers differ from the neutral ones, so a test can tell who answered: the
// owner is 5 and not 0, the cursor component 4 and not -1. Send operations return distinct numbers
// from 12 to 15, which exposes a call forwarded to the wrong method.
class ForwardingServer final : public IServerPlayerQueries {
 public:
  Vector3 PlayerPosition(int32_t) override { return {1, 2, 3}; }
  NetworkId PlayerPersonId(int32_t) override { return {5, 6}; }
  NetworkId PlayerCursorObject(int32_t) override { return {5, 7}; }
  int32_t PlayerCursorComponent(int32_t) override { return 4; }
  std::vector<PlayerEntry> PlayerList(bool) override { return {{5, "A", {5, 6}}}; }
  int32_t ObjectOwner(const NetworkId&) override { return 5; }
  int32_t MaxPlayers() override { return 40; }
  // False because the neutral answer without a server is true.
  bool IsPlayerPlaying(const NetworkId&) override { return false; }
  // The three plain setters keep counters instead of adding to `calls`, since the test that uses
  // them checks how often they were reached.
  void FlagPlayerForResend(int32_t) override { ++flagged; }
  void SetPlayerPosition(int32_t, const Vector3&) override { ++positioned; }
  InputInterface& PlayerInput(int32_t) override { return remoteInput; }
  bool ForceSameBuild() override { return true; }
  void SendServerState(int32_t, int32_t, float, const std::string&) override { ++states; }
  bool SendStatusChat(int32_t, const std::string&, const std::string&) override { return true; }
  int32_t SendSelectPlayer(int32_t player, const NetworkId& person,
                           const Vector3& position) override {
    calls.push_back("SendSelectPlayer");
    selected = {player, person, position};
    return 15;
  }
  // Only state 6 has a text, so an answer of "PLAYING" proves that the state number was passed
  // through.
  std::string ServerStateText(int32_t state) override {
    calls.push_back("ServerStateText");
    return state == 6 ? "PLAYING" : "";
  }
  // The further operations record their names and answer what a working
  // server would.
  void SelectPlayer(int32_t, const NetworkId&) override { calls.push_back("SelectPlayer"); }
  void SendObjectMessageNow(int32_t, NetworkObject&) override {
    calls.push_back("SendObjectMessageNow");
  }
  int32_t SendSpawnForPlayer(int32_t, const std::string&, std::span<const uint8_t>) override {
    calls.push_back("SendSpawnForPlayer");
    return 12;
  }
  int32_t SendUseItem(const NetworkId&, const NetworkId&) override {
    calls.push_back("SendUseItem");
    return 13;
  }
  int32_t SendStartPreciseGetOutAction(const NetworkId&) override {
    calls.push_back("SendStartPreciseGetOutAction");
    return 14;
  }
  void UpdateObjectInfo(const NetworkId&) override { calls.push_back("UpdateObjectInfo"); }
  void AddToFrameList(const NetworkId&) override { calls.push_back("AddToFrameList"); }
  void OnPlayerConnecting(const std::string&) override { calls.push_back("OnPlayerConnecting"); }
  bool OnDisconnectFinished(const NetworkId&, const std::string&) override {
    calls.push_back("OnDisconnectFinished");
    return true;
  }
  void RequestCharacterLoad(const std::string&, const std::string&) override {
    calls.push_back("RequestCharacterLoad");
  }
  void SetEstimatedTimeLeft(int64_t) override { calls.push_back("SetEstimatedTimeLeft"); }
  void DestroyAllObjects() override { calls.push_back("DestroyAllObjects"); }
  void LoadWorldDate(const std::string& text) override {
    calls.push_back("LoadWorldDate");
    loadedDate = text;
  }
  std::string SaveWorldDate() override {
    calls.push_back("SaveWorldDate");
    return "2035/7/3/14/5";
  }
  // Recorded under the name of the forwarding operation that leads here, because the table test
  // looks up its case name in `calls`.
  uint32_t TransportQuery() override {
    calls.push_back("SumTransportQueries");
    return 3;
  }
  void ReportPlayerToAntiCheat(int32_t) override { calls.push_back("ReportPlayerToAntiCheat"); }
  struct Selection {
    int32_t player = 0;
    NetworkId person;
    Vector3 position{0, 0, 0};
  };
  // The names must match the `name` column of the forwarding table letter for letter; a differing
  // spelling reads there as a call not made.
  std::vector<std::string> calls;
  Selection selected;
  std::string loadedDate;
  // PlayerInput returns a reference to this member and the tests compare its address, so the
  // server object must outlive the collected answers.
  NetworkInputRemote remoteInput;
  int flagged = 0;
  int positioned = 0;
  int states = 0;
};

// Asks the same set of questions of four forwarding objects: neither half, client alone, server
// alone and both. The combinations run in a fixed order, because the counters and log lines add up
// from one to the next.
TEST_F(ClientRequestsTest, ForwardingAnswersNeutrallyWithoutTheHalfItNeeds) {
  client_->SetClientState(client_state::kPlaying);
  ForwardingServer server;
  // The process-wide input object, expected where no half supplies one and also for kLocalPlayerId
  // in every combination checked.
  InputInterface& processInput = NoInputSystem();
  struct Answers {
    int32_t clientState, localPlayer, cursorComponent, owner, maxPlayers, request, send, input,
        command;
    NetworkId person;
    bool playing, forceSameBuild, statusChat, transfer;
    size_t players;
    std::string version;
    float param1;
    const InputInterface* playerInput;
    const InputInterface* localInput;
    bool identities;
  };
  // Calls the operations without a result first and gathers the rest in one Answers. A braced list
  // is evaluated from left to right, so its order must follow the member order of the struct.
  const auto ask = [&](const NetworkManagerForwarding& forwarding) {
    // Starts with three entries so that a cleared list can be told from one left alone: without a
    // server the size must become 0, with one it is 1.
    std::vector<IServerPlayerQueries::PlayerEntry> list(3);
    forwarding.FillPlayerList(list, false);
    forwarding.FlagPlayerForResend(5);
    forwarding.SetPlayerPosition(5, {});
    forwarding.SendServerState(-1, 1, 2.0f, "x");
    // -7 is a preset no half returns. It survives without a client, whereas a client overwrites it
    // with 0.
    float param1 = -7.0f;
    float param2 = -7.0f;
    forwarding.GetMissionParams(param1, param2);
    float fraction = 0.0f;
    forwarding.AddPublicVariableEventHandler("v", "hint 1");
    forwarding.ResetLocalInput();
    return Answers{
        forwarding.GetClientState(),
        forwarding.GetLocalPlayerId(),
        forwarding.GetPlayerCursorComponent(5),
        forwarding.GetObjectOwner({5, 6}),
        forwarding.GetServerMaxPlayers(),
        forwarding.Request([&](ClientRequests& r) { return r.AskForForceUnarmed(&person_); }),
        forwarding.Send([](ClientSenders& s) { return s.RequestRespawn(); }),
        forwarding.SendLocalInput(1),
        forwarding.ServerCommand("#login secret") ? 1 : 0,
        forwarding.GetPlayerPersonId(5),
        forwarding.IsPlayerPlaying({5, 6}),
        forwarding.GetForceSameBuild(),
        forwarding.SendStatusChat(5, "text", "red"),
        forwarding.GetTransferProgress(fraction),
        list.size(),
        forwarding.GetServerVersion(),
        param1,
        &forwarding.GetPlayerInput(5),
        &forwarding.GetPlayerInput(kLocalPlayerId),
        forwarding.GetIdentities() != nullptr};
  };

  const Answers neither = ask(NetworkManagerForwarding(nullptr, nullptr, nullptr));
  EXPECT_EQ(neither.clientState, 0);
  EXPECT_EQ(neither.localPlayer, 0);
  EXPECT_EQ(neither.cursorComponent, -1);
  EXPECT_EQ(neither.owner, 0);
  EXPECT_EQ(neither.maxPlayers, 0);
  EXPECT_EQ(neither.request, -1);
  EXPECT_EQ(neither.send, -1);
  EXPECT_EQ(neither.input, -1);
  EXPECT_EQ(neither.command, 0);
  EXPECT_TRUE(neither.person.IsNull());
  // The one neutral answer here that is true: without a server a person counts as playing.
  EXPECT_TRUE(neither.playing);
  EXPECT_FALSE(neither.forceSameBuild);
  EXPECT_FALSE(neither.statusChat);
  EXPECT_FALSE(neither.transfer);
  EXPECT_EQ(neither.players, 0u);
  EXPECT_EQ(neither.version, "0.00.000000");
  EXPECT_EQ(neither.param1, -7.0f) << "the outputs stay as they were";
  EXPECT_EQ(neither.playerInput, &processInput);
  EXPECT_EQ(neither.localInput, &processInput);
  EXPECT_FALSE(neither.identities);
  // One line each from GetPlayerCursorComponent and GetPlayerPersonId; the other neutral answers
  // are silent.
  EXPECT_EQ(log_.Texts(vorn::test::Slot::ErrF).size(), 2u);  // the two server-only queries
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::ErrF, NetworkManagerForwarding::kServerOnly));
  EXPECT_EQ(server.states, 0);

  const Answers clientOnly = ask(NetworkManagerForwarding(client_.get(), nullptr, nullptr));
  EXPECT_EQ(clientOnly.clientState, client_state::kPlaying);
  EXPECT_EQ(clientOnly.localPlayer, 2);
  EXPECT_EQ(clientOnly.request, 0);
  EXPECT_GE(clientOnly.send, 0);
  EXPECT_EQ(clientOnly.input, -1) << "a client beside a server sends no input";
  EXPECT_EQ(clientOnly.command, 1);
  EXPECT_NE(client_->PublicVariables().HandlerOf("v"), nullptr);
  EXPECT_EQ(clientOnly.cursorComponent, -1);
  EXPECT_EQ(clientOnly.param1, 0.0f);
  EXPECT_FALSE(clientOnly.transfer) << "no MissionStats yet";
  // Player 5 without a server gets the client's own input, not the process-wide one.
  EXPECT_EQ(clientOnly.playerInput, &client_->Input().Local());
  EXPECT_EQ(clientOnly.localInput, &processInput);
  EXPECT_TRUE(clientOnly.identities);

  const Answers serverOnly = ask(NetworkManagerForwarding(nullptr, &server, nullptr));
  EXPECT_EQ(serverOnly.clientState, 0);
  EXPECT_EQ(serverOnly.request, -1);
  EXPECT_EQ(serverOnly.cursorComponent, 4);
  EXPECT_EQ(serverOnly.owner, 5);
  EXPECT_EQ(serverOnly.maxPlayers, 40);
  EXPECT_EQ(serverOnly.person, (NetworkId{5, 6}));
  EXPECT_FALSE(serverOnly.playing);
  EXPECT_TRUE(serverOnly.forceSameBuild);
  EXPECT_TRUE(serverOnly.statusChat);
  EXPECT_EQ(serverOnly.players, 1u);
  EXPECT_EQ(serverOnly.playerInput, &server.remoteInput);
  EXPECT_EQ(serverOnly.localInput, &processInput);
  // Each counter stands at 1 because this is the first round with a server. The round with both
  // halves adds another, so the checks belong before it.
  EXPECT_EQ(server.flagged, 1);
  EXPECT_EQ(server.positioned, 1);
  EXPECT_EQ(server.states, 1);

  const Answers both = ask(NetworkManagerForwarding(client_.get(), &server, nullptr));
  // With both halves the work is split: the client answers for its state and its requests, the
  // server for players and their input.
  EXPECT_EQ(both.clientState, client_state::kPlaying);
  EXPECT_EQ(both.request, 0);
  EXPECT_EQ(both.cursorComponent, 4);
  EXPECT_EQ(both.playerInput, &server.remoteInput);
  EXPECT_EQ(log_.Texts(vorn::test::Slot::ErrF).size(), 4u);  // only while no server
}

// The operations beyond the player queries: each is tried with neither
// half, with the client alone, with the server alone and with both; the
// answer is the neutral one unless the half it needs is there, and only
// that half is called. None of them reports the server-only line: they
// are no queries.
TEST_F(ClientRequestsTest, EveryForwardedOperationReachesItsHalfOrAnswersNeutrally) {
  client_->SetClientState(client_state::kPlaying);
  // Names the half a case depends on. kBoth needs the two together, kEither acts on whichever is
  // there.
  enum Half { kServer, kClient, kBoth, kEither };
  struct Case {
    const char* name;
    Half needs;
    // Every answer is turned into text so that numbers, flags and strings fit one table. Where
    // both columns are equal the answer proves nothing, and for the server's operations the check
    // rests on the recorded call.
    std::string neutral;
    std::string working;
    std::function<std::string(const NetworkManagerForwarding&)> call;
  };
  FixedIdObject dirty(NetworkId{2, 40});
  FixedIdObject local(NetworkId{});
  // std::to_string promotes small types to int: a bool prints as 0 or 1 and a uint8_t as its
  // number, not as a character.
  const auto text = [](auto value) { return std::to_string(value); };
  const std::vector<Case> cases = {
      {"SelectPlayer", kServer, "", "",
       [](const NetworkManagerForwarding& f) { f.SelectPlayer(5, {5, 6}); return ""; }},
      {"SendSelectPlayer", kServer, "-1", "15",
       [&](const NetworkManagerForwarding& f) { return text(f.SendSelectPlayer(5, &person_)); }},
      {"ServerStateText", kServer, "", "PLAYING",
       [](const NetworkManagerForwarding& f) { return f.ServerStateText(6); }},
      // The same change for callers that want no text.
      {"ServerStateText", kServer, "", "",
       [](const NetworkManagerForwarding& f) { f.SetServerState(6); return ""; }},
      {"SendObjectMessageNow", kServer, "", "",
       [&](const NetworkManagerForwarding& f) { f.SendObjectMessageNow(5, dirty); return ""; }},
      {"SendSpawnForPlayer", kServer, "-1", "12",
       [&](const NetworkManagerForwarding& f) { return text(f.SendSpawnForPlayer(5, "hint 1", {})); }},
      {"SendUseItem", kServer, "-1", "13",
       [&](const NetworkManagerForwarding& f) { return text(f.SendUseItem({2, 2}, {2, 1})); }},
      {"SendStartPreciseGetOutAction", kServer, "-1", "14",
       [&](const NetworkManagerForwarding& f) {
         return text(f.SendStartPreciseGetOutAction({2, 1}));
       }},
      {"UpdateObjectInfo", kServer, "", "",
       [](const NetworkManagerForwarding& f) { f.UpdateObjectInfo({2, 40}); return ""; }},
      {"OnPlayerConnecting", kServer, "", "",
       [](const NetworkManagerForwarding& f) { f.OnPlayerConnecting("hint 1", false); return ""; }},
      {"OnDisconnectFinished", kServer, "0", "1",
       [&](const NetworkManagerForwarding& f) { return text(f.OnDisconnectFinished({2, 1}, "7")); }},
      {"RequestCharacterLoad", kServer, "", "",
       [](const NetworkManagerForwarding& f) { f.RequestCharacterLoad("p", "7"); return ""; }},
      {"ReportPlayerToAntiCheat", kServer, "", "",
       [](const NetworkManagerForwarding& f) { f.ReportPlayerToAntiCheat(5); return ""; }},
      {"SetEstimatedTimeLeft", kServer, "", "",
       [](const NetworkManagerForwarding& f) { f.SetEstimatedTimeLeft(60000); return ""; }},
      {"SaveWorldDate", kServer, "", "2035/7/3/14/5",
       [](const NetworkManagerForwarding& f) {
         // Writes the date to memory and reads it back through the same serializer. With a server
         // the text returns unchanged; without one the expected result is an empty string.
         QOStrStream out;
         SerializeBinStream save(out);
         f.SaveWorldDate(save);
         QIStrStream in(out.GetData(), static_cast<int32_t>(out.Tell()));
         SerializeBinStream load(in);
         RString date;
         load.TransferString(date);
         // CStr() may be null for an empty RString, and building a std::string from a null pointer
         // is undefined, hence the test first.
         return std::string(date.CStr() ? date.CStr() : "");
       }},
      {"DestroyAllObjects", kEither, "", "",
       [](const NetworkManagerForwarding& f) { f.DestroyAllObjects(); return ""; }},
      {"AddToFrameList", kBoth, "", "",
       [](const NetworkManagerForwarding& f) { f.AddToFrameList({2, 40}); return ""; }},
      {"GetClientFlag", kClient, "0", "0",
       [&](const NetworkManagerForwarding& f) { return text(f.GetClientFlag()); }},
      {"GetIncomingFileSizes", kClient, "-1 -1", "0 0",
       [&](const NetworkManagerForwarding& f) {
         // Preset to -1 to separate untouched outputs, "-1 -1" without a client, from the "0 0" a
         // client with no transfer reports.
         int32_t received = -1;
         int32_t total = -1;
         f.GetIncomingFileSizes(received, total);
         return text(received) + " " + text(total);
       }},
      {"CreateObjectClass", kClient, "0", "1",
       [&](const NetworkManagerForwarding& f) {
         // The object gets its network id; it is dropped again before it
         // goes out of scope.
         FixedIdObject fresh;
         f.CreateObjectClass(&fresh);
         // A creator other than 0 is the sign that an id was assigned. Without a client the object
         // keeps its null id and the case yields "0".
         const bool identified = fresh.GetNetworkId().creator != 0;
         f.DeleteObject(fresh.GetNetworkId());
         return text(identified);
       }},
      {"SendObjectMessage", kClient, "-1", "-1",
       [&](const NetworkManagerForwarding& f) { return text(f.SendObjectMessage(local, 0, 1)); }},
      // The server's own client has a session that never connects: no
      // voice client and no login queue, whichever halves exist.
      {"GetLoginQueuePosition", kClient, "-1", "-1",
       [](const NetworkManagerForwarding& f) { return std::to_string(f.GetLoginQueuePosition()); }},
      {"ResetLoginQueuePosition", kClient, "0", "0",
       [&](const NetworkManagerForwarding& f) { return text(f.ResetLoginQueuePosition()); }},
      {"SendLoginQueueControl", kClient, "0", "0",
       [&](const NetworkManagerForwarding& f) { return text(f.SendLoginQueueControl(1)); }},
      {"GetPlayerVoiceState", kClient, "0 0 0", "0 0 0",
       [&](const NetworkManagerForwarding& f) {
         // Preset to true, the opposite of the expected result, so "0 0 0" proves that both flags
         // are written even when there is no client.
         bool speaking = true;
         bool second = true;
         const uint8_t channel = f.GetPlayerVoiceState(5, speaking, second);
         return text(channel) + " " + text(speaking) + " " + text(second);
       }},
      {"SendHackedData", kClient, "0", "1",
       [&](const NetworkManagerForwarding& f) { return text(f.SendHackedData("a.pbo") >= 0); }},
      {"SendMessageToServer", kClient, "-1", "0",
       [&](const NetworkManagerForwarding& f) {
         SuicideMessage suicide;
         return text(f.SendMessageToServer(suicide, network_send_flag::kGuaranteed));
       }},
      {"SendClientState", kClient, "0", "1",
       [&](const NetworkManagerForwarding& f) {
         // The report of a loaded game moves the client on; it is put back
         // for the cases after it.
         f.SendClientState();
         // Looks at the fixture's client, whichever halves the forwarding object has. Without a
         // client in it nothing moves, the state is still PLAYING and the case yields "0".
         const bool reported = client_->ClientState() == client_state::kGameLoaded;
         client_->SetClientState(client_state::kPlaying);
         return text(reported);
       }},
      {"SumTransportQueries", kServer, "0", "3",
       [&](const NetworkManagerForwarding& f) { return text(f.SumTransportQueries()); }},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool withClient : {false, true}) {
      for (const bool withServer : {false, true}) {
        SCOPED_TRACE(testing::Message() << "client " << withClient << " server " << withServer);
        // A fresh server for each combination, so that a call recorded in one can't satisfy the
        // check of the next.
        ForwardingServer server;
        const NetworkManagerForwarding forwarding(withClient ? client_.get() : nullptr,
                                                  withServer ? &server : nullptr, nullptr);
        // Works out whether the needed half is there; for kEither a single half is enough.
        const bool present = c.needs == kServer   ? withServer
                             : c.needs == kClient ? withClient
                             : c.needs == kBoth   ? withServer && withClient
                                                  : withServer || withClient;
        EXPECT_EQ(c.call(forwarding), present ? c.working : c.neutral);
        const bool serverCalled =
            std::find(server.calls.begin(), server.calls.end(), c.name) != server.calls.end();
        // The answer alone can't show that the right half was reached, so the server's record must
        // hold the name exactly when the case requires it. Client cases skip this check.
        if (c.needs == kServer || c.needs == kBoth) {
          EXPECT_EQ(serverCalled, present);
        } else if (c.needs == kEither) {
          EXPECT_EQ(serverCalled, withServer);
        }
      }
    }
  }
  EXPECT_FALSE(log_.Contains(vorn::test::Slot::ErrF, NetworkManagerForwarding::kServerOnly));
}

// The queries the tests above do not ask, each alone with the other half
// present and the one it needs missing: the neutral answer, and the
// server-only line exactly for the four player queries that report it.
TEST_F(ClientRequestsTest, EachQueryWithoutItsHalfAnswersNeutrallyAndReportsOnlyWhereItMust) {
  client_->SetClientState(client_state::kPlaying);
  ForwardingServer server;
  const NetworkManagerForwarding clientOnly(client_.get(), nullptr, nullptr);
  const NetworkManagerForwarding serverOnly(nullptr, &server, nullptr);
  // Prints an id as creator:number, so the null id reads "0:0".
  const auto id = [](const NetworkId& value) {
    return std::to_string(value.creator) + ":" + std::to_string(value.id);
  };
  const auto text = [](auto value) { return std::to_string(value); };
  struct Case {
    const char* name;
    bool needsServer;
    // Tells whether the missing server must be reported in the log. It holds for the four queries
    // about a player's position, person, cursor object and cursor component, and for no other row.
    bool reports;
    std::string neutral;
    std::function<std::string(const NetworkManagerForwarding&)> ask;
  };
  const std::vector<Case> cases = {
      {"GetPlayerPosition", true, true, "0 0 0",
       [&](const NetworkManagerForwarding& f) {
         // The double answers 1 2 3, so "0 0 0" can't come from it. The cast keeps the decimals
         // out of the text.
         const Vector3 at = f.GetPlayerPosition(5);
         return text(static_cast<int>(at.x)) + " " + text(static_cast<int>(at.y)) + " " +
                text(static_cast<int>(at.z));
       }},
      {"GetPlayerPersonId", true, true, "0:0",
       [&](const NetworkManagerForwarding& f) { return id(f.GetPlayerPersonId(5)); }},
      {"GetPlayerCursorObject", true, true, "0:0",
       [&](const NetworkManagerForwarding& f) { return id(f.GetPlayerCursorObject(5)); }},
      {"GetPlayerCursorComponent", true, true, "-1",
       [&](const NetworkManagerForwarding& f) { return text(f.GetPlayerCursorComponent(5)); }},
      {"FillPlayerList", true, false, "0",
       [&](const NetworkManagerForwarding& f) {
         std::vector<IServerPlayerQueries::PlayerEntry> list(3);
         f.FillPlayerList(list, true);
         return text(list.size());
       }},
      {"GetObjectOwner", true, false, "0",
       [&](const NetworkManagerForwarding& f) {
         return text(f.GetObjectOwner({5, 6}));
       }},
      {"GetServerMaxPlayers", true, false, "0",
       [&](const NetworkManagerForwarding& f) { return text(f.GetServerMaxPlayers()); }},
      {"GetForceSameBuild", true, false, "0",
       [&](const NetworkManagerForwarding& f) { return text(f.GetForceSameBuild()); }},
      {"IsPlayerPlaying", true, false, "1",
       [&](const NetworkManagerForwarding& f) {
         return text(f.IsPlayerPlaying({5, 6}));
       }},
      {"GetServerTime", false, false, "0",
       [&](const NetworkManagerForwarding& f) { return text(f.GetServerTime()); }},
      {"GetEstimatedEndServerTime", false, false, "0",
       [&](const NetworkManagerForwarding& f) { return text(f.GetEstimatedEndServerTime()); }},
      {"GetClientGameState", false, false, "0",
       [&](const NetworkManagerForwarding& f) { return text(f.GetClientGameState()); }},
      {"GetClientStatusFlag", false, false, "0",
       [&](const NetworkManagerForwarding& f) { return text(f.GetClientStatusFlag()); }},
      {"GetObject", false, false, "null",
       [&](const NetworkManagerForwarding& f) {
         return f.GetObject({2, 1}) == nullptr ? "null" : "object";
       }},
      {"FindIdentity", false, false, "null",
       [&](const NetworkManagerForwarding& f) {
         return f.FindIdentity(2) == nullptr ? "null" : "identity";
       }},
      {"FindIdentityByClientId", false, false, "null",
       [&](const NetworkManagerForwarding& f) {
         return f.FindIdentityByClientId(2) == nullptr ? "null" : "identity";
       }},
      {"GetMissionParamsArray", false, false, "0",
       [&](const NetworkManagerForwarding& f) { return text(f.GetMissionParamsArray().size()); }},
      {"IsServerCommandAvailable", false, false, "0",
       [&](const NetworkManagerForwarding& f) {
         return text(f.IsServerCommandAvailable("#login secret"));
       }},
      {"PublicVariableTo", false, false, "-1",
       [&](const NetworkManagerForwarding& f) { return text(f.PublicVariableTo("v", 5)); }},
      {"GetServerVersion", false, false, "0.00.000000",
       [&](const NetworkManagerForwarding& f) { return f.GetServerVersion(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = log_.Texts(vorn::test::Slot::ErrF).size();
    // Hands over the wrong half on purpose: a query that needs the server meets the client alone,
    // and the other way round.
    EXPECT_EQ(c.ask(c.needsServer ? clientOnly : serverOnly), c.neutral);
    const std::vector<std::string> lines = log_.Texts(vorn::test::Slot::ErrF);
    // Compares the growth of the log, since lines of earlier cases stay in it. The assertion also
    // guards the back() below, which needs at least one line.
    ASSERT_EQ(lines.size() - before, c.reports ? 1u : 0u);
    if (c.reports) {
      EXPECT_NE(lines.back().find(NetworkManagerForwarding::kServerOnly), std::string::npos);
    }
  }
  EXPECT_TRUE(server.calls.empty()) << "a client query never asks the server";
}

TEST_F(ClientRequestsTest, MarkingAnObjectDirtyQueuesItOnlyWithBothHalves) {
  client_->SetClientState(client_state::kPlaying);
  ForwardingServer server;
  FixedIdObject alone(NetworkId{2, 41});
  // The second argument is a bit number, not a mask: bit 1 sets 1 << 1 = 0x02, and bit 2 further
  // down sets 0x04. The client alone marks the object but does not queue it.
  NetworkManagerForwarding(client_.get(), nullptr, nullptr).MarkObjectDirty(alone, 1);
  EXPECT_EQ(alone.DirtyMask(), 0x02) << "the bit alone";
  EXPECT_EQ(client_->Objects().DirtyCount(), 0u);

  // A second, unmarked object, so that its mask shows nothing but the bit set here and the dirty
  // count can't stem from the first one.
  FixedIdObject shared(NetworkId{2, 42});
  NetworkManagerForwarding(client_.get(), &server, nullptr).MarkObjectDirty(shared, 2);
  EXPECT_EQ(shared.DirtyMask(), 0x04);
  EXPECT_EQ(client_->Objects().DirtyCount(), 1u) << "the client queues it for the update";
}

TEST_F(ClientRequestsTest, ASelectedPersonGoesToTheServerWithItsPosition) {
  ForwardingServer server;
  const NetworkManagerForwarding forwarding(nullptr, &server, nullptr);
  // Distinct coordinates with one negative show that the position is taken from the person and
  // that its axes are not swapped.
  person_.position = {10.0f, 2.0f, -30.0f};
  forwarding.SendSelectPlayer(7, &person_);
  EXPECT_EQ(server.selected.player, 7);
  EXPECT_EQ(server.selected.person, person_.id);
  EXPECT_EQ(server.selected.position, Vector3(10.0f, 2.0f, -30.0f));
  // No person at all: the player is told it has none.
  forwarding.SendSelectPlayer(7, nullptr);
  EXPECT_TRUE(server.selected.person.IsNull());
}

TEST_F(ClientRequestsTest, AWeatherStateIsAddressedToTheJoiningPlayer) {
  client_->SetClientState(client_state::kPlaying);
  WeatherInitMessage state;
  state.fog = 0.25f;
  // A deliberately wrong addressee: the message must arrive with player 7, the argument of
  // WeatherInit, while the fog value is carried over as it was set.
  state.player = 99;
  const size_t before = server_.delivered.size();
  ClientSenders senders(*client_);
  EXPECT_GE(senders.WeatherInit(7, state), 0);
  ASSERT_EQ(server_.delivered.size(), before + 1);
  const vorn::test::RecordingServerHalf::Delivery& sent = server_.delivered.back();
  EXPECT_EQ(sent.type, WeatherInitMessage::kType);
  WeatherInitMessage received;
  ASSERT_LT(ReceiveNetworkBody(*sent.message, nullptr, received), 2);
  EXPECT_EQ(received.player, 7);
  EXPECT_EQ(received.fog, 0.25f);
}

TEST_F(ClientRequestsTest, AStoredWorldDateReachesTheServerOnlyWhenThereIsOne) {
  QOStrStream out;
  SerializeBinStream save(out);
  RString date("2035/7/3/14/5");
  save.TransferString(date);
  for (const bool withServer : {false, true}) {
    ForwardingServer server;
    // Each pass reads the stored bytes through a new stream, because reading moves the position
    // and a shared stream would be at its end in the second pass.
    QIStrStream in(out.GetData(), static_cast<int32_t>(out.Tell()));
    SerializeBinStream load(in);
    NetworkManagerForwarding(nullptr, withServer ? &server : nullptr, nullptr).LoadWorldDate(load);
    // Without a server the date has nowhere to go, and the unused double keeps its empty text.
    EXPECT_EQ(server.loadedDate, withServer ? "2035/7/3/14/5" : "");
  }
}

TEST(ForwardingTransferProgressTest, TheShareDoneComesFromTheMissionStatsCounts) {
  // 5 of 10 in both pairs makes a half. The fallback of -1 turns an absent share into a failed
  // comparison.
  EXPECT_FLOAT_EQ(TransferProgress({10, 5, 10, 5}).value_or(-1.0f), 0.5f);
  // Nothing to transfer counts as finished, so no division by zero may happen here.
  EXPECT_FLOAT_EQ(TransferProgress({0, 0, 0, 0}).value_or(-1.0f), 1.0f);
  // A count of -1 means that there is no share yet, even though the other count is known. The
  // default value gives none either, so its counts are not zeros.
  EXPECT_FALSE(TransferProgress({-1, 0, 4, 0}).has_value());
  EXPECT_FALSE(TransferProgress({}).has_value());
}

}  // namespace

namespace {

// An entity's action goes to the server at once as the request naming it;
// another waits for the next input step.
TEST_F(ClientRequestsTest, AnEntitysActionIsAskedForAtOnceOthersWaitForTheStep) {
  client_->SetClientState(client_state::kPlaying);
  InputAction open;
  open.type = 59;
  open.target = NetworkId{2, 3};
  open.params = {1, 0, 0, 0};
  const size_t before = server_.delivered.size();
  EXPECT_GE(client_->Input().PerformAction(open, &person_), 0);
  ASSERT_EQ(server_.delivered.size(), before + 1);
  NetworkMessage& asked = *server_.delivered.back().message;
  EXPECT_EQ(server_.delivered.back().type, 205);
  // MessageItemField gives an untyped pointer; the cast to RString is valid because the lookup
  // asks for an item of type String.
  const auto* const text =
      static_cast<const RString*>(MessageItemField(asked, 205, "action", NetworkDataType::String));
  ASSERT_NE(text, nullptr);
  // The text joins the action's parts with colons: type 59, target creator 2, target number 3,
  // then the four parameters with two digits each, so {1, 0, 0, 0} becomes 01000000.
  EXPECT_EQ(std::string(text->CStr()), "@59:2:3:01000000");
  EXPECT_EQ(MessageRefItem(asked, 205, "person"), (NetworkId{2, 1}));

  InputAction objectAction = open;
  // Same target and parameters, so the type alone decides. 97 is accepted with 0, but the server's
  // record does not grow.
  objectAction.type = 97;
  EXPECT_EQ(client_->Input().PerformAction(objectAction, &person_), 0);
  EXPECT_EQ(server_.delivered.size(), before + 1);
}

}  // namespace
