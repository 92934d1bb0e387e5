/*
 * Checks how foot marks and vehicle tracks are made, grow, merge and fade, using a scene whose
 * camera, clock and shadow setting are plain fields that the tests change. Wheel positions go into
 * a TrackDraw, which hands back a step once it is finished; MergeTrackStep gathers such steps into
 * a combined one, and releasing that moves it from the grid to the World, where it fades through
 * Simulate. WheelTrackSet runs this chain for a whole car. Time passes only when a test advances
 * nowMs or passes a step length to Simulate.
 */
#include "static_objects/marks.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "models/lod_shape.h"
#include "tools/model_builder/model_builder.h"

namespace marks_test {
namespace {

// A headless scene with a test camera, a clock, flat terrain and a road
// height, keeping what is filed in the grid and handed to the World.
class TestScene final : public TrackScene {
 public:
  int ShadowQuality() const override { return shadowQuality; }
  bool CameraPosition(Vector3& position) const override {
    position = camera;
    return hasCamera;
  }
  int64_t NowMs() const override { return nowMs; }
  float TerrainHeight(float, float) const override { return 0; }
  float RoadSurfaceHeight(const Vector3&) const override { return roadHeight; }
  void InsertIntoGrid(Entity& entity) override { grid.push_back(&entity); }
  // Erases by address, so afterwards the grid has no entry left for this entity.
  void RemoveFromGrid(Entity& entity) override { std::erase(grid, &entity); }
  // The World list holds a counted reference, so a released mark stays alive here, whereas the
  // grid keeps bare pointers and owns nothing.
  void AddToWorld(Entity& entity) override { world.push_back(Ref<Entity>(&entity)); }
  LODShape* CoreModel(const char* name) const override {
    const auto found = models.find(name);
    return found != models.end() ? found->second : nullptr;
  }

