// A player's face over the loopback interface: the face a headless
// client's login names is worn by the character the player plays, and
// every client's copy of that character holds the face texture in its
// general update; an unknown name keeps the default face with its line,
// and "custom" wears the picture the player uploaded to its own folder.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "entities/entity_messages.h"
#include "entities/entity_network_link.h"
#include "entities/network_person_players.h"
#include "game/characters/heads/custom_face_folder.h"
#include "game/characters/network/man_messages.h"
#include "network/manager/client_objects.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/server/custom_file_paths.h"
#include "network/server/network_server.h"
#include "network/server/server_objects.h"
#include "objects/manager_object_network.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tools/headless_client/headless_client.h"

namespace face_loopback_test {
namespace {

using man_test::TestMan;
using vorn::test::LoopbackServer;

// Runs a server and headless clients over the loopback interface and checks that the face named at
// login reaches the server's character and the clients' copies of it. The fixture registers
// message formats, sets up one man type, waits until the server is playing and then installs the
// entity network and the players on its manager. FaceOf drives a case: it connects a wearer and a
// watcher, makes the wearer's character on the server's own client, and pumps until both clients
// hold a general update. The tests compare the texture names in those updates with the entries of
// kFaces.
constexpr const char* kFaces = R"(
  class CfgFaces {
    class Man {
      class Default { head = "PlainHead"; material = ""; texture = "faces\plain"; };
      class Scarred { head = "ScarredHead"; material = ""; texture = "faces\scar"; };
      class Custom { head = "PlainHead"; material = ""; texture = "faces\plain"; };
    };
  };)";

// LoopOptions hands its address to the server's options, so the fixture declares it ahead of loop_
// and it outlives the server.
class AcceptingScripts final : public IPlayerScripts {
 public:
  bool Run(std::string_view, const std::vector<PlayerScriptVariable>&) override { return true; }
};

// The players' folders where the loopback server's upload puts them.
class LoopbackFaceFolders final : public CustomFaceFolders {
 public:
  // Registers this object by address until the destructor clears the registration, so one instance
  // may live at a time: the end of a second would unregister the first.
  explicit LoopbackFaceFolders(const LoopbackServer& loop) : loop_(loop) { InstallCustomFaceFolders(this); }
  ~LoopbackFaceFolders() override { InstallCustomFaceFolders(nullptr); }
  // The temporary folder is asked for at each call and not kept from construction, because
  // folders_ is built before the fixture's constructor runs loop_.Create().
  std::string PlayerFolder(std::string_view playerId) const override {
    return PlayerFaceFolderBelow(loop_.Server().TemporaryFolder(), playerId);
  }

 private:
  const LoopbackServer& loop_;
};

// Setup runs in the constructor, where gtest's ASSERT macros cannot be used. Its outcome is kept
// in created_ and type_ instead, and a test asserts created_ before it connects anyone.
class FaceLoopbackTest : public man_type_test::ManTypeTest {
 protected:
  FaceLoopbackTest() {
    // loop_ is already constructed here but not yet created, so the formats are registered before
    // any client can connect and exchange messages.
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterManMessageFormats();
    InstallObjectNetwork(&objects_);
    moveActionMaps = R"(class StandActions: NoActions { upDegree = 10; Default = "Stand"; };)";
    UseMen("class Plain: ManBase {};", kFaces, R"(class Stand: Default { Actions = "StandActions"; };)");
    type_ = static_cast<ManType*>(BoundType("Plain"));
    // Without the type stand_ stays -1, and MakePlayedMan, which dereferences type_, must not be
    // reached.
    if (type_ != nullptr) {
      type_->moveType = TheMovesTypeManBank().Get("TestMoves");
      stand_ = type_->moveType->GetMoveId("Stand");
    }
    storage_.nextCharacter = NetworkId{};
    // The short circuit keeps the pump off a server that was not created; created_ ends up true
    // only if the server reached Playing.
    created_ = loop_.Create() && loop_.PumpUntil([this] {
      return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
    });
    // Both objects are built on the loop's manager, so they wait for a running server. If it did
    // not start they stay null, and the destructor still works, since it only installs null.
    if (created_) {
      entityNetwork_ = std::make_unique<ManagerEntityNetwork>(loop_.Manager());
      InstallEntityNetwork(entityNetwork_.get());
      players_ = std::make_unique<NetworkPersonPlayers>(loop_.Manager());
      SetPersonPlayers(players_.get());
    }
  }
  // The men are released first, while the networks they may still reach are installed. The global
  // pointers are then cleared before the members behind them are destroyed, which happens after
  // this body.
  ~FaceLoopbackTest() override {
    men_.clear();
    SetPersonPlayers(nullptr);
    InstallEntityNetwork(nullptr);
    InstallObjectNetwork(nullptr);
  }

