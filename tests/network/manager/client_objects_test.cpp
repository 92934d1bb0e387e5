// The remote client's own objects and its steps around them: the
// information and camera objects it announces when it enters play, the
// camera's updates, the state of the world's entities once the game is
// loaded, the login queue's wait and the check of a departed player.
#include "network/manager/client_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/client_camera_objects.h"
#include "network/manager/client_queue_wait.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/world_entity_lists.h"
#include "network/messages/client_camera_objects.h"
#include "network/messages/network_bodies.h"
#include "tests/network/manager/scripted_server.h"
#include "tests/network/messages/message_item.h"
#include "tests/support/recording_frame_functions.h"

namespace client_objects_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::ScriptedServer;
using vorn::test::Slot;

// Runs a NetworkClient against a ScriptedServer and checks what the client sends, logs and
// registers. FromServer hands the client a message and lets OnSimulate handle it; OnSimulateDone
// follows before the tests read the frame's outgoing traffic from the server's record. LogIn gives
// the client its creator id, and EnterPlay goes on through the mission states to PLAYING, an order
// the camera's creation depends on. The owner, camera, world and queue game are plain doubles
// whose public fields a test changes between frames, while the client keeps pointers to them.
constexpr int32_t kClientId = 21;
// Differs from kClientId on purpose: the camera's message carries 21 in its "dpnid" item and 6 as
// the creator half of its network id, so a mix-up of the two shows.
constexpr int32_t kCreatorId = 6;
constexpr int32_t kPositionUpdateType = 46;  // UpdatePositionVehicle, class 2

class Owner final : public NetworkClientOwner {
 public:
  NetworkServerHalf* LocalServer() const override { return nullptr; }
  int32_t VoiceCodecQuality() const override { return 0; }
};

class MovableCamera final : public ICameraSource {
 public:
  // An empty position makes the answer false and leaves `out` untouched. The client then sends the
  // marker that IsNoCameraPosition recognises in place of a position.
  bool CameraPosition(Vector3& out) const override {
    if (!position) return false;
    out = *position;
    return true;
  }
  std::optional<Vector3> position;
};

// An entity whose only update is its position.
class Vehicle final : public NetworkObject {
 public:
  // Every class but NMCUpdatePosition yields -1, so a networked vehicle contributes one message of
  // type 46 when its state is sent.
  int32_t GetNMType(int32_t updateClass) const override {
    return updateClass == NMCUpdatePosition ? kPositionUpdateType : -1;
  }
  int32_t TransferMsg(NetworkMessageContext& context) override { return TransferBase(context); }
  void SetNetworkId(const NetworkId& newId) override { id = newId; }
  NetworkId GetNetworkId() const override { return id; }
  Vector3 GetNetworkPosition() const override { return {}; }
  bool IsLocal() const override { return true; }
  void SetLocal(bool) override {}
  void DestroyObject() override {}
  NetworkId id;
};

class World final : public IWorldEntityLists {
 public:
  void VisitEntities(const std::function<void(NetworkObject&)>& visit) override {
    for (const Ref<Vehicle>& entity : entities) visit(*entity);
  }
  // Turrets hang on the first entity, compared by address. front() needs a non-empty list, which
  // holds as long as the entity passed in came from VisitEntities.
  void VisitTurrets(NetworkObject& entity,
                    const std::function<void(NetworkObject&)>& visit) override {
    if (&entity != entities.front().Get()) return;
    for (const Ref<Vehicle>& turret : turrets) visit(*turret);
  }
  std::vector<Ref<Vehicle>> entities;
  std::vector<Ref<Vehicle>> turrets;
};

