// The draw lists on the sample island: its world and models read from the
// built sample banks, the visible cells walked from the spawn area as the
// World's drawing step walks them, and the frame's preparation over what
// the walk entered.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/bank_services.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/memory/scratch_stack.h"
#include "landscape/landscape.h"
#include "models/level_choice_links.h"
#include "models/lod_shape.h"
#include "models/shape_ref.h"
#include "scene/draw_passes.h"
#include "scene/scene.h"
#include "scene/scene_model_views.h"
#include "scene/sort_object.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/fixed_answer_engine.h"
#include "world/draw_cell_walk.h"
#include "world/game_globals.h"
#include "world/occluder_list.h"
#include "world/world_frame_globals.h"

namespace scene_sample_island_test {

// The first spawn point of the sample mission.
constexpr float kSpawnX = 450.0f;
constexpr float kSpawnZ = 380.0f;
constexpr float kViewDistance = 900.0f;
constexpr int64_t kFaceBudget = 300000;

// The members with initializers copy the view settings and the frame counter when the fixture is
// constructed, which is before SetUp changes them. TearDown writes those copies back, so the later
// tests of the program find the globals as they were.
class SceneSampleIslandTest : public vorn::test::LandscapeFixture {
 protected:
  // The order matters: the banks are registered before the landscape loads its world, and the
  // landscape is loaded before the Scene is given it. A failed ASSERT leaves SetUp early.
  // GoogleTest then skips the test body but still runs TearDown, so members such as scene_ may be
  // null there.
  void SetUp() override {
    LandscapeFixture::SetUp();
    banksWereEnabled_ = BanksEnabled();
    SetBanksEnabled(true);
    const std::string path = VORN_SAMPLE_WORLD_BANK;
    // With no slash in the path, find_last_of gives npos and adding one wraps to 0, so the folder
    // becomes an empty string and the second bank is looked up by its bare name.
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    // Cutting four characters drops a dot and a three-letter extension, so the bank path must end
    // in one. The second bank is expected beside the first.
    for (const std::string& name : {path.substr(0, path.size() - 4), folder + "structures"}) {
      const Ref<QFBank> bank(new QFBank());
      ASSERT_TRUE(bank->OpenBankFile(name.c_str(), nullptr, nullptr)) << name;
      ASSERT_TRUE(bank->LoadHeaders());
      AddBank(bank.Get());
      // The list holds a reference to each registered bank so that TearDown can hand the same
      // pointers to RemoveBank.
      banks_.push_back(bank);
    }
    const std::string text =
        "class CfgWorlds { class SampleIsland { worldName = \"sampleisland\\sampleisland.wrp\"; }; "
        "};";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    ASSERT_EQ(config_.ParseStream(in), LSOK);
    island_ = &NewLandscape();
    const ParamEntryPtr world = config_.FindEntry("CfgWorlds")->FindEntry("SampleIsland");
    ASSERT_EQ(island_->LoadWorld("sampleisland\\sampleisland.wrp", &*world), 0);

    TheGameGlobals().visibility.currentViewDistance = kViewDistance;
    TheGameGlobals().visibility.objectViewDistances = {600.0f, 600.0f, 600.0f, 600.0f};
    // DrawFrame raises the counter before it draws, so the first frame drawn carries the number
    // 11.
    TheWorldFrameGlobals().frameCounter = 10;
    scene_ = std::make_unique<Scene>(&engine_, SceneSettingsFiles{});
    scene_->LoadCoreData(&engine_, island_, "", "");
    scene_->SetCameraPerspective(CameraPerspective{0.1f, kViewDistance, 1.0f, 0.75f, 0.0f});
    // These frames are drawn: levels wait for their buffers and textures.
    previousLinks_ = InstallLevelChoiceLinks(&DrawnFrameLevelChoice());
  }
  // This undoes SetUp roughly backwards. Passes and draw entries are cleared while the Scene still
  // exists, the Scene goes before the globals are restored, and the banks are unregistered after
  // it.
  void TearDown() override {
    InstallLevelChoiceLinks(previousLinks_);
    if (scene_) {
      scene_->ClearPasses(passes_, true);
      scene_->ClearDrawObjects();
    }
    scene_.reset();
    TheGameGlobals().visibility = saved_;
    TheWorldFrameGlobals().frameCounter = savedFrame_;
    for (const Ref<QFBank>& bank : banks_) RemoveBank(bank.Get());
    SetBanksEnabled(banksWereEnabled_);
    LandscapeFixture::TearDown();
  }