  // Called from loop_'s own initializer, so it may use only members declared before loop_, here
  // storage_ and scripts_.
  vorn::test::LoopbackServerOptions LoopOptions() {
    vorn::test::LoopbackServerOptions options = vorn::test::PersistentMissionOptions(storage_, &scripts_);
    options.computerName = "face-loopback";
    options.processManager = true;
    return options;
  }

  // Returns null unless both sides agree that the player is in: the server's record says inGame
  // and the client reports itself in game. The client belongs to the loop; callers do not delete
  // it.
  HeadlessClient* Play(const std::string& name, const std::string& uid, const std::string& face) {
    HeadlessClientOptions options;
    options.name = name;
    options.idText = uid;
    options.face = face;
    HeadlessClient& client = loop_.Connect(std::move(options));
    const int32_t id = LoopbackServer::Id(client);
    const bool playing = loop_.PumpUntil([&] {
      const NetworkPlayerInfo* record = loop_.Server().FindPlayerInfo(id);
      return record != nullptr && record->inGame && client.Client()->IsInGame();
    });
    if (!playing) return nullptr;
    // Looked up again after the pumping. The camera sits at kCentre, and MakePlayedMan puts the
    // character at an offset of (2, 0, 2), about 2.83 away from every player's camera.
    loop_.Server().FindPlayerInfo(id)->cameraPosition = kCentre;
    return &client;
  }
  // Steps the server's local client by one frame before each check, which the plain
  // loop_.PumpUntil in Play does not do. The characters made here live on that client, so waits
  // for their updates go through this method.
  bool PumpUntil(const std::function<bool()>& done) {
    return loop_.PumpUntil([&] {
      loop_.LocalClient().OnSimulateDone(loop_.Options().frameSeconds);
      return done();
    });
  }

  // The player's character, wearing the player's identity, made on the
  // server's own client beside the player's camera.
  TestMan* MakePlayedMan(int32_t player) {
    Ref<TestMan> man(new TestMan(*type_));
    Matrix4 transform = kIdentityMatrix4;
    transform.position = kCentre + Vector3(2.0f, 0.0f, 2.0f);
    man->SetTransform(transform);
    MoveState& moves = man->ManState().movesState;
    moves.primary.move = stand_;
    moves.secondary.move = stand_;
    moves.primaryFactor = 1.0f;
    // The player is set before CreateVehicle announces the character, so it already has its player
    // when the network first hears of it.
    man->SetRemotePlayer(player);
    if (!loop_.LocalClient().Objects().CreateVehicle(man.Get(), 0, "", -1)) return nullptr;
    // The list's reference keeps the character alive behind the raw pointer returned; it is valid
    // until the fixture's destructor empties men_.
    men_.push_back(man);
    return man.Get();
  }

  // The face texture of the client's copy of the character: its last
  // general update's, "?" before one arrived.
  static std::string HeldFace(HeadlessClient& client, const TestMan& man) {
    // An object the client does not know, one without a general update and a message of another
    // type all end in "?". An empty string therefore means something else: an update came and
    // named no texture.
    const RemoteObjects::Entry* const entry = client.RemoteObject(man.GetNetworkId());
    const auto* const held = dynamic_cast<const NetworkMessageUpdateMan*>(
        entry != nullptr ? RemoteObjects::LastMessage(*entry, NMCUpdateGeneric) : nullptr);
    return held != nullptr ? held->faceTexture.CStr() : "?";
  }