// Plays the game's side of the queue wait. Tests set the answers in the fields, while the effects
// the client triggers append a word each to `trail`, so one comparison checks both which effects
// ran and in what order.
class QueueGame final : public IQueueWaitGame {
 public:
  float ViewDistance() const override { return viewDistance; }
  // Records every call and returns what the test put in preloadDone; the client therefore sees a
  // preload that finishes exactly when the test says so. The last vector is not recorded.
  bool PreloadAround(const Vector3& position, float distance, const Vector3&) override {
    preloads.push_back({position, distance});
    return preloadDone;
  }
  float PreloadSeconds() const override { return preloadSeconds; }
  void ResetPreloadTimer() override { trail.push_back("reset timer"); }
  // An unset scriptRunning answers like a variable that does not exist, and the same nullopt goes
  // to any other name.
  std::optional<bool> BoolVariable(const char* name) const override {
    return std::string(name) == "player_queued_isrunning" ? scriptRunning : std::nullopt;
  }
  std::optional<double> NumberVariable(const char* name) const override {
    for (const auto& [variable, value] : numbers) {
      if (variable == name) return value;
    }
    return std::nullopt;
  }
  void BroadcastTileEffect() override { trail.push_back("tile effect"); }
  // The cast drops the decimals, so a volume of 5.0 is recorded as "volumes 5" and not as "volumes
  // 5.000000".
  void SetSoundVolumes(float volume) override {
    trail.push_back("volumes " + std::to_string(static_cast<int>(volume)));
  }
  void StampQueueEnd(uint64_t) override { trail.push_back("stamp"); }

  struct Preload {
    Vector3 position;
    float distance;
  };
  // Above the 900 limit, so that the limit shows in the result: 0.66 * 900 = 594, where the
  // unlimited distance would give 1056.
  float viewDistance = 1600.0f;
  bool preloadDone = false;
  float preloadSeconds = 0.0f;
  std::optional<bool> scriptRunning;
  std::vector<std::pair<std::string, double>> numbers;
  std::vector<Preload> preloads;
  std::vector<std::string> trail;
};

class ClientObjectsTest : public testing::Test {
 protected:
  ClientObjectsTest() {
    RegisterFormats();
    client_ = std::make_unique<NetworkClient>(owner_, server_.MakeSession(), 0, ClientClocks{});
    client_->QueueWait().SetGame(&queueGame_);
    client_->Objects().SetWorldEntities(&world_);
  }
  // A camera source may be a local of the test body, which is gone by the time this destructor
  // runs. The client still exists here, so its pointers are cleared before its own destruction
  // begins.
  ~ClientObjectsTest() override {
    client_->CameraObjects().SetCameraSource(nullptr);
    client_->Objects().SetWorldEntities(nullptr);
  }

  // ASSERT_EQ returns from this helper alone: after a failed send the test is marked as failed but
  // its body goes on.
  void FromServer(NetworkSimpleObject& body) {
    ASSERT_EQ(server_.Send(body), 0);
    client_->OnSimulate();
  }
  // Two messages make a login: the connected state, then an identity whose dpnid equals the
  // client's own id. From that identity the client takes its creator id 6, which is checked here
  // because the ids of all objects it announces later start with it.
  void LogIn() {
    ClientStateMessage connected;
    connected.clientState = client_state::kConnected;
    FromServer(connected);
    PlayerIdentity own;
    own.dpnid = kClientId;
    own.playerid = kCreatorId;
    own.name = "Survivor";
    ASSERT_EQ(server_.NetworkComponent::SendMsg(kClientId, &own, 1), 0);
    client_->OnSimulate();
    ASSERT_EQ(client_->CreatorId(), kCreatorId);
  }
  // The launcher's way into the game: the mission arrives, then PLAYING.
  void EnterPlay() {
    LogIn();
    client_->SetClientState(client_state::kPlayerAssigned);
    // This step must come before PLAYING. A client that goes to PLAYING straight from LOGGED IN
    // has its camera creation refused.
    client_->SetClientState(client_state::kMissionReceived);
    client_->SetClientState(client_state::kPlaying);
    client_->OnSimulateDone(0.0f);
  }
  // The types the client sent, without the state reports and the login's.
  std::vector<int32_t> ObjectTraffic() {
    std::vector<int32_t> types;
    for (const int32_t type : server_.Types()) {
      // The camera's creation is 137 and its update 138. Tests compare the whole filtered list, so
      // an extra, absent or misplaced message of the listed types fails them.
      if (type == 137 || type == 138 || type == 133 || type == ChatMessage::kType ||
          type == kPositionUpdateType || type == MissionStatsMessage::kType) {
        types.push_back(type);
      }
    }
    return types;
  }
  // The pointers do not own the messages; the server's record does. That record grows over the
  // whole test, so index 1 is the second message of the type since the start.
  std::vector<NetworkMessage*> Received(int32_t type) {
    std::vector<NetworkMessage*> found;
    for (ScriptedServer::Received& received : server_.AllReceived()) {
      if (received.type == type) found.push_back(received.message.Get());
    }
    return found;
  }
  // The cast to a reference throws std::bad_cast when the message is not one of a network object,
  // so a wrong type fails the test instead of giving a meaningless id.
  static NetworkId IdOf(NetworkMessage& message) {
    const auto& object = dynamic_cast<const NetworkMessageNetworkObject&>(message);
    return NetworkId(object.objectCreator, object.objectId);
  }
  void PreloadCam(Vector3 position) {
    LoginQueuePreloadCamMessage cam;
    cam.dpid = kClientId;
    cam.position = position;
    FromServer(cam);
  }