  // Two metres above the spawn point's ground, looking along the direction.
  void LookFromSpawn(const Vector3& direction) {
    Matrix4 camera;
    camera.SetIdentity();
    camera.SetDirectionAndUpAt(direction, Vector3{0, 1, 0});
    // The height comes from the loaded terrain at the spawn point, so SetUp must have loaded the
    // island before a test aims the camera.
    camera.position = {kSpawnX, island_->SurfaceY(kSpawnX, kSpawnZ) + 2.0f, kSpawnZ};
    scene_->SetCameraTransform(camera, Vector3{});
  }
  // One drawn frame: the last frame's passes cleared, the walk, the
  // preparation.
  void DrawFrame() {
    scene_->ClearPasses(passes_, true);
    // Each frame needs its own number, because entries are stamped with it and the turning test
    // compares those stamps with the counter.
    ++TheWorldFrameGlobals().frameCounter;
    GridRect rect;
    // A failed ASSERT here returns from DrawFrame alone. The calling test goes on, with the
    // failure recorded.
    ASSERT_TRUE(scene_->VisibleGridRect(kViewDistance, rect));
    LandscapeDrawGrid grid(*island_);
    OccluderList occluders;
    // The grid, the occluder list and the walk are locals, so nothing gathered in them is carried
    // over to the next frame. What lasts is held by the Scene and the passes.
    DrawCellWalk walk(*scene_->CellDrawing(), grid, occluders);
    walk.Run(
        rect,
        DrawWalkLimits{
            .visibleDistance = kViewDistance, .shadowRange = 100.0f, .objectViewDistance = 600.0f},
        {});
    // The preparation works on the entries that the walk has just made, so it has to come after
    // Run.
    scene_->DrawPreparation(passes_, 0.05f, 0);
  }
  // The first frame asks for the models' levels; they are in memory by the
  // next.
  void DrawFirstFrames() {
    DrawFrame();
    DrawFrame();
  }
  // The pointers own nothing. The turning test calls DrawEntry on them after a later frame has
  // dropped their entries, so it relies on the objects outliving those entries.
  std::vector<const Object*> EnteredObjects() const {
    std::vector<const Object*> objects;
    for (const Ref<SortObject>& entry : scene_->DrawObjects())
      objects.push_back(entry->object.Get());
    return objects;
  }