  // Bare pointers: the test that registers a model must keep its own Ref for as long as the scene
  // may hand the model out.
  std::map<std::string, LODShape*> models;
  int shadowQuality = 1;
  bool hasCamera = true;
  Vector3 camera;
  int64_t nowMs = 1000;
  float roadHeight = 0;
  std::vector<Entity*> grid;
  std::vector<Ref<Entity>> world;
};

Matrix4 At(float x, float z) {
  Matrix4 m;
  m.SetIdentity();
  m.position = Vector3(x, 0, z);
  return m;
}

TEST(MarkColour, AlphaByteRoundsTiesToEvenWithinAByte) {
  // The expected bytes fit alpha x 255 - 0.5, rounded to nearest with ties to even, then clamped:
  // 1.0 gives 254.5 and so 254, 0.002 gives 0.01 and so 0, while 2.0 is held at 255 and -1.0 at 0.
  const std::pair<float, int> cases[] = {{1.0f, 254}, {0.002f, 0}, {0.5f, 127}, {0.0f, 0}, {-1.0f, 0}, {2.0f, 255}};
  for (const auto& [alpha, byte] : cases) EXPECT_EQ(MarkAlphaByte(alpha), byte) << alpha;
}

TEST(MarkCamera, MarksAreMadeOnlyNearACameraWithShadowsOn) {
  TestScene scene;
  scene.camera = Vector3(0, 0, 0);
  // The limit itself still counts as near: 20 m passes and 20.01 m does not.
  EXPECT_TRUE(MarksNearCamera(scene, Vector3(20, 0, 0), kFootMarkCameraDistance));
  EXPECT_FALSE(MarksNearCamera(scene, Vector3(20.01f, 0, 0), kFootMarkCameraDistance));
  EXPECT_TRUE(MarksNearCamera(scene, Vector3(299, 0, 0), kTrackCameraDistance));
  scene.shadowQuality = 0;
  EXPECT_FALSE(MarksNearCamera(scene, Vector3(1, 0, 0), kFootMarkCameraDistance));
  // The dedicated server has no camera.
  scene.shadowQuality = 1;
  scene.hasCamera = false;
  EXPECT_FALSE(MarksNearCamera(scene, Vector3(), kTrackCameraDistance));
}

TEST(MarkCamera, TheInstalledSceneIsTheServersWithoutACameraUntilAnotherIsInstalled) {
  EXPECT_FALSE(MarksNearCamera(TheTrackScene(), Vector3(), kTrackCameraDistance));
  TestScene scene;
  // The installed scene is global and this one is a local, so the previous scene must be put back
  // before the test returns.
  TrackScene* const previous = InstallTrackScene(&scene);
  EXPECT_EQ(&TheTrackScene(), &scene);
  EXPECT_TRUE(MarksNearCamera(TheTrackScene(), Vector3(), kTrackCameraDistance));
  InstallTrackScene(previous);
  EXPECT_FALSE(MarksNearCamera(TheTrackScene(), Vector3(), kTrackCameraDistance));
}

TEST(FootMarkPlacement, AMarkOfTheScenesModelJoinsTheWorldWhereItIsPlacedAndNoneWithoutTheModel) {
  TestScene scene;
  EXPECT_FALSE(LeaveFootMark(scene, "footStepL", At(3, 4), 0.5f, 10)) << "the scene has no such model";
  EXPECT_TRUE(scene.world.empty());
  std::string error;
  const Ref<LODShape> foot = model_builder::BuildModel(
      R"({"levels":[{"resolution":1,"boxes":[{"min":[-0.1,0,-0.15],"max":[0.1,0.01,0.15]}]}]})", "marks\foot.p3d",
      error);
  ASSERT_NE(foot, nullptr) << error;
  // Registered under the name passed to LeaveFootMark, not under the model's file name; foot keeps
  // the shape alive.
  scene.models["footStepL"] = foot.Get();
  ASSERT_TRUE(LeaveFootMark(scene, "footStepL", At(3, 4), 0.5f, 10));
  ASSERT_EQ(scene.world.size(), 1u);
  const auto& mark = static_cast<const Mark&>(*scene.world[0]);
  EXPECT_EQ(mark.GetShape(), foot.Get());
  EXPECT_EQ(mark.FutureVisualState().Position(), Vector3(3, 0, 4));
  EXPECT_EQ(mark.Alpha(), 0.5f);
  EXPECT_TRUE(scene.grid.empty()) << "a mark fades in the World, not in the grid";
}

// An alpha of 0.5 spread over 10 s loses 0.025 in each half-second step, so 20 steps reach zero;
// one more is allowed for float rounding. The cap of 100 makes a mark that never fades fail the
// test instead of hanging it.
TEST(MarkFade, AFootMarkFadesLinearlyAndDeletesItself) {
  TestScene scene;
  Ref<Mark> mark(new Mark(scene, nullptr, nullptr, 0.5f, 10));
  EXPECT_EQ(mark->GetColor().a, 127.0f / 255.0f);
  EXPECT_EQ(mark->GetObjectKind(), ObjectKind::Effect);
  int steps = 0;
  while (!mark->IsMarkedDeleted() && steps < 100) {
    mark->Simulate(0.5f, 0);
    ++steps;
  }
  // About 10 s at its 0.5 s steps.
  EXPECT_GE(steps, 20);
  EXPECT_LE(steps, 21);
  EXPECT_EQ(mark->Alpha(), 0.0f);
  EXPECT_EQ(mark->GetColor().a, 0.0f);

  // With shadows off, the first simulation step deletes a mark that would otherwise have 10 s to
  // live.
  scene.shadowQuality = 0;
  Ref<Mark> dark(new Mark(scene, nullptr, nullptr, 0.5f, 10));
  dark->Simulate(0.5f, 0);
  EXPECT_TRUE(dark->IsMarkedDeleted());
}

TEST(TrackFade, AReleasedStepLivesItsAlphaAboveAFloorAtAFixedSpeed) {
  TestScene scene;
  Ref<TrackStep> step(new TrackStep(scene, nullptr, 0.5f, "textureTrack"));
  // (0.5 - 0.05) x 60 = 27 s.
  float lived = 0;
  while (!step->IsMarkedDeleted() && lived < 100) {
    step->Simulate(1, 0);
    lived += 1;
  }
  EXPECT_GE(lived, 27);
  EXPECT_LE(lived, 28);
  // This step starts right at the floor, (0.05 - 0.05) x 60 = 0 s, so even a tenth of a second
  // ends it.
  Ref<TrackStep> faint(new TrackStep(scene, nullptr, 0.05f, "textureTrack"));
  faint->Simulate(0.1f, 0);
  EXPECT_TRUE(faint->IsMarkedDeleted());
}

class TrackDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { draw_.Init(Vector3(1, 0, 0), Vector3(-1, 0, 0), "textureTrackFour", 0.5f); }
  // The result is null while a step is still growing or the move is too small, and holds the step
  // once it is finished.
  Ref<TrackStep> UpdateAt(float z, bool end = false) { return draw_.Update(scene_, nullptr, At(0, z), 0, end); }
  // Declared before draw_, so it is destroyed after it and outlives a step that draw_ may still
  // hold.
  TestScene scene_;
  TrackDraw draw_;
};

TEST_F(TrackDrawTest, SmallMovesMakeNoStepUnlessTheTrackEnds) {
  // The first update has no earlier position to measure from, so it can only record where the
  // track begins.
  EXPECT_TRUE(UpdateAt(0).IsNull());
  // 0.15 m: 0.0225 is not above 0.04.
  EXPECT_TRUE(UpdateAt(0.15f).IsNull());
  EXPECT_FALSE(draw_.Growing());
  EXPECT_TRUE(scene_.grid.empty());
  // Ending the track, 0.0225 is above 0.01: a step is made and finished.
  const Ref<TrackStep> step = UpdateAt(0.15f, true);
  ASSERT_FALSE(step.IsNull());
  EXPECT_TRUE(step->Finished());
  ASSERT_EQ(step->Quads().size(), 1u);
  // The texture advances 2 per metre, so 0.15 m gives 0.3. This also shows that the refused move
  // above left the starting point at z = 0; otherwise the distance here would be zero.
  EXPECT_FLOAT_EQ(step->Quads()[0].vEnd - step->Quads()[0].vStart, 0.3f);
}

TEST_F(TrackDrawTest, AStepGrowsUpToOneMetreAndAJumpRestartsTheTrack) {
  UpdateAt(0);
  // 0.5 m starts a step in the grid, at the middle of the last points.
  EXPECT_TRUE(UpdateAt(0.5f).IsNull());
  ASSERT_TRUE(draw_.Growing());
  ASSERT_EQ(scene_.grid.size(), 1u);
  EXPECT_EQ(scene_.grid[0]->GetVisualState().Transform().position, Vector3(0, 0, 0));
  // Exactly 1 m keeps growing.
  EXPECT_TRUE(UpdateAt(1.0f).IsNull());
  // Beyond it the step is finished, its quad from 0 to 1.2 m.
  const Ref<TrackStep> step = UpdateAt(1.2f);
  ASSERT_FALSE(step.IsNull());
  EXPECT_FLOAT_EQ(step->Quads()[0].lastRight.z, 0.0f);
  EXPECT_FLOAT_EQ(step->Quads()[0].right.z, 1.2f);
  EXPECT_FLOAT_EQ(draw_.TextureV(), 2.4f);
  // The next step starts where this one ended.
  EXPECT_TRUE(UpdateAt(1.5f).IsNull());
  const Ref<TrackStep> jumped = UpdateAt(40);
  ASSERT_FALSE(jumped.IsNull());
  // Restarted at the new place: no strip across the 38.5 m.
  EXPECT_FLOAT_EQ(jumped->Quads()[0].lastRight.z, 40.0f);
}

TEST_F(TrackDrawTest, NothingIsDrawnWithoutShadowsOrAMemoryPoint) {
  scene_.shadowQuality = 0;
  UpdateAt(0);
  // Five metres with the end flag set would be far enough for a step, so the null result comes
  // from the shadow setting alone.
  EXPECT_TRUE(UpdateAt(5, true).IsNull());
  // Init is never called on this one, so it has no points to draw between.
  TrackDraw silent;
  scene_.shadowQuality = 1;
  EXPECT_TRUE(silent.Update(scene_, nullptr, At(0, 0), 0, true).IsNull());
  EXPECT_TRUE(silent.Update(scene_, nullptr, At(0, 5), 0, true).IsNull());
}

// Makes a step with a single quad from z0 to z1. A halfWidth of 0 collapses it to a line, so that
// its radius depends on length alone.
Ref<TrackStep> StepAlong(TestScene& scene, float z0, float z1, float halfWidth = 1) {
  Ref<TrackStep> step(new TrackStep(scene, nullptr, 0.5f, "t"));
  step->Change(Vector3(halfWidth, 0, z0), Vector3(-halfWidth, 0, z0), 0, Vector3(halfWidth, 0, z1),
               Vector3(-halfWidth, 0, z1), 1);
  return step;
}

TEST(TrackMerge, ACombinedStepIsFullAtTwentyMetresOrSixSeconds) {
  TestScene scene;
  TrackCombined combined;
  EXPECT_FALSE(MergeTrackStep(scene, combined, StepAlong(scene, 0, 1, 0)));
  ASSERT_FALSE(combined.step.IsNull());
  // A line of zero width up to z = 40 has a radius of exactly 20 m: full.
  EXPECT_FALSE(MergeTrackStep(scene, combined, StepAlong(scene, 1, 20, 0)));
  EXPECT_FALSE(MergeTrackStep(scene, combined, StepAlong(scene, 20, 39.9f, 0)));
  // The piece that reaches the limit is still merged before true is returned, hence four quads
  // below. The caller then has to release the combined step.
  EXPECT_TRUE(MergeTrackStep(scene, combined, StepAlong(scene, 39.9f, 40, 0)));
  EXPECT_EQ(combined.step->Radius(), 20.0f);
  EXPECT_EQ(combined.step->Quads().size(), 4u);
  ReleaseCombinedTrack(scene, combined);
  EXPECT_TRUE(combined.step.IsNull());
  ASSERT_EQ(scene.world.size(), 1u);
  EXPECT_TRUE(scene.grid.empty());

  // Three metres is far below the size limit, so only age can fill this one. It starts at 1000 ms:
  // at 6999 it is still open, at 7000 it is full. The merge in between does not restart the count.
  TrackCombined young;
  MergeTrackStep(scene, young, StepAlong(scene, 0, 1));
  scene.nowMs += 5999;
  EXPECT_FALSE(MergeTrackStep(scene, young, StepAlong(scene, 1, 2)));
  scene.nowMs += 1;
  EXPECT_TRUE(MergeTrackStep(scene, young, StepAlong(scene, 2, 3)));
}

// A car model with its four wheels' track points (the back right without
// its L point) and its configuration.
class WheelTracksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string json = R"({"levels":[{"resolution":1,"boxes":[{"min":[-1,-1,-2],"max":[1,1,2]}]},
      {"resolution":"memory","points":{"flL":[-0.9,0,1.5],"flR":[-0.7,0,1.5],"frL":[0.7,0,1.5],"frR":[0.9,0,1.5],
       "blL":[-0.9,0,-1.5],"blR":[-0.7,0,-1.5],"brR":[0.9,0,-1.5]}}]})";
    std::string error;
    model_ = model_builder::BuildModel(json, "marks\\car.p3d", error);
    ASSERT_NE(model_, nullptr) << error;
    // All eight point names are configured, including brL, which the memory level above lacks;
    // that wheel must therefore stay uninitialised.
    const std::string text = R"(alphaTracks = 0.6; memoryPointTrackFLL = "flL"; memoryPointTrackFLR = "flR";
      memoryPointTrackFRL = "frL"; memoryPointTrackFRR = "frR"; memoryPointTrackBLL = "blL"; memoryPointTrackBLR = "blR";
      memoryPointTrackBRL = "brL"; memoryPointTrackBRR = "brR";)";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    ASSERT_EQ(config_.ParseStream(in), LSOK);
    set_.Init(*model_, config_);
  }
  TestScene scene_;
  Ref<LODShape> model_;
  ParamFile config_;
  WheelTrackSet set_;
};