  RecordingFrameFunctions log_;
  ReportLinesWhileSilenced reportLines_;
  Owner owner_;
  ScriptedServer server_{kClientId};
  QueueGame queueGame_;
  World world_;
  // Declared last and thus destroyed first, while the owner, server, queue game and world it
  // points to still exist.
  std::unique_ptr<NetworkClient> client_;
};

// Takes the camera's id from the creation message and looks for it again in the update, among the
// local objects and in GetObject, so the announced and the registered object must be the same.
TEST_F(ClientObjectsTest, EnteringPlayAnnouncesTheCameraObjectUnderTheOwnCreatorId) {
  EnterPlay();
  // The information object's update never travels; the camera's creation
  // and its first update go out before the bank count.
  EXPECT_EQ(ObjectTraffic(), (std::vector<int32_t>{137, 138, ChatMessage::kType}));
  const std::vector<NetworkMessage*> creation = Received(137);
  ASSERT_EQ(creation.size(), 1u);
  const NetworkId camera = IdOf(*creation[0]);
  EXPECT_EQ(camera.creator, kCreatorId);
  EXPECT_EQ(MessageItem<int32_t>(*creation[0], "dpnid"), kClientId);
  EXPECT_EQ(IdOf(*Received(138)[0]), camera);
  // No camera source is set in this test, so the first update carries the marker.
  EXPECT_TRUE(IsNoCameraPosition(MessageItem<Vector3>(*Received(138)[0], "position")));

  // Both objects are the client's local objects, under different ids.
  const NetworkId info = client_->CameraObjects().Info().GetNetworkId();
  EXPECT_EQ(info.creator, kCreatorId);
  EXPECT_NE(info, camera);
  EXPECT_TRUE(client_->Objects().IsLocalObject(info));
  EXPECT_TRUE(client_->Objects().IsLocalObject(camera));
  EXPECT_EQ(client_->GetObject(camera), &client_->CameraObjects().Camera());
}

TEST_F(ClientObjectsTest, EnteringPlayBeforeTheMissionCreatesNoCamera) {
  LogIn();
  client_->SetClientState(client_state::kPlaying);  // straight from LOGGED IN
  client_->OnSimulateDone(0.0f);
  EXPECT_EQ(ObjectTraffic(), std::vector<int32_t>{ChatMessage::kType});
  // The log prints the client id in hexadecimal: 21 is 0x15.
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Creation of object ClientCameraPositionObject: dpnid = " +
                                            std::string("15 failed, state LOGGED IN")));
}

// No identity arrives here, so the states are right but the creator id is absent. Neither the
// camera nor the information object may then be registered, hence a local count of 0.
TEST_F(ClientObjectsTest, AClientWithoutCreatorIdAnnouncesNothing) {
  ClientStateMessage connected;
  connected.clientState = client_state::kConnected;
  FromServer(connected);
  client_->SetClientState(client_state::kMissionReceived);
  client_->SetClientState(client_state::kPlaying);
  client_->OnSimulateDone(0.0f);
  EXPECT_EQ(ObjectTraffic(), std::vector<int32_t>{ChatMessage::kType});
  EXPECT_EQ(client_->Objects().LocalCount(), 0u);
}

