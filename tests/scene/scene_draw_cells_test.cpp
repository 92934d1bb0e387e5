// The draw list on a landscape: an object's entry found through its cell's
// runs, and the World's walk over the visible cells entering what it keeps
// into the active view's list, frame after frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/memory/scratch_stack.h"
#include "landscape/landscape.h"
#include "landscape/object_list.h"
#include "landscape/plain_static_object.h"
#include "models/level_choice_links.h"
#include "models/lod_shape.h"
#include "models/shape_ref.h"
#include "scene/draw_passes.h"
#include "scene/scene.h"
#include "scene/scene_model_views.h"
#include "scene/sort_object.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/fixed_answer_engine.h"
#include "tools/model_builder/model_builder.h"
#include "world/draw_cell_walk.h"
#include "world/game_globals.h"
#include "world/occluder_list.h"
#include "world/world_frame_globals.h"

namespace scene_draw_cells_test {

// Packs the index into the low bits, x from bit 23 and z from bit 43, with the top bit set, so the
// id is a negative number. An index must stay below 2^23 and x below 2^20, or they would run into
// the field above. The shifts are done unsigned because the top bit is the sign.
int64_t StaticId(int x, int z, int index) {
  return static_cast<int64_t>((uint64_t{1} << 63) | (static_cast<uint64_t>(z) << 43) |
                              (static_cast<uint64_t>(x) << 23) | static_cast<uint64_t>(index));
}

// The near level has two boxes of 12 triangles and the far one a single box, so a hut costs at
// most 24 faces.
Ref<LODShape> Hut() {
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [
        {"resolution": 1.0, "boxes": [{"min": [-2, 0, -2], "max": [2, 3, 2]}, {"min": [-1, 3, -1], "max": [1, 4, 1]}]},
        {"resolution": 2.0, "boxes": [{"min": [-2, 0, -2], "max": [2, 4, 2]}]}]})",
      "hut.p3d", error);
  EXPECT_TRUE(model) << error;
  return model;
}

// Place puts huts on a flat landscape and DrawFrame walks its cells for one frame, so the scene
// gets its entries through the walk instead of by direct calls.
class SceneDrawCellsTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    TheGameGlobals().visibility.currentViewDistance = 900.0f;
    TheGameGlobals().visibility.objectViewDistances = {600.0f, 600.0f, 600.0f, 600.0f};
    TheWorldFrameGlobals().frameCounter = 10;
    landscape_ = &NewLandscape();
    // 16 land cells of 50 m, flat at 0.
    ASSERT_TRUE(landscape_->SetDimensions(16, 16, 64, 64, 50.0f));
    landscape_->InitHeightRange(false);
    scene_ = std::make_unique<Scene>(&engine_, SceneSettingsFiles{});
    scene_->LoadCoreData(&engine_, landscape_, "", "");
    // At the island's west end, looking along +x.
    Matrix4 camera;
    camera.SetIdentity();
    camera.SetDirectionAndUpAt(Vector3{1, 0, 0}, Vector3{0, 1, 0});
    // The landscape is 16 x 50 = 800 m along a side, so z 400 is its middle and nearly all of it
    // lies ahead.
    camera.position = {20, 2, 400};
    scene_->SetCameraTransform(camera, Vector3{});
    scene_->SetCameraPerspective(CameraPerspective{0.1f, 900.0f, 1.0f, 0.75f, 0.0f});
    // These frames are drawn: levels wait for their buffers and textures.
    previousLinks_ = InstallLevelChoiceLinks(&DrawnFrameLevelChoice());
  }
  // The entries are cleared while the scene still stands, since an entry that goes clears its
  // object's link. The globals are put back before the base fixture ends.
  void TearDown() override {
    InstallLevelChoiceLinks(previousLinks_);
    scene_->ClearDrawObjects();
    scene_.reset();
    objects_.clear();
    TheGameGlobals().visibility = saved_;
    TheWorldFrameGlobals().frameCounter = savedFrame_;
    LandscapeFixture::TearDown();
  }

  // A static hut of the cell, filed by its id.
  Object& Place(const Vector3& position, int index) {
    // The id has to name the cell the position lies in: x 110 and z 410 in 50 m cells give cell 2,
    // 8.
    const int x = static_cast<int>(position.x / 50.0f);
    const int z = static_cast<int>(position.z / 50.0f);
    Ref<Object> object =
        new PlainStaticObject(hut_.Get(), CreationRecord{-1, StaticId(x, z, index)});
    Matrix4 placed;
    placed.SetIdentity();
    placed.position = position;
    object->SetTransform(placed);
    landscape_->AddObject(*object, nullptr, nullptr, false);
    // This reference keeps the object alive after a test takes it off the landscape, so the
    // returned reference stays usable.
    objects_.push_back(object);
    return *object;
  }
  // One drawn frame's walk and preparation.
  void DrawFrame() {
    // The counter moves before the walk so that entries of the previous frame count as old. The
    // walk then renews what is still visible, and the preparation at the end drops the rest.
    ++TheWorldFrameGlobals().frameCounter;
    GridRect rect;
    ASSERT_TRUE(scene_->VisibleGridRect(900.0f, rect));
    LandscapeDrawGrid grid(*landscape_);
    OccluderList occluders;
    DrawCellWalk walk(*scene_->CellDrawing(), grid, occluders);
    walk.Run(rect,
             DrawWalkLimits{
                 .visibleDistance = 900.0f, .shadowRange = 100.0f, .objectViewDistance = 600.0f},
             {});
    scene_->DrawPreparation(passes_, 0.05f, 0);
  }

  // Member initialisers run before SetUp, so this holds the settings from before the test changed
  // them.
  const VisibilitySettings saved_ = TheGameGlobals().visibility;
  const int64_t savedFrame_ = TheWorldFrameGlobals().frameCounter;
  vorn::test::FixedAnswerEngine engine_{1280, 960};
  Landscape* landscape_ = nullptr;
  std::unique_ptr<Scene> scene_;
  Ref<LODShape> hut_ = Hut();
  std::vector<Ref<Object>> objects_;
  DrawPasses passes_;
  const LevelChoiceLinks* previousLinks_ = nullptr;
};

