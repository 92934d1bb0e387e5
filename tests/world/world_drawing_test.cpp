// The drawing entry points of a process that draws: the order of a drawn
// frame, the draw lists' preparation, the interface and the camera the
// camera entity's inside is drawn with.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_flags.h"
#include "app/difficulty.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "models/lod_shape.h"
#include "objects/object_variants.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "tests/world/world_on_landscape.h"
#include "tests/world/camera_view_fixture.h"
#include "world/camera_effect.h"
#include "world/draw_cell_walk.h"
#include "world/frame_camera.h"
#include "world/world.h"
#include "world/world_brains.h"

namespace vorn::test {
namespace {

using T = WorldCameraType;

// Makes the process one that draws for as long as the object lives, also when a failed assertion
// leaves the test early. The destructor stores false instead of an earlier value, so these objects
// must not be nested, and a copy would end the mode too soon.
class ViewerProcess {
 public:
  ViewerProcess() { ViewerModeFlag.store(true); }
  ~ViewerProcess() { ViewerModeFlag.store(false); }
  ViewerProcess(const ViewerProcess&) = delete;
  ViewerProcess& operator=(const ViewerProcess&) = delete;
};

// An AI entity that records what it is asked to draw and to sound.
class DrawnAI final : public EntityAI {
 public:
  // The log is the one the seams write to, so the entity's calls and the scene's stand in one
  // sequence and their order can be compared.
  DrawnAI(EntityAIType* type, WorldLog& log) : EntityAI(nullptr, type, CreationRecord{}), log_(log) {}
  void DrawCameraOverlay() override { log_.push_back("CameraOverlay"); }
  void DrawViewOverlay() override { log_.push_back("ViewOverlay"); }
  void DrawHUD() override { log_.push_back("HUD"); }
  bool HasChatDisplayOpen() const override { return chatOpen; }
  // Records whether the entity was told that it is the camera's own; the size of the list gives
  // the number of calls.
  void Sound(bool cameraEntity, float) override { sounds.push_back(cameraEntity); }
  bool ForcesGunnerView(const Entity*, int32_t type) const override { return type == 2 && forcesFromOutside; }
  bool HasInternalView(const ObjectVisualState&, const Entity*) const override { return true; }

  bool chatOpen = false;
  bool forcesFromOutside = false;
  std::vector<bool> sounds;

 private:
  WorldLog& log_;
};

class WorldDrawingTest : public ::testing::Test {
 protected:
  WorldDrawingTest() { world_.SetMode(World::kModeNetware); }
  void SetUp() override { DifficultySettings::SetHooks(nullptr, &OutsideViewAllowed); }
  // Members are destroyed in reverse order, so the entities go before the World. The camera lets
  // go of them here, while they still exist.
  void TearDown() override {
    DifficultySettings::SetHooks(nullptr, nullptr);
    world_.SwitchCameraTo(nullptr, T::kInternal, false);
  }
  // The index of the first matching entry, or the log's size when there is none. Below the size
  // thus means present, and equal to it means absent.
  static size_t At(const WorldLog& log, const char* entry) {
    return static_cast<size_t>(std::find(log.begin(), log.end(), std::string(entry)) - log.begin());
  }
  static Matrix4 StandingAt(const Vector3& position, float heading) {
    Matrix4 transform;
    transform.SetRotationY(heading);
    transform.position = position;
    return transform;
  }

  WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  WorldOnLandscape landscape_{world_};
  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
  Ref<DrawnAI> tank_{new DrawnAI(type_.Get(), seams_.log)};
  Ref<DrawnAI> driver_{new DrawnAI(type_.Get(), seams_.log)};
};

TEST_F(WorldDrawingTest, ADrawnFrameSetsTheCameraPreparesTheListsAroundItAndThenDraws) {
  const ViewerProcess viewer;
  seams_.scene.visibleRect = GridRect{1, 1, 3, 3};
  world_.SwitchCameraTo(tank_.Get(), T::kInternal, false);  // the camera entity alone is enough to draw
  // Drops what the switch itself logged, so just the frame's own entries are searched.
  seams_.log.clear();
  world_.RenderAll(true, true, 0.1f, true);
  const WorldLog& log = seams_.log;
  // Other entries may stand between these; the first occurrence of each must come after that of
  // the one before.
  const std::vector<const char*> order = {"PrepareSceneFrame",     "RecalculateLighting", "PrepareSceneLights",
                                          "SynchronizeTreeWind",   "WalkCells",           "PrepareLandscapeFrame",
                                          "DrawSceneObjects(inside)", "DrawChatList"};
  for (size_t index = 0; index < order.size(); ++index) {
    // Presence is asserted first, because a missing entry has the log's size as its index and
    // would pass as coming last.
    ASSERT_LT(At(log, order[index]), log.size()) << order[index];
    if (index > 0) {
      EXPECT_LT(At(log, order[index - 1]), At(log, order[index])) << order[index];
    }
  }
  EXPECT_EQ(seams_.scene.drawnCells, (GridRect{1, 1, 3, 3}));
  EXPECT_EQ(seams_.scene.drawnInside, tank_.Get()) << "the inside view's object is drawn with the cells";
  EXPECT_EQ(seams_.scene.preparedInside, tank_.Get());
  EXPECT_EQ(seams_.scene.insideCameraType, static_cast<int32_t>(world_.GetCamTypeInternalFirst()));
  EXPECT_EQ(seams_.scene.insideCameraType, static_cast<int32_t>(T::kInternal));
  // Checked before the comparison below, which two null pointers would pass as well.
  EXPECT_NE(seams_.scene.preparedPasses, nullptr);
  EXPECT_EQ(seams_.scene.drawnPasses, seams_.scene.preparedPasses) << "the pass's lists go from preparing to drawing";
  EXPECT_EQ(seams_.scene.drawnPassItems, 1u);

  // The server's frame reaches none of it.
  seams_.log.clear();
  // Turns drawing off while the viewer object is still in scope; its destructor later stores the
  // same value again.
  ViewerModeFlag.store(false);
  world_.RenderAll(false, false, 0.1f, true);
  for (const char* step : {"PrepareSceneFrame", "SynchronizeTreeWind", "DrawSceneObjects(inside)", "DrawChatList"})
    EXPECT_EQ(At(seams_.log, step), seams_.log.size()) << step;
}

TEST_F(WorldDrawingTest, TheWalkDrawsTheLandscapesObjectsThatItsTerrainDoesNotHide) {
  // A 40 m ridge along z = 50 m, ahead of a camera 2 m above the ground
  // looking north.
  Scenery& scenery = landscape_.Get().GetScenery();
  // Raises grid row 1 over the whole range of x used, so no gap lets the camera see past the
  // ridge.
  for (int x = 0; x < 32; ++x) scenery.SetHeight(x, 1, 40.0f);
  seams_.scene.camera = Matrix4{kIdentityMatrix3, {75.0f, 2.0f, 10.0f}};
  seams_.scene.visibleRect = GridRect{0, 0, 4, 8};
  const Ref<LODShape> crate = new LODShape;
  crate->minMax[0] = {-1.0f, 0.0f, -1.0f};
  crate->minMax[1] = {1.0f, 2.0f, 1.0f};
  crate->boundingSphere = 1.5f;
  // Files the object under the 50 m cell of its position, so x = 75, z = 175 goes to cell (1, 3).
  // The caller keeps the returned Ref, whose pointer is later the key to the level chosen.
  const auto place = [&](const Vector3& at) {
    Ref<Object> object = new ObjectPlain(crate.Get(), CreationRecord{});
    object->SetFramePosition(at);
    landscape_.Get().AddObjectToCell(*object, static_cast<int>(at.x / 50.0f), static_cast<int>(at.z / 50.0f), false);
    return object;
  };
  // Just behind the ridge, where the horizon is not yet read, and three
  // rows on, where it hides the crate (drawn for its shadow only).
  const Ref<Object> near = place({75.0f, 0.0f, 75.0f});
  // The sight line climbs from 2 m at z = 10 to 40 m at z = 50, a slope of 0.95. At z = 175 it is
  // about 159 m up, far above a crate 2 m high.
  const Ref<Object> far = place({75.0f, 0.0f, 175.0f});
  world_.PrepareDraw(nullptr, false, FLT_MAX);
  EXPECT_EQ(seams_.scene.cellLevels[near.Get()], 0);
  EXPECT_EQ(seams_.scene.cellLevels[far.Get()], kShadowOnlyLevel);
}

TEST(DrawVisibleDistance, TheShadowRangeWidensTheViewOnlyAtFullDetail) {
  struct Case {
    float farDistance, objectView, detail, shadow, expected;
  };
  // The view is the nearer of the far distance and the object view. At full detail it is widened
  // to the shadows' reach if that is farther. The rows fit a reach that is the greater of twice
  // the shadow range and the range plus 100: 500 for 250, and 150 for 50.
  const Case cases[] = {
      {1250.0f, 600.0f, 1.0f, 250.0f, 600.0f},  // shadows reach 500
      {400.0f, 600.0f, 1.0f, 250.0f, 500.0f},   // the far distance is nearer than the shadows
      {400.0f, 600.0f, 0.5f, 250.0f, 400.0f},   // no shadows below full detail
      {400.0f, 600.0f, 1.0f, 50.0f, 400.0f},    // 50 + 100
      {200.0f, 100.0f, 1.0f, 50.0f, 150.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(DrawVisibleDistance(c.farDistance, c.objectView, c.detail, c.shadow), c.expected)
        << c.farDistance << " " << c.objectView << " " << c.detail << " " << c.shadow;
  }
}

TEST_F(WorldDrawingTest, TheVisibleCellsAreClampedToTheGridAndKeptInUse) {
  seams_.scene.visibleRect = GridRect{-3, -2, 2, 1000};
  world_.PrepareDraw(nullptr, false, FLT_MAX);
  // The rectangle holds its two lower bounds and then its two upper ones. -3 and -2 rise to 0, 2
  // stays, and 1000 falls to the size of the grid.
  const int size = landscape_.Get().GetScenery()._landRange;
  EXPECT_EQ(seams_.scene.drawnCells, (GridRect{0, 0, 2, size}));
  EXPECT_EQ(seams_.scene.drawnInside, nullptr);
  EXPECT_TRUE(world_.IsAreaReady(0, 1, 0, 3, true)) << "the window took the visible cells";

  seams_.scene.visibleRect.reset();  // nothing visible: nothing asked of the cells
  // Emptied by hand, so the rectangle of the first pass cannot be mistaken for an answer of the
  // second.
  seams_.scene.drawnCells = GridRect{};
  world_.PrepareDraw(nullptr, false, FLT_MAX);
  EXPECT_EQ(seams_.scene.drawnCells, GridRect{});
}

TEST_F(WorldDrawingTest, OnlyTheCamerasCellWidenedByTheRangeWhenAsked) {
  // Must leave no trace in the results: with the second argument true, the cells come from the
  // camera's position and the range.
  seams_.scene.visibleRect = GridRect{2, 2, 5, 5};
  const int size = landscape_.Get().GetScenery()._landRange;
  struct Case {
    float range;
    GridRect cells;
  };
  // The stand-in scene sees from the origin.
  const Case cases[] = {{0.0f, {0, 0, 1, 1}}, {FLT_MAX, {0, 0, size, size}}, {NAN, {0, 0, 1, 1}}};
  for (const Case& c : cases) {
    // The largest float must end at the grid's edge, and a range that is not a number must act
    // like 0. Neither can be converted to an integer as it stands, since C++ leaves that
    // undefined, so the range has to be bounded first.
    world_.PrepareDraw(nullptr, true, c.range);
    EXPECT_EQ(seams_.scene.drawnCells, c.cells) << c.range;
  }
}

TEST_F(WorldDrawingTest, CloudletsBeyondTheMaximumAreTrimmedTheOldestFadedAndAllAdded) {
  world_.GetCloudletLimits() = CloudletLimits{.maximum = 10, .fadeCount = 8};
  // These Refs keep the trimmed cloudlets alive, so their addresses stay distinct and can be
  // compared afterwards.
  std::vector<Ref<TestEntity>> made;
  // 111 is the first count more than 100 past the maximum of 10. Trimming then goes all the way
  // down to 10, which removes made[0] to made[100].
  for (int index = 0; index < 111; ++index) {
    made.emplace_back(new TestEntity());
    world_.AddCloudlet(*made.back());
  }
  world_.PrepareDraw(nullptr, false, FLT_MAX);
  ASSERT_EQ(world_.Cloudlets().size(), 10u);
  EXPECT_EQ(world_.Cloudlets().front().Get(), made[101].Get()) << "the oldest went";
  EXPECT_EQ(seams_.scene.cloudletsAdded, 10);
  // Ten remain and the newest 8 are left unfaded, so the 2 oldest fade.
  ASSERT_EQ(seams_.scene.fades.size(), 2u);
  EXPECT_EQ(seams_.scene.fades[0].first, made[101].Get());
  // For the oldest this is 0.5 - 0.5 * 2 / 10 / 8 = 0.4875.
  EXPECT_FLOAT_EQ(seams_.scene.fades[0].second, 0.5f - 0.5f * 2.0f / 10.0f / 8.0f);

  seams_.scene.fades.clear();
  for (int index = 0; index < 100; ++index) {  // 110: not more than 100 past the maximum
    made.emplace_back(new TestEntity());
    world_.AddCloudlet(*made.back());
  }
  // The 10 kept and the 100 added make exactly 110, which is still allowed, so nothing is removed.
  world_.PrepareDraw(nullptr, false, FLT_MAX);
  EXPECT_EQ(world_.Cloudlets().size(), 110u);
}

TEST_F(WorldDrawingTest, TheCloudletStepTrimsTooWhereNoSceneIsPrepared) {
  world_.GetCloudletLimits() = CloudletLimits{.maximum = 10, .fadeCount = 8};
  std::vector<Ref<TestEntity>> made;
  for (int index = 0; index < 111; ++index) {
    made.emplace_back(new TestEntity());
    world_.AddCloudlet(*made.back());
  }
  // The limits and the result match those of preparing a drawing, so the list stays bounded in a
  // process that just simulates.
  world_.SimulateCloudlets(0.1f);
  ASSERT_EQ(world_.Cloudlets().size(), 10u);
  EXPECT_EQ(world_.Cloudlets().front().Get(), made[101].Get()) << "the oldest went";
  EXPECT_EQ(seams_.scene.fades.size(), 2u);
}

TEST_F(WorldDrawingTest, ACutDarkensTheScreenToBlackAtItsMiddle) {
  const ViewerProcess viewer;
  // Makes the driver the person of the tank, for whom the tank is then asked whether it forces its
  // optics.
  const OneBrain brain(tank_.Get(), driver_.Get());
  tank_->forcesFromOutside = true;
  world_.SwitchCameraTo(tank_.Get(), T::kExternal, false);
  world_.SelectCameraType(0.0f);  // the cut into the optics begins
  world_.SelectCameraType(1.0f / 6.0f);  // a quarter of it at 1.5 a second
  world_.DrawScene(true, true, 0.0f, false);
  ASSERT_EQ(seams_.scene.covers.size(), 1u);
  // The top byte is the opacity and the rest is black. Opacity climbs from 0 to full over the
  // first half of the cut, so a quarter of the way in it is half, 0x80.
  EXPECT_EQ(seams_.scene.covers[0], 0x80000000u) << "half opaque";
  world_.SelectCameraType(1.0f / 6.0f);
  world_.DrawScene(true, true, 0.0f, false);
  EXPECT_EQ(seams_.scene.covers.back(), 0xff000000u) << "opaque at the middle";
  // Four more steps of a quarter carry the cut from its middle past its end, and the drawing after
  // them adds no cover.
  for (int frame = 0; frame < 4; ++frame) world_.SelectCameraType(1.0f / 6.0f);
  world_.DrawScene(true, true, 0.0f, false);
  EXPECT_EQ(seams_.scene.covers.size(), 2u) << "nothing covered once the cut is done";
}

TEST_F(WorldDrawingTest, TheInterfaceDrawsTheCameraEntitysOverlaysOrOnlyTheModal) {
  const OneBrain brain(tank_.Get(), driver_.Get());
  seams_.scene.inGameUI = true;
  world_.SwitchCameraTo(tank_.Get(), T::kInternal, false);
  seams_.log.clear();
  world_.DrawUI(true, true);
  // The whole log is compared, so an additional call or a changed order fails too. Lighting is
  // recalculated before the entity's overlays and once more before the in-game interface.
  const WorldLog expected = {"RecalculateLighting", "CameraOverlay", "ViewOverlay", "HUD", "RecalculateLighting",
                             "InGameUI:0",          "DrawChatList"};
  EXPECT_EQ(seams_.log, expected);

  // The flag is set on the driver and not on the tank under the camera: it is the person's open
  // chat that keeps the chat list from being drawn a second time.
  driver_->chatOpen = true;
  world_.SwitchCameraTo(tank_.Get(), T::kExternal, false);
  seams_.log.clear();
  world_.DrawUI(false, true);
  const WorldLog outside = {"RecalculateLighting", "HUD", "RecalculateLighting", "InGameUI:2"};
  EXPECT_EQ(seams_.log, outside) << "no inside overlay, no person overlay, the person's chat is open";

  // The World takes ownership of the modal. While it is there, neither the entity nor the scene is
  // asked to draw, so the log stays empty until the null below removes it.
  world_.SetModal(std::make_unique<WorldModal>());
  seams_.log.clear();
  world_.DrawUI(true, true);
  EXPECT_TRUE(seams_.log.empty());
  world_.SetModal(nullptr);
}

TEST_F(WorldDrawingTest, TheCameraEntityHearsItselfAsTheCamera) {
  const Ref<DrawnAI> other(new DrawnAI(type_.Get(), seams_.log));
  // Both are registered as vehicles, so the sound pass reaches each of them. The single entry in
  // each list also shows that the camera entity is not sounded twice.
  world_.AddVehicle(*tank_);
  world_.AddVehicle(*other);
  world_.SwitchCameraTo(tank_.Get(), T::kInternal, false);
  world_.PerformSound(0.1f);
  EXPECT_EQ(tank_->sounds, std::vector<bool>{true});
  EXPECT_EQ(other->sounds, std::vector<bool>{false});
}

TEST_F(WorldDrawingTest, TheInsideIsDrawnRelativeToTheCameraEvenWhenTheCameraIsRaised) {
  // Heading 0.6 rad, 100 m out, and then 5 m under the ground.
  for (const float height : {3.0f, -5.0f}) {
    tank_->Move(StandingAt({100.0f, height, 50.0f}, 0.6f));
    tank_->CurrentState().SetSpeed({1.0f, 0.0f, 2.0f});
    world_.SwitchCameraTo(tank_.Get(), T::kInternal, false);
    world_.SetSceneCamera(0.1f, -1.0f);
    const Matrix4& camera = seams_.scene.camera;
    // The camera's transform times the relative one must give the entity's own transform. At
    // height -5 the camera is lifted off its entity, so the relative transform has to be taken
    // from the lifted camera, or the inside would be drawn too high.
    const Matrix4 back = camera * world_.CameraRelativeTransform();
    const Matrix4 expected = tank_->GetVisualState().Transform();
    EXPECT_NEAR((back.position - expected.position).Size(), 0.0f, 1e-3f) << height;
    // The dot product of two unit directions is 1 when they point the same way.
    EXPECT_NEAR(back.orientation.Direction().Dot(expected.orientation.Direction()), 1.0f, 1e-5f) << height;
    EXPECT_EQ(seams_.scene.cameraVelocity, (Vector3{1.0f, 0.0f, 2.0f})) << "the camera moves with its entity";
  }
  // Reads the camera left by the loop's last pass, the one with the entity 5 m below the ground.
  EXPECT_GE(seams_.scene.camera.position.y, 0.1f - 1e-4f) << "kept above the ground";
}

}  // namespace
}  // namespace vorn::test
