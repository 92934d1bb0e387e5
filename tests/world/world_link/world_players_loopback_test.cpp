// A real server on the loopback interface with a World: the camera object
// a playing client announces joins the World's list under the client's
// player id, follows the client's camera updates and leaves when the
// client goes; the person positions answer from the person linked to it;
// a person played by a connected player takes the player's identity.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "entities/entity.h"
#include "entities/network_person_players.h"
#include "entities/person.h"
#include "network/manager/client_camera_objects.h"
#include "network/manager/network_client.h"
#include "network/messages/client_camera_objects.h"
#include "network/server/network_server.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tools/headless_client/headless_client.h"
#include "world/camera_objects.h"
#include "world/world.h"
#include "world/world_players.h"

namespace world_players_loopback_test {

using vorn::test::LoopbackServer;
using vorn::test::LoopbackServerOptions;

class AcceptingScripts final : public IPlayerScripts {
 public:
  bool Run(std::string_view, const std::vector<PlayerScriptVariable>&) override { return true; }
};

class FixedCamera final : public ICameraSource {
 public:
  explicit FixedCamera(const Vector3& at) : position(at) {}
  bool CameraPosition(Vector3& out) const override {
    out = position;
    return true;
  }
  Vector3 position;
};

class WorldPlayersLoopbackTest : public ::testing::Test {
 protected:
  WorldPlayersLoopbackTest() {
    InstallWorldCameraObjects();
    storage_.nextCharacter = NetworkId{3, 101};
    storage_.countCharacters = true;
  }
  ~WorldPlayersLoopbackTest() override { InstallCameraObjectWorld(nullptr); }

  LoopbackServerOptions Options() {
    LoopbackServerOptions options = vorn::test::PersistentMissionOptions(storage_, &scripts_);
    options.adjust = [this, base = options.adjust](ServerEnvironment& environment) {
      base(environment);
      environment.playerServices.world = &players_;
      environment.game.personPositions = &positions_;
    };
    return options;
  }

  // A client in the game whose camera object reached the World.
  HeadlessClient* Play(const std::string& name, const std::string& uid) {
    HeadlessClient& client = loop_.Connect(name, uid);
    const int32_t player = LoopbackServer::Id(client);
    const bool joined = loop_.PumpUntil([&] {
      return client.Client()->ClientState() == client_state::kPlaying &&
             world_.CameraObjects().Find(player) != nullptr;
    });
    EXPECT_TRUE(joined) << name << " (player " << player << ") has no camera object in the World";
    return joined ? &client : nullptr;
  }

  World world_{nullptr, false};
  vorn::test::LoopbackStorage storage_;
  AcceptingScripts scripts_;
  WorldPlayers players_;
  WorldPersonPositions positions_;
  LoopbackServer loop_{Options()};
};

TEST_F(WorldPlayersLoopbackTest, APlayingClientsCameraObjectJoinsTheWorldUnderItsIdAndLeavesWithIt) {
  ASSERT_TRUE(loop_.Create());
  ASSERT_TRUE(loop_.PumpUntil(
      [&] { return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing); }));
  HeadlessClient* const client = Play("Watcher", "76561190000000001");
  ASSERT_NE(client, nullptr);
  const int32_t player = LoopbackServer::Id(*client);
  const ClientCameraPositionObject* const object = world_.CameraObjects().Find(player);
  EXPECT_EQ(object->dpnid, player);

  // No camera yet: the no-position marker is reported nowhere.
  Vector3 position;
  Vector3 velocity;
  EXPECT_FALSE(world_.CameraObjects().GetPlayerCameraPosition(position, velocity, player));
  EXPECT_EQ(positions_.PersonPosition(player), std::nullopt) << "no person yet";

  // The client's camera moves: its updates reach the World's copy, which
  // then answers the camera position, and again after a second move.
  const auto cameraReaches = [&](const Vector3& expected) {
    return loop_.PumpUntil([&] {
      Vector3 at;
      Vector3 speed;
      return world_.CameraObjects().GetPlayerCameraPosition(at, speed, player) && at == expected;
    });
  };
  FixedCamera camera(Vector3(120.0f, 8.0f, 340.0f));
  client->Client()->CameraObjects().SetCameraSource(&camera);
  EXPECT_TRUE(cameraReaches(camera.position)) << "the first camera update";
  camera.position = Vector3(900.0f, 12.0f, 75.0f);
  EXPECT_TRUE(cameraReaches(camera.position)) << "a later camera update";
  client->Client()->CameraObjects().SetCameraSource(nullptr);
  ASSERT_TRUE(world_.CameraObjects().GetPlayerCameraPosition(position, velocity, player));
  EXPECT_EQ(velocity, Vector3(0.0f, 0.0f, 0.0f));

  // A test person linked to the object answers the person's position.
  const Ref<Entity> person(new Entity(nullptr, nullptr, CreationRecord{}));
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(Vector3(40.0f, 3.0f, 60.0f));
  person->SetTransform(transform);
  world_.CameraObjects().SetPlayerCameraObject(player, person.Get());
  EXPECT_EQ(positions_.PersonPosition(player), std::optional(Vector3(40.0f, 3.0f, 60.0f)));

  loop_.Leave(*client);
  EXPECT_TRUE(loop_.PumpUntil([&] { return world_.CameraObjects().Find(player) == nullptr; }));
  EXPECT_EQ(positions_.PersonPosition(player), std::nullopt);
}

// The persons read the players' identities through the process's own
// client: a person played by a connected client takes its name, a person
// of a player who left keeps its own.
TEST_F(WorldPlayersLoopbackTest, APersonPlayedByAConnectedPlayerTakesThatPlayersName) {
  ASSERT_TRUE(loop_.Create());
  ASSERT_TRUE(loop_.PumpUntil(
      [&] { return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing); }));
  HeadlessClient* const client = Play("Wearer", "76561190000000002");
  ASSERT_NE(client, nullptr);
  const int32_t player = LoopbackServer::Id(*client);

  NetworkPersonPlayers players(loop_.Manager());
  struct Installed {
    explicit Installed(IPersonPlayers* installed) { SetPersonPlayers(installed); }
    ~Installed() { SetPersonPlayers(nullptr); }
  } installed(&players);
  PersonPlayerIdentity identity;
  ASSERT_TRUE(players.FindIdentity(player, identity));
  EXPECT_STREQ(identity.name.CStr(), "Wearer");
  EXPECT_FALSE(players.FindIdentity(player + 1000, identity));

  const Ref<Person> person(new Person(nullptr, nullptr, CreationRecord{}));
  person->SetRemotePlayer(player);
  EXPECT_EQ(person->GetPersonName(), "Wearer");

  loop_.Leave(*client);
  ASSERT_TRUE(loop_.PumpUntil([&] { return !players.FindIdentity(player, identity); }));
  EXPECT_EQ(person->GetPersonName(), "");
}

}  // namespace world_players_loopback_test