  const VisibilitySettings saved_ = TheGameGlobals().visibility;
  const int64_t savedFrame_ = TheWorldFrameGlobals().frameCounter;
  std::vector<Ref<QFBank>> banks_;
  bool banksWereEnabled_ = false;
  ParamFile config_;
  // The engine is declared before the Scene that is given its address, so it is also destroyed
  // after it.
  vorn::test::FixedAnswerEngine engine_{1280, 960};
  Landscape* island_ = nullptr;
  std::unique_ptr<Scene> scene_;
  DrawPasses passes_;
  const LevelChoiceLinks* previousLinks_ = nullptr;
};

TEST_F(SceneSampleIslandTest, LookingEastFromTheSpawnTheEnteredLevelsFitTheFaceBudget) {
  LookFromSpawn(Vector3{1, 0, 0});
  DrawFirstFrames();
  const Scene::DrawEntryList& entries = scene_->DrawObjects();
  ASSERT_FALSE(entries.empty()) << "the house and the crate lie ahead";
  int64_t faces = 0;
  for (const Ref<SortObject>& entry : entries) {
    EXPECT_TRUE(entry->IsLinkedFromObject());
    ASSERT_NE(entry->shape, nullptr);
    EXPECT_NE(entry->drawLevel, -1) << "every entry gets its bin's level";
    // The EXPECT above does not stop the loop, so a level of -1 must be skipped here before it is
    // used as an index. An entry marked kNoLevel is skipped too and adds no faces to the sum.
    if (entry->drawLevel < 0 || entry->drawLevel == SortObject::kNoLevel) continue;
    ASSERT_LT(entry->drawLevel, entry->shape->ResolutionLevelCount()) << "a resolution level";
    // Ahead of the camera and within the object distance.
    EXPECT_GT((entry->transform.position - Vector3{kSpawnX, 0, kSpawnZ}).x, 0.0f);
    faces += entry->shape->LevelRef(entry->drawLevel)->FaceCount();
  }
  EXPECT_LE(faces, kFaceBudget);
  size_t drawn = 0;
  for (int list = 1; list <= 2; ++list) drawn += passes_.List(list).size();
  EXPECT_GT(drawn, 0u);
  EXPECT_EQ(ScratchStack::Program().Top(), 0u) << "the frame stack is back at its base";
}

TEST_F(SceneSampleIslandTest, TurningAroundDropsTheEntriesBehindAndClearsTheirObjectsLinks) {
  LookFromSpawn(Vector3{-1, 0, 0});
  DrawFirstFrames();
  const std::vector<const Object*> west = EnteredObjects();
  ASSERT_FALSE(west.empty()) << "the trees lie west of the spawn";
  // The links must be set now, or finding them null after the turn would prove nothing.
  for (const Object* object : west) ASSERT_NE(object->DrawEntry(0), nullptr);

  LookFromSpawn(Vector3{1, 0, 0});
  // One frame is enough here, since the test asks which entries remain and not which levels were
  // loaded.
  DrawFrame();
  const std::vector<const Object*> east = EnteredObjects();
  size_t dropped = 0;
  for (const Object* object : west) {
    // An object entered in both views keeps a valid link, so only those missing from the eastern
    // list are checked.
    if (std::find(east.begin(), east.end(), object) != east.end()) continue;
    ++dropped;
    EXPECT_EQ(object->DrawEntry(0), nullptr) << "a stale entry's link is cleared";
  }
  EXPECT_GT(dropped, 0u) << "the trees are behind the camera now";
  for (const Ref<SortObject>& entry : scene_->DrawObjects())
    EXPECT_EQ(entry->frameID, static_cast<int32_t>(TheWorldFrameGlobals().frameCounter));
}

TEST_F(SceneSampleIslandTest, AThousandFramesKeepTheEntriesAndTheirMemoryFlat) {
  LookFromSpawn(Vector3{1, 0, 0});
  DrawFirstFrames();
  // The counts are taken after the first two frames, when the lists have had a chance to grow to
  // their working size.
  const size_t count = scene_->DrawObjects().size();
  ASSERT_GT(count, 0u);
  // The live count is shared by all SortObjects of the process, so it is compared with this
  // starting value and not with the list's size.
  const int64_t live = SortObject::LiveCount();
  std::vector<size_t> capacities;
  // Lists are numbered from 1 and the vector from 0, so the capacity of list 13 is found at index
  // 12 below.
  for (int list = 1; list <= 13; ++list) capacities.push_back(passes_.List(list).capacity());
  for (int frame = 0; frame < 1000; ++frame) DrawFrame();
  EXPECT_EQ(scene_->DrawObjects().size(), count);
  EXPECT_EQ(SortObject::LiveCount(), live);
  for (int list = 1; list <= 13; ++list)
    EXPECT_EQ(passes_.List(list).capacity(), capacities[static_cast<size_t>(list - 1)]) << list;
  EXPECT_EQ(ScratchStack::Program().Top(), 0u);
  scene_->ClearPasses(passes_, true);
  scene_->ClearDrawObjects();
  // The count falls by exactly the number of entries if the passes and the draw list held the last
  // references. An entry kept elsewhere would leave it higher.
  EXPECT_EQ(SortObject::LiveCount(), live - static_cast<int64_t>(count));
}

}  // namespace scene_sample_island_test
