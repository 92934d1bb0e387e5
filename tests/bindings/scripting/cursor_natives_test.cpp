// The cursor, screen and action-menu natives headless: the projection
// through a camera, the pointer's direction, the server's and a client's
// answers for a player's cursor, the action menu and the routing of
// performed actions.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "entities/person.h"
#include "bindings/scripting/cursor_natives.h"
#include "bindings/scripting/native_network.h"
#include "bindings/scripting/native_objects.h"
#include "models/lod_shape.h"
#include "objects/object_variants.h"
#include "src/script/containers/container_instances.h"
#include "src/script/vm/weak_ptr.h"
#include "tools/model_builder/model_builder.h"
#include "tests/bindings/scripting/counted_reference.h"

namespace game::cursor_natives_test {
namespace {

// Exercises the cursor natives with no world or renderer behind them. The fixture installs a fake
// network and a fake action manager for each test, so a test steers a native by setting the fakes'
// public fields and then looks at what the native wrote or whom it asked about. The projection and
// pointer tests skip the fakes and pass a camera of their own. Routing and component lookup are
// checked as plain functions, outside the fixture.
class FakeNetwork final : public NativeNetwork {
 public:
  NetworkRole Role() override { return role; }
  // Derived from the role, so the two answers cannot disagree. Without a network (kNone) this
  // still says server; code that must tell those two apart has to ask Role().
  bool IsServer() override { return role != NetworkRole::kClient; }
  // Notes the id before answering, so a test can check both that the network was consulted at all
  // and for which player. The same cursor comes back whatever the id.
  PlayerCursor PlayerCursorOf(int32_t player) override {
    asked.push_back(player);
    return cursor;
  }
  void SendAction(Object*, zrn::Instance*) override { ++sent; }
  NetworkRole role = NetworkRole::kServer;
  PlayerCursor cursor;
  std::vector<int32_t> asked;
  int sent = 0;
};

class FakeManager final : public ScriptActionManager {
 public:
  std::vector<MenuEntry> MenuEntries() override { return entries; }
  void PerformLocally(Object*, zrn::Instance*) override { ++performed; }
  ScriptCamera Camera() override { return camera; }
  std::array<float, 2> MouseCursor() override { return mouse; }
  // A fixed value unlike the network's cursor or zero, so a 7 in x proves that the answer came
  // from the manager.
  Vector3 CursorPosition() override { return {7, 8, 9}; }
  std::vector<MenuEntry> entries;
  ScriptCamera camera;
  std::array<float, 2> mouse{0, 0};
  int performed = 0;
};

using game::test::Counted;

// The fakes are members, so they are still alive while the destructor body takes them out of the
// global slots; they are destroyed only after that.
class CursorTest : public ::testing::Test {
 protected:
  CursorTest() {
    // Installing hands back whatever was there before; it is kept so that the destructor can
    // restore it for later tests.
    previousNetwork_ = InstallNativeNetwork(&network_);
    previousManager_ = InstallScriptActionManager(&manager_);
  }
  ~CursorTest() override {
    InstallNativeNetwork(previousNetwork_);
    InstallScriptActionManager(previousManager_);
  }
  FakeNetwork network_;
  FakeManager manager_;
  NativeNetwork* previousNetwork_ = nullptr;
  ScriptActionManager* previousManager_ = nullptr;
};

TEST_F(CursorTest, ScreenPositionsProjectThroughTheCamera) {
  ScriptCamera camera;
  camera.position = Vector3(10, 2, 10);
  camera.horizontalFactor = 2;
  camera.verticalFactor = 1.5f;
  struct Case {
    Vector3 point;
    Vector3 expected;
  };
  // Each expected x is 0.5 + dx * horizontalFactor / dz / 2, clamped to the screen, and z is the
  // depth in front of the camera. For y the sign turns round: 2 up at depth 10 gives 0.5 - 2 * 1.5
  // / 10 / 2 = 0.35. At depth 0 there is nothing to divide by, and zeros are expected.
  const Case cases[] = {
      {{10, 2, 10}, {0, 0, 0}},           // the camera itself
      {{10, 2, 20}, {0.5f, 0.5f, 10}},    // straight ahead
      {{12.5f, 2, 20}, {0.75f, 0.5f, 10}},  // right: 2.5 * 2 / 10
      {{10, 4, 20}, {0.5f, 0.35f, 10}},   // up: y counts down the screen
      {{100, 2, 11}, {1, 0.5f, 1}},       // clamped at the edge
      {{10, 2, 0}, {0.5f, 0.5f, -10}},    // behind: not rejected
  };
  for (const Case& c : cases) {
    const Vector3 found = ScreenPosRelative(camera, c.point);
    EXPECT_NEAR(found.x, c.expected.x, 1e-5f) << c.point.x << " " << c.point.y << " " << c.point.z;
    EXPECT_NEAR(found.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(found.z, c.expected.z, 1e-5f);
  }
}

TEST_F(CursorTest, ThePointerLooksThroughTheMouseCursor) {
  ScriptCamera camera;
  camera.screenWidth = 800;
  camera.screenHeight = 600;
  const Vector3 middle = PointerDirection(camera, 400, 300);
  EXPECT_NEAR(middle.z, 1, 1e-5f);
  // The right end of the top row. Pixel rows count downwards, so row 0 must give a positive y;
  // sideways, up and forward weigh the same here, hence 1/sqrt(3) for each.
  const Vector3 corner = PointerDirection(camera, 800, 0);
  const float root = 1.0f / std::sqrt(3.0f);
  EXPECT_NEAR(corner.x, root, 1e-4f);
  EXPECT_NEAR(corner.y, root, 1e-4f);
  camera.screenWidth = 0;
  camera.screenHeight = 0;
  EXPECT_NEAR(PointerDirection(camera, 5, 5).z, 1, 1e-5f) << "no screen: straight ahead";
}

TEST_F(CursorTest, APlayersCursorIsTheServersAndNoneForALocalPerson) {
  Ref<Person> local(new Person(nullptr, nullptr, CreationRecord{}));
  Counted cell(local.Get());
  void* arguments[] = {cell.Cell()};
  // Starts at -1 so that a zero written by the native can be told from an untouched array.
  float position[3] = {-1, -1, -1};
  zrn::Variable result;
  // The vector result goes through this pointer into the caller's three floats, not into the
  // variable itself.
  result.value.p = position;
  network_.cursor.position = Vector3(1, 2, 3);
  NativeGetPlayerCursorPos(nullptr, arguments, &result);
  EXPECT_EQ(position[0], 0) << "a person of player id 1 is no remote player";
  EXPECT_EQ(position[2], 0);
  EXPECT_TRUE(network_.asked.empty());

  local->SetRemotePlayer(5);
  NativeGetPlayerCursorPos(nullptr, arguments, &result);
  ASSERT_EQ(network_.asked, (std::vector<int32_t>{5}));
  EXPECT_EQ(position[1], 2) << "the server's stored position of the player";

  network_.role = NetworkRole::kClient;
  // Set back to -1 because the previous call left the server's position here; the 0 below must
  // come from this call.
  position[0] = -1;
  NativeGetPlayerCursorPos(nullptr, arguments, &result);
  EXPECT_EQ(position[0], 0) << "refused on a client";
  network_.role = NetworkRole::kNone;
  NativeGetPlayerCursorPos(nullptr, arguments, &result);
  EXPECT_EQ(position[0], 7) << "without network: the local cursor";
}

TEST_F(CursorTest, TheActionMenuListsTheShownActionsWithAReferenceEach) {
  zrn::ScriptArrayOfManaged actions(nullptr);
  Counted cell(&actions);
  void* arguments[] = {cell.Cell()};
  NativeGetActionMenuActions(nullptr, arguments, nullptr);
  EXPECT_EQ(actions.Count(), 0) << "an empty menu";

  ActionNative shown(nullptr);
  ActionNative hidden(nullptr);
  // The hidden entry comes first, so taking the first entry or copying the whole list would both
  // fail.
  manager_.entries = {{&hidden, false}, {&shown, true}};
  NativeGetActionMenuActions(nullptr, arguments, nullptr);
  ASSERT_EQ(actions.Count(), 1);
  EXPECT_EQ(shown.References(), 1);
  EXPECT_EQ(hidden.References(), 0);
  // Locals are destroyed in reverse order, so both actions die before the array. Clearing it now
  // gives the reference back while the action still exists.
  actions.Clear();
}

TEST(ActionRouting, TypesDecideWhereAnActionIsPerformed) {
  struct Case {
    int32_t type;
    bool client;
    bool send;
    bool local;
  };
  // In these rows a server performs every action itself and also sends 11 and 49. A client does
  // both for 12 and 45, only sends 5, 44 and 50, and only performs 69 and 109. Type 5 shows that
  // the role matters: sent from a client, performed on a server.
  const Case cases[] = {
      {11, false, true, true}, {12, true, true, true},   {45, true, true, true},  {49, false, true, true},
      {50, true, true, false}, {69, true, false, true},  {109, true, false, true}, {3, false, false, true},
      {44, true, true, false}, {109, false, false, true}, {5, true, true, false},   {5, false, false, true},
      {69, false, false, true},
  };
  for (const Case& c : cases) {
    const ActionRouting route = RouteAction(c.type, c.client);
    EXPECT_EQ(route.send, c.send) << c.type << " " << c.client;
    EXPECT_EQ(route.local, c.local) << c.type << " " << c.client;
  }
}


TEST(CursorComponents, TheQueryFindsTheComponentInTheNamedSelectionInAnyCase) {
  std::string error;
  // Component indices count the boxes of the geometry level, not of the visual one. Box 0 belongs
  // to two selections, so it is found under "door" while its name stays "component01".
  const Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [
        {"resolution": 1, "boxes": [{"min": [-1, 0, -1], "max": [1, 2, 1]}]},
        {"resolution": "geometry", "boxes": [
          {"min": [-1, 0, -1], "max": [0, 2, 1], "selection": ["component01", "door"]},
          {"min": [0, 0, -1], "max": [1, 2, 1], "selection": "component02"}]}
      ]})",
      "structures\\two_parts.p3d", error);
  ASSERT_TRUE(model) << error;
  Ref<Object> object(new ObjectPlain(model.Get(), {}));
  EXPECT_STREQ(ComponentName(*object, 0), "component01");
  EXPECT_STREQ(ComponentName(*object, 5), "");
  EXPECT_TRUE(ComponentInSelection(*object, 0, "DOOR"));
  EXPECT_FALSE(ComponentInSelection(*object, 1, "door"));
  EXPECT_FALSE(ComponentInSelection(*object, 0, "window"));
}

}  // namespace
}  // namespace game::cursor_natives_test