  // The face the player's character wears, as the player and another
  // client see it.
  struct Seen {
    // Read straight from the character, while the other two come out of the clients' received
    // messages. A run that failed leaves all three empty, so a comparison with a real texture name
    // fails.
    std::string server;
    std::string own;
    std::string other;
  };
  Seen FaceOf(const std::string& face, const std::string& name, const std::string& uid,
              const std::function<void(const std::string&)>& beforeJoin = {}) {
    // Runs before the wearer connects, so files it writes are in place by the login.
    if (beforeJoin) beforeJoin(name);
    HeadlessClient* const wearer = Play(name, uid, face);
    // Derives a second identity from the first: uid 76561190000000031 gives the name Watcher31 and
    // the id 765611900000000319. The uid needs at least two characters, or the substr start wraps
    // round and throws.
    HeadlessClient* const watcher = Play("Watcher" + uid.substr(uid.size() - 2), uid + "9", "");
    if (wearer == nullptr || watcher == nullptr) return {};
    TestMan* const man = MakePlayedMan(LoopbackServer::Id(*wearer));
    if (man == nullptr) return {};
    const bool seen = PumpUntil([&] { return HeldFace(*wearer, *man) != "?" && HeldFace(*watcher, *man) != "?"; });
    if (!seen) return {};
    return {man->FaceTextureName().CStr(), HeldFace(*wearer, *man), HeldFace(*watcher, *man)};
  }

  static constexpr Vector3 kCentre{1000.0f, 10.0f, 1000.0f};
  const ReportLinesWhileSilenced reported_;
  ManagerObjectNetwork objects_;
  ManType* type_ = nullptr;
  int32_t stand_ = -1;
  vorn::test::LoopbackStorage storage_;
  AcceptingScripts scripts_;
  // Members are destroyed in reverse, so the loop goes after the men, players, entity network and
  // folders that use it, and before the storage and scripts it was given.
  LoopbackServer loop_{LoopOptions()};
  LoopbackFaceFolders folders_{loop_};
  std::unique_ptr<ManagerEntityNetwork> entityNetwork_;
  std::unique_ptr<NetworkPersonPlayers> players_;
  std::vector<Ref<TestMan>> men_;
  bool created_ = false;
};

// The configuration names faces\scar without an extension; the character and the clients hold it
// with .paa added.
TEST_F(FaceLoopbackTest, TheFaceALoginNamesIsWornAndSeenByEveryClient) {
  ASSERT_TRUE(created_);
  ASSERT_NE(type_, nullptr);
  const Seen seen = FaceOf("Scarred", "Alice", "76561190000000031");
  EXPECT_EQ(seen.server, "faces\\scar.paa");
  EXPECT_EQ(seen.own, "faces\\scar.paa");
  EXPECT_EQ(seen.other, "faces\\scar.paa");
  EXPECT_STREQ(men_.back()->headTypeName.CStr(), "ScarredHead");
}

TEST_F(FaceLoopbackTest, AFaceTheConfigurationLacksKeepsTheDefaultAndSaysSo) {
  ASSERT_TRUE(created_);
  // The server's loop has its own report funnel; the test listens last.
  const vorn::test::RecordingFrameFunctions report;
  const Seen seen = FaceOf("Nobody", "Bob", "76561190000000032");
  EXPECT_EQ(seen.own, "faces\\plain.paa");
  EXPECT_EQ(seen.other, "faces\\plain.paa");
  EXPECT_TRUE(report.Contains(vorn::test::Slot::LstF, "Error: Error during SetFace - class CfgFaces.Man.Nobody not found"));
}

// Custom has the same texture as Default in kFaces, so a client that missed the uploaded picture
// would show faces\plain.paa and not this path. The file holds just the three letters jpg: the
// test is about the name, not the image.
TEST_F(FaceLoopbackTest, ACustomFaceIsThePictureInThePlayersOwnFolder) {
  ASSERT_TRUE(created_);
  std::string folder;
  const Seen seen = FaceOf("custom", "Carol", "76561190000000033", [&](const std::string& name) {
    folder = PlayerFolderOnDisk(loop_.Server().TemporaryFolder(), name);
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the client logs in.
    std::ofstream(folder + "face.jpg", std::ios::binary) << "jpg";
  });
  std::string expected = folder + "face.jpg";
  // The texture name arrives in lower case, so the expected path is lowered too. The cast to
  // unsigned char matters because tolower is undefined for negative values other than EOF.
  for (char& c : expected) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(seen.own, expected);
  EXPECT_EQ(seen.other, expected);
}

}  // namespace
}  // namespace face_loopback_test