TEST_F(ClientObjectsTest, AMovedCameraSendsItsPositionAndAReturnToTheBodySendsTheMarker) {
  MovableCamera camera;
  camera.position = Vector3(100.0f, 5.0f, 200.0f);
  // Set before entering play, so the very first update already holds a position and not the
  // marker.
  client_->CameraObjects().SetCameraSource(&camera);
  EnterPlay();
  ASSERT_EQ(Received(138).size(), 1u);
  EXPECT_EQ(MessageItem<Vector3>(*Received(138)[0], "position"), Vector3(100.0f, 5.0f, 200.0f));

  camera.position = Vector3(130.0f, 5.0f, 200.0f);
  client_->OnSimulate();
  client_->OnSimulateDone(0.0f);
  ASSERT_EQ(Received(138).size(), 2u);
  EXPECT_EQ(MessageItem<Vector3>(*Received(138)[1], "position"), Vector3(130.0f, 5.0f, 200.0f));

  camera.position.reset();
  client_->OnSimulate();
  client_->OnSimulateDone(0.0f);
  ASSERT_EQ(Received(138).size(), 3u);
  EXPECT_TRUE(IsNoCameraPosition(MessageItem<Vector3>(*Received(138)[2], "position")));
}

TEST_F(ClientObjectsTest, ReenteringPlayAfterTheTablesWereEmptiedAnnouncesANewCamera) {
  EnterPlay();
  const NetworkId first = IdOf(*Received(137)[0]);
  client_->SetClientState(client_state::kGameFinished);
  // The login is not repeated after this. The second camera must still carry creator 6, yet under
  // a new number, since the first id was already announced to the server.
  client_->Objects().DestroyAllObjects();
  client_->SetClientState(client_state::kMissionReceived);
  client_->SetClientState(client_state::kPlaying);
  client_->OnSimulateDone(0.0f);
  ASSERT_EQ(Received(137).size(), 2u);
  const NetworkId second = IdOf(*Received(137)[1]);
  EXPECT_EQ(second.creator, kCreatorId);
  EXPECT_NE(second, first);
  EXPECT_TRUE(client_->Objects().IsLocalObject(second));
}

TEST_F(ClientObjectsTest, MissionStatsAnnounceTheNetworkedEntitiesWithTheirTurrets) {
  EnterPlay();
  // Marks where the server's record stands now; the slice behind it holds the traffic of
  // SendMissionStats without that of the login.
  const size_t before = server_.Types().size();
  for (int i = 0; i < 2; ++i) world_.entities.emplace_back(new Vehicle);
  world_.turrets.emplace_back(new Vehicle);
  // The first entity and its turret are networked; the second is not.
  client_->Objects().AssignNetworkId(*world_.entities[0], true);
  client_->Objects().AssignNetworkId(*world_.turrets[0], true);
  // The list becomes networked, no id, no id. The first entity stays in front, so the turret still
  // belongs to it, and two position updates are expected from three entities and one turret.
  world_.entities.emplace(world_.entities.begin() + 1, new Vehicle);  // no id: skipped

  client_->Objects().SendMissionStats();
  client_->OnSimulateDone(0.0f);
  const std::vector<int32_t> all = server_.Types();
  const std::vector<int32_t> sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  EXPECT_EQ(sent, (std::vector<int32_t>{MissionStatsMessage::kType, kPositionUpdateType,
                                        kPositionUpdateType, ClientStateMessage::kType}));
  const auto stats = server_.BodiesOf<MissionStatsMessage>();
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0]->toCreate, 0);
  // The information object, the camera, the entity and the turret.
  EXPECT_EQ(stats[0]->toUpdate, 4);
  const std::vector<NetworkMessage*> states = Received(kPositionUpdateType);
  EXPECT_EQ(IdOf(*states[0]), world_.entities[0]->id);
  EXPECT_EQ(IdOf(*states[1]), world_.turrets[0]->id);
  EXPECT_EQ(server_.BodiesOf<ClientStateMessage>().back()->clientState, client_state::kGameLoaded);
}

