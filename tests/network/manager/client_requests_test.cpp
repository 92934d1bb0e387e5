// The client's requests to the server and the manager's forwarding
// operations: what each sends in which client state, the move request's
// check of its target, the chat senders' cut, and the neutral answers
// without the half an operation needs.
#include "network/manager/client_requests.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/formats/network_message.h"
#include "network/manager/client_session.h"
#include "network/manager/format_registry.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "tests/network/manager/fixed_id_object.h"
#include "tests/network/manager/recording_server_half.h"
#include "tests/support/recording_frame_functions.h"

namespace {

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
    owner_.server = &server_;
    client_ = std::make_unique<NetworkClient>(owner_, MakeUnconnectedClientSession());
  }
  // The types that reached the server after `send`.
  std::vector<int32_t> Sent(const std::function<void(ClientRequests&)>& send) {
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
  std::unique_ptr<NetworkClient> client_;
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
    const std::vector<int32_t> expected =
        c.needsPlaying ? std::vector<int32_t>{} : std::vector<int32_t>{c.type};
    EXPECT_EQ(Sent(c.send), expected) << c.type;
  }
  client_->SetClientState(client_state::kPlaying);
  for (const Case& c : cases) EXPECT_EQ(Sent(c.send), std::vector<int32_t>{c.type}) << c.type;
}

TEST_F(ClientRequestsTest, AnIncompleteMoveTargetIsLoggedAndNotSent) {
  client_->SetClientState(client_state::kPlaying);
  InventoryLocation cargo;
  cargo.type = InventoryLocation::kCargo;
  cargo.parent = &box_;
  cargo.item = &item_;
  cargo.row = 1;
  EXPECT_TRUE(Sent([&](ClientRequests& r) { r.AskForMoveItemTo(cargo); }).empty());
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::LstF, "NC: AskForMoveTo invalid request ILT=3"));
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::LstF, "slot=-1 row=1 col=-1"));
  cargo.col = 2;
  EXPECT_EQ(Sent([&](ClientRequests& r) { r.AskForMoveItemTo(cargo); }), std::vector<int32_t>{169});
}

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
    InventoryLocation location;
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

TEST_F(ClientRequestsTest, ChatTextIsCutTo150Characters) {
  client_->SetClientState(client_state::kPlaying);
  ASSERT_EQ(Sent([&](ClientRequests& r) { r.ChatToChannel(0, std::string(200, 'x')); }),
            std::vector<int32_t>{15});
  ChatMessage chat;
  ASSERT_LT(ReceiveNetworkBody(*server_.delivered.back().message, nullptr, chat), 2);
  EXPECT_EQ(chat.text.GetLength(), 150u);
  EXPECT_EQ(std::string(chat.name.CStr()), client_->PlayerName());
}

TEST(CustomRadioChannelTest, ChannelsOutsideTheCustomRangeTakeTheNearestRecord) {
  EXPECT_EQ(CustomRadioChannelRecordIndex(3), 0);
  EXPECT_EQ(CustomRadioChannelRecordIndex(6), 0);
  EXPECT_EQ(CustomRadioChannelRecordIndex(15), 9);
  EXPECT_EQ(CustomRadioChannelRecordIndex(20), 9);
}

class ForwardingServer final : public IServerPlayerQueries {
 public:
  Vector3 PlayerPosition(int32_t) override { return {1, 2, 3}; }
  NetworkId PlayerPersonId(int32_t) override { return {5, 6}; }
  NetworkId PlayerCursorObject(int32_t) override { return {5, 7}; }
  int32_t PlayerCursorComponent(int32_t) override { return 4; }
  std::vector<PlayerEntry> PlayerList(bool) override { return {{5, "A", {5, 6}}}; }
  int32_t ObjectOwner(const NetworkId&) override { return 5; }
  int32_t MaxPlayers() override { return 40; }
  bool IsPlayerPlaying(const NetworkId&) override { return false; }
  void FlagPlayerForResend(int32_t) override { ++flagged; }
  void SetPlayerPosition(int32_t, const Vector3&) override { ++positioned; }
  int flagged = 0;
  int positioned = 0;
};

TEST_F(ClientRequestsTest, ForwardingAnswersNeutrallyWithoutTheHalfItNeeds) {
  client_->SetClientState(client_state::kPlaying);
  ForwardingServer server;
  struct Answers {
    int32_t clientState, localPlayer, cursorComponent, owner, maxPlayers, request;
    NetworkId person;
    bool playing;
    size_t players;
  };
  const auto ask = [&](const NetworkManagerForwarding& forwarding) {
    std::vector<IServerPlayerQueries::PlayerEntry> list(3);
    forwarding.FillPlayerList(list, false);
    forwarding.FlagPlayerForResend(5);
    forwarding.SetPlayerPosition(5, {});
    return Answers{
        forwarding.GetClientState(),
        forwarding.GetLocalPlayerId(),
        forwarding.GetPlayerCursorComponent(5),
        forwarding.GetObjectOwner({5, 6}),
        forwarding.GetServerMaxPlayers(),
        forwarding.Request([&](ClientRequests& r) { return r.AskForForceUnarmed(&person_); }),
        forwarding.GetPlayerPersonId(5),
        forwarding.IsPlayerPlaying({5, 6}),
        list.size()};
  };

  const Answers neither = ask(NetworkManagerForwarding(nullptr, nullptr));
  EXPECT_EQ(neither.clientState, 0);
  EXPECT_EQ(neither.localPlayer, 0);
  EXPECT_EQ(neither.cursorComponent, -1);
  EXPECT_EQ(neither.owner, 0);
  EXPECT_EQ(neither.maxPlayers, 0);
  EXPECT_EQ(neither.request, -1);
  EXPECT_TRUE(neither.person.IsNull());
  EXPECT_TRUE(neither.playing);
  EXPECT_EQ(neither.players, 0u);
  EXPECT_EQ(log_.Texts(vorn::test::Slot::ErrF).size(), 2u);  // the two server-only queries
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::ErrF, NetworkManagerForwarding::kServerOnly));

  const Answers clientOnly = ask(NetworkManagerForwarding(client_.get(), nullptr));
  EXPECT_EQ(clientOnly.clientState, client_state::kPlaying);
  EXPECT_EQ(clientOnly.localPlayer, 2);
  EXPECT_EQ(clientOnly.request, 0);
  EXPECT_EQ(clientOnly.cursorComponent, -1);

  const Answers serverOnly = ask(NetworkManagerForwarding(nullptr, &server));
  EXPECT_EQ(serverOnly.clientState, 0);
  EXPECT_EQ(serverOnly.request, -1);
  EXPECT_EQ(serverOnly.cursorComponent, 4);
  EXPECT_EQ(serverOnly.owner, 5);
  EXPECT_EQ(serverOnly.maxPlayers, 40);
  EXPECT_EQ(serverOnly.person, (NetworkId{5, 6}));
  EXPECT_FALSE(serverOnly.playing);
  EXPECT_EQ(serverOnly.players, 1u);
  EXPECT_EQ(server.flagged, 1);
  EXPECT_EQ(server.positioned, 1);

  const Answers both = ask(NetworkManagerForwarding(client_.get(), &server));
  EXPECT_EQ(both.clientState, client_state::kPlaying);
  EXPECT_EQ(both.request, 0);
  EXPECT_EQ(both.cursorComponent, 4);
  EXPECT_EQ(log_.Texts(vorn::test::Slot::ErrF).size(), 4u);  // only while no server
}

}  // namespace