TEST_F(SceneDrawCellsTest, AnObjectInARunStandsByTheEntryOfTheRunsFirstObject) {
  Object& first = Place({110, 0, 410}, 1);
  Object& middle = Place({115, 0, 415}, 2);
  Place({120, 0, 420}, 3);
  const auto [x, z] = landscape_->GetObjectCell(middle);
  // The lookup goes through the cell's model runs, which exist once the list is sorted and
  // grouped.
  landscape_->CellObjects(x, z).SortAndGroup();
  ASSERT_FALSE(landscape_->CellObjects(x, z).ModelRuns().empty());

  // The middle hut gets an entry of its own here, yet the lookup still answers null, because it
  // goes by the run's first object alone.
  scene_->AddObjectToDraw(middle, -1, 63, false);
  ASSERT_NE(middle.DrawEntry(0), nullptr);
  EXPECT_EQ(scene_->FindObjectDrawEntry(middle, 0), nullptr)
      << "the run's first object has no entry";
  scene_->AddObjectToDraw(first, -1, 63, false);
  first.DrawEntry(0)->levelA = 2;
  first.DrawEntry(0)->levelB = 1;
  EXPECT_EQ(scene_->FindObjectDrawEntry(middle, 0), first.DrawEntry(0));

  // This hut has no place on the landscape, so there is no run to search.
  const Ref<Object> outside = new PlainStaticObject(hut_.Get(), CreationRecord{-1, 0});
  EXPECT_EQ(scene_->FindObjectDrawEntry(*outside, 0), nullptr) << "in no cell's list";
}

TEST_F(SceneDrawCellsTest, TheWalkEntersTheVisibleObjectsAndTheirLevelsFitTheFaceBudget) {
  std::vector<Object*> ahead;
  // The huts stand 40 to 590 m ahead of the camera in three slightly different z positions, across
  // two rows of cells.
  for (int i = 0; i < 12; ++i)
    ahead.push_back(&Place({60.0f + 50.0f * i, 0, 395.0f + (i % 3) * 5.0f}, i + 1));
  Object& behind = Place({5, 0, 405}, 20);
  (void)behind;
  DrawFrame();
  const Scene::DrawEntryList& entries = scene_->DrawObjects();
  ASSERT_FALSE(entries.empty());
  int64_t faces = 0;
  for (const Ref<SortObject>& entry : entries) {
    EXPECT_TRUE(entry->IsLinkedFromObject());
    EXPECT_NE(entry->drawLevel, -1) << "every entry gets its bin's level";
    // 127 marks an entry that is not drawn and a negative value one without a level, and neither
    // can index the model's levels.
    if (entry->drawLevel >= 0 && entry->drawLevel < 127)
      faces += entry->shape->LevelRef(entry->drawLevel)->FaceCount();
  }
  EXPECT_LE(faces, 300000);
  size_t drawn = 0;
  for (int list = 1; list <= 2; ++list) drawn += passes_.List(list).size();
  EXPECT_GT(drawn, 0u);
  EXPECT_EQ(ScratchStack::Program().Top(), 0u);

  // An object that leaves the view is dropped at the next frame.
  Object& gone = *ahead.front();
  ASSERT_NE(gone.DrawEntry(0), nullptr);
  // Off the landscape, the hut is not met by the next walk. Its entry is not renewed, so the
  // preparation drops it and the link goes with it.
  landscape_->RemoveObject(gone);
  scene_->ClearPasses(passes_, true);
  DrawFrame();
  EXPECT_EQ(gone.DrawEntry(0), nullptr);

  const size_t count = scene_->DrawObjects().size();
  const int64_t live = SortObject::LiveCount();
  for (int frame = 0; frame < 1000; ++frame) {
    scene_->ClearPasses(passes_, true);
    DrawFrame();
  }
  EXPECT_EQ(scene_->DrawObjects().size(), count);
  EXPECT_EQ(SortObject::LiveCount(), live);
  // The pass lists hold references too, so they must be emptied first; otherwise entries would
  // outlive the draw list and the live count would not fall by the full count.
  scene_->ClearPasses(passes_, true);
  scene_->ClearDrawObjects();
  EXPECT_EQ(SortObject::LiveCount(), live - static_cast<int64_t>(count));
}

}  // namespace scene_draw_cells_test