// The three persons are an unknown id, a registered object and an id with creator 0. The log is
// cleared on each turn, so the warning of the first case can't count for the next.
TEST_F(ClientObjectsTest, CleanupWarnsOnlyOfAnUnknownPerson) {
  EnterPlay();
  const NetworkId camera = client_->CameraObjects().Camera().GetNetworkId();
  struct Case {
    NetworkId person;
    bool warned;
  } cases[] = {{NetworkId(9, 77), true}, {camera, false}, {NetworkId(0, 77), false}};
  for (const Case& c : cases) {
    log_.Clear();
    client_->Objects().CleanupPlayer(9, c.person);
    EXPECT_EQ(log_.Contains(Slot::LstF, "Warning: Cleanup player - person " + c.person.ToString() +
                                            " not found"),
              c.warned)
        << c.person.ToString();
  }
}

// Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4. Values outside the int32_t range
// stop at its ends, so 1e12 becomes 2147483647, and a NaN reads as 0. The table leaves out
// "bottom_n", which must also read as 0.
TEST(QueuedCharacterChoices, RoundToTheNearestEvenAndReadMissingAsZero) {
  struct Case {
    double value;
    int32_t expected;
  } cases[] = {{2.5, 2},
               {3.5, 4},
               {-2.5, -2},
               {1.4, 1},
               {std::nan(""), 0},
               {1e12, std::numeric_limits<int32_t>::max()},
               {-1e12, std::numeric_limits<int32_t>::min()}};
  Owner owner;
  ScriptedServer server(kClientId);
  NetworkClient client(owner, server.MakeSession(), 0, ClientClocks{});
  for (const Case& c : cases) {
    QueueGame game;
    game.numbers = {{"top_n", c.value}, {"shoe_n", 7.0}};
    client.QueueWait().SetGame(&game);
    QueuedCharacterChoices choices;
    EXPECT_FALSE(client.QueueWait().ReadQueuedCharacterChoices(choices));
    EXPECT_EQ(choices.top, c.expected) << c.value;
    EXPECT_EQ(choices.bottom, 0);
    EXPECT_EQ(choices.shoe, 7);
  }
  // While the script runs the call returns true and leaves the choices alone: 42 stays although
  // "top_n" holds 3.
  QueueGame running;
  running.scriptRunning = true;
  running.numbers = {{"top_n", 3.0}};
  client.QueueWait().SetGame(&running);
  QueuedCharacterChoices untouched;
  untouched.top = 42;
  EXPECT_TRUE(client.QueueWait().ReadQueuedCharacterChoices(untouched));
  EXPECT_EQ(untouched.top, 42);
  // `running` is declared after `client` and so is destroyed before it; the pointer to it is
  // cleared first.
  client.QueueWait().SetGame(nullptr);
}