TEST_F(WheelTracksTest, WheelsWithTheirPointsLayTracksThatAreReleasedWhenTheCarTips) {
  EXPECT_TRUE(set_.Draw(WheelTrackSet::kFrontLeft).Initialized());
  EXPECT_TRUE(set_.Draw(WheelTrackSet::kBackLeft).Initialized());
  EXPECT_FALSE(set_.Draw(WheelTrackSet::kBackRight).Initialized()) << "no L point";
  const float heights[4] = {0, 0, 0, 0};
  // Driving 8 m in steps of 1.5 m: each wheel's steps merge into one.
  for (int i = 0; i <= 5; ++i) set_.Simulate(scene_, nullptr, At(0, 1.5f * static_cast<float>(i)), heights, false);
  // Six updates cover z = 0 to 7.5 with the clock standing still, so neither the size nor the age
  // limit is reached and nothing has gone to the World yet.
  ASSERT_FALSE(set_.Combined().step.IsNull());
  EXPECT_TRUE(scene_.world.empty());
  // Tipped over: released to the World, and the wheels only follow.
  Matrix4 tipped = At(0, 9);
  // Column 1 is the car's up axis. A height part of 0.2 means a lean of about 78 degrees from
  // upright.
  tipped.orientation.SetColumn(1, Vector3(0, 0.2f, 0.98f));
  set_.Simulate(scene_, nullptr, tipped, heights, false);
  EXPECT_TRUE(set_.Combined().step.IsNull());
  ASSERT_EQ(scene_.world.size(), 1u);
  const auto* released = static_cast<const TrackStep*>(scene_.world[0].Get());
  // The clock never moved in this test, so this equality shows that the start time is taken from
  // the scene's clock; the alpha below comes from alphaTracks in the configuration.
  EXPECT_EQ(released->StartTimeMs(), scene_.nowMs);
  EXPECT_FLOAT_EQ(released->Alpha(), 0.6f);
}

}  // namespace
}  // namespace marks_test