// Follows the wait through its phases: preloading until PreloadAround answers true, waiting until
// the script variable turns false, then idle with one answer sent. Each phase ends within an
// OnSimulate, so a test can stop between them. The 2.5 in "top_n" arrives as 2, which shows that
// the rounded choices go into the message.
TEST_F(ClientObjectsTest, TheQueueWaitPreloadsThenWaitsForTheScriptThenAnswers) {
  LogIn();
  queueGame_.scriptRunning = true;
  queueGame_.numbers = {{"top_n", 2.5}, {"bottom_n", 5.0}, {"shoe_n", 6.0}, {"char_type_n", 1.0}};
  PreloadCam(Vector3(1.0f, 2.0f, 3.0f));
  // 0.66 of the view distance, which the program limits to 900 m.
  ASSERT_EQ(queueGame_.preloads.size(), 1u);
  EXPECT_EQ(queueGame_.preloads[0].position, Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_FLOAT_EQ(queueGame_.preloads[0].distance, 0.66f * 900.0f);
  EXPECT_EQ(client_->QueueWaiting(), queue_wait::kPreloading);

  queueGame_.preloadDone = true;
  client_->OnSimulate();
  EXPECT_EQ(client_->QueueWaiting(), queue_wait::kWaitingForScript);
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Client preload and waiting finished"));

  client_->OnSimulate();  // the script still runs
  client_->OnSimulateDone(0.0f);
  EXPECT_TRUE(server_.BodiesOf<LoginQueuePreloadCamDoneMessage>().empty());

  queueGame_.scriptRunning = false;
  client_->OnSimulate();
  client_->OnSimulateDone(0.0f);
  EXPECT_EQ(client_->QueueWaiting(), queue_wait::kIdle);
  const auto done = server_.BodiesOf<LoginQueuePreloadCamDoneMessage>();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0]->dpid, kClientId);
  EXPECT_EQ(done[0]->topN, 2);
  EXPECT_EQ(done[0]->bottomN, 5);
  EXPECT_EQ(done[0]->shoeN, 6);
  EXPECT_EQ(done[0]->charTypeN, 1);
  // Only the timer reset belongs to the start of the preload; the other three follow once the
  // script has ended.
  EXPECT_EQ(queueGame_.trail,
            (std::vector<std::string>{"reset timer", "tile effect", "volumes 5", "stamp"}));
}

TEST_F(ClientObjectsTest, TheEndOfTheQueuedScriptIsReportedOnceByTheFrame) {
  LogIn();
  const auto frame = [this] {
    client_->OnSimulate();
    client_->OnSimulateDone(0.0f);
  };
  // No script was started by the server: nothing to report.
  frame();
  EXPECT_TRUE(server_.BodiesOf<LoginQueueWaitDoneMessage>().empty());

  queueGame_.scriptRunning = true;
  LoginQueueWaitMessage wait;
  FromServer(wait);
  frame();
  EXPECT_TRUE(server_.BodiesOf<LoginQueueWaitDoneMessage>().empty()) << "the script runs";
  EXPECT_TRUE(client_->QueuedScriptStarted());

  queueGame_.scriptRunning = false;
  // The second frame repeats the same conditions and must not add another report, because the
  // first one cleared the started mark.
  frame();
  frame();
  const auto done = server_.BodiesOf<LoginQueueWaitDoneMessage>();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0]->dpid, kClientId);
  EXPECT_FALSE(client_->QueuedScriptStarted());
  // The queue camera is a wait of its own: it reports the preload, not
  // the script's end a second time.
  PreloadCam(Vector3(0.0f, 0.0f, 0.0f));
  queueGame_.preloadDone = true;
  // Two frames are needed: the first ends the preload, the second finds the script stopped and
  // answers.
  frame();
  frame();
  EXPECT_EQ(server_.BodiesOf<LoginQueueWaitDoneMessage>().size(), 1u);
  EXPECT_EQ(server_.BodiesOf<LoginQueuePreloadCamDoneMessage>().size(), 1u);
}

TEST_F(ClientObjectsTest, APreloadThatNeverEndsTimesOutAfterFifteenSeconds) {
  LogIn();
  queueGame_.viewDistance = 100.0f;
  PreloadCam(Vector3(0.0f, 0.0f, 0.0f));
  // 0.66 * 100 gives 66, which is raised to the lower limit.
  EXPECT_FLOAT_EQ(queueGame_.preloads[0].distance, 200.0f);  // never below 200 m
  queueGame_.preloadSeconds = 14.9f;
  client_->OnSimulate();
  EXPECT_EQ(client_->QueueWaiting(), queue_wait::kPreloading);
  // The limit itself counts as timed out: 14.9 keeps preloading, exactly 15.0 ends it even though
  // preloadDone is still false.
  queueGame_.preloadSeconds = 15.0f;
  client_->OnSimulate();
  EXPECT_EQ(client_->QueueWaiting(), queue_wait::kWaitingForScript);
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Client preload timeout in 15.000000"));
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Client preload timeouted"));
  EXPECT_EQ(queueGame_.trail, std::vector<std::string>{"reset timer"});
}

}  // namespace client_objects_test
