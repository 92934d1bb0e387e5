// The drawing form of tracks and foot marks: a track level's face list
// growing by its rule and refusing a face it does not hold, a step's quad in
// its own model space with its texture coordinates and the face turned to
// face up, finished steps draped and flagged, merged steps keeping their
// geometry where it lay, and the foot-print models' preparation.

#include "static_objects/track_mesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "static_objects/marks.h"
#include "tests/support/recording_frame_functions.h"
#include "tools/model_builder/model_builder.h"

namespace track_mesh_test {
namespace {

// A scene with a camera and shadows over flat ground at 0 that records the
// levels it is asked to drape.
class DrapingScene final : public TrackScene {
 public:
  int ShadowQuality() const override { return 1; }
  bool CameraPosition(Vector3& position) const override {
    position = Vector3();
    return true;
  }
  int64_t NowMs() const override { return nowMs; }
  float TerrainHeight(float, float) const override { return 0; }
  float RoadSurfaceHeight(const Vector3&) const override { return 0; }
  void InsertIntoGrid(Entity&) override {}
  void RemoveFromGrid(Entity&) override {}
  void AddToWorld(Entity& entity) override { world.push_back(Ref<Entity>(&entity)); }
  void DrapeOnTerrain(const Matrix4& placed, TrackMesh& level) override {
    draped.push_back(placed.position);
    drapedVertices.push_back(level.positions.size());
  }
  int64_t nowMs = 0;
  std::vector<Ref<Entity>> world;
  std::vector<Vector3> draped;
  std::vector<size_t> drapedVertices;
};

TEST(TrackFaceListTest, AFullListGrowsBy32BytesUnder64AndByHalfItsCapacityFromThen) {
  TrackFaceList faces;
  const uint16_t quad[4] = {0, 1, 2, 3};
  // Each face of four vertices takes 10 bytes.
  struct Step {
    int faces;
    size_t capacity;
  };
  const Step steps[] = {{1, 10 - 1 + 32}, {4, 41}, {5, 50 - 1 + 32}, {8, 81}, {9, 90 - 1 + 40}, {12, 129}};
  int added = 0;
  for (const Step& step : steps) {
    while (added < step.faces) {
      faces.AddFace(quad);
      ++added;
    }
    EXPECT_EQ(faces.Capacity(), step.capacity) << step.faces << " faces";
    EXPECT_EQ(faces.Bytes(), static_cast<size_t>(10 * step.faces));
  }
  EXPECT_EQ(faces.OffsetOf(3), 30);
  EXPECT_EQ(faces.VertexOf(3, 2), 2);

  const bool silenced = LogsSilenced();
  SetLogsSilenced(false);
  vorn::test::RecordingFrameFunctions log;
  EXPECT_EQ(faces.OffsetOf(12), -1);
  EXPECT_TRUE(log.Contains(vorn::test::Slot::ErrF, "No entry"));
  SetLogsSilenced(silenced);
  faces.Compact();
  EXPECT_EQ(faces.Capacity(), faces.Bytes());
}

// A step placed as a track draw places it, at the middle of its start, with
// its quad from z0 to z1 (right at +x) in world space.
Ref<TrackStep> PlacedStep(DrapingScene& scene, float z0, float z1, float y1 = 0) {
  Ref<TrackStep> step(new TrackStep(scene, nullptr, 0.5f, "textureTrackFour"));
  Matrix4 placed;
  placed.SetIdentity();
  placed.position = Vector3(10, 0, z0);
  step->SetTransform(placed);
  step->Change(Vector3(11, 0, z0), Vector3(9, 0, z0), 0.25f, Vector3(11, y1, z1), Vector3(9, y1, z1), 0.75f);
  return step;
}

TEST(TrackStepLevelTest, AQuadLiesInTheStepsModelSpaceWithItsTextureAlongTheTrack) {
  DrapingScene scene;
  const Ref<TrackStep> step = PlacedStep(scene, 4, 6);
  const TrackMesh& level = step->Level();
  ASSERT_EQ(level.positions.size(), 4u);
  EXPECT_EQ(level.positions[0], Vector3(1, 0, 0)) << "last right";
  EXPECT_EQ(level.positions[1], Vector3(-1, 0, 0)) << "last left";
  EXPECT_EQ(level.positions[2], Vector3(1, 0, 2)) << "right";
  EXPECT_EQ(level.positions[3], Vector3(-1, 0, 2)) << "left";
  EXPECT_EQ(level.uv[0][0], 0.0f);
  EXPECT_EQ(level.uv[1][0], 1.0f);
  EXPECT_EQ(level.uv[1][1], 0.25f);
  EXPECT_EQ(level.uv[3][1], 0.75f);
  EXPECT_EQ(level.vMin, 0.25f);
  EXPECT_EQ(level.vMax, 0.75f);
  EXPECT_EQ(level.texture, "textureTrackFour");
  EXPECT_EQ(level.sectionFlags, track_flags::kSection);
  EXPECT_EQ(level.hints, track_flags::kHints);
  // Driving forward along +z with the right at +x, the face as made,
  // 1, 0, 2, 3, faces down and stays; backwards it would face up, and is
  // turned to 0, 1, 3, 2.
  ASSERT_EQ(level.faces.Count(), 1);
  const uint16_t made[4] = {1, 0, 2, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(level.faces.VertexOf(0, i), made[i]) << i;
  const Ref<TrackStep> back = PlacedStep(scene, 6, 4);
  const uint16_t turned[4] = {0, 1, 3, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back->Level().faces.VertexOf(0, i), turned[i]) << i;

  // Finishing drapes it where it lies and flags it finished.
  step->Finish(scene);
  ASSERT_EQ(scene.draped.size(), 1u);
  EXPECT_EQ(scene.draped[0], Vector3(10, 0, 4));
  EXPECT_EQ(step->Level().special, (track_flags::kSpecial & ~track_flags::kFinishedCleared) | track_flags::kFinished);
}

TEST(TrackStepLevelTest, MergedStepsKeepTheirGeometryWhereItLayAroundTheCombinedCentre) {
  DrapingScene scene;
  TrackCombined combined;
  EXPECT_FALSE(MergeTrackStep(scene, combined, PlacedStep(scene, 0, 2)));
  ASSERT_FALSE(combined.step.IsNull());
  EXPECT_GE(combined.step->Level().faces.Capacity(), 320u);
  EXPECT_GE(combined.step->Level().positions.capacity(), 64u);
  EXPECT_FALSE(MergeTrackStep(scene, combined, PlacedStep(scene, 2, 5, 0.5f)));
  const TrackStep& merged = *combined.step;
  const TrackMesh& level = merged.Level();
  ASSERT_EQ(level.positions.size(), 8u);
  ASSERT_EQ(level.faces.Count(), 2);
  // The second face addresses the second quad's vertices, 4 to 7, in its
  // order 1, 0, 2, 3.
  const uint16_t second[4] = {5, 4, 6, 7};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(level.faces.VertexOf(1, i), second[i]) << i;
  // Every vertex lies where its quad's world point is.
  const Vector3 centre = merged.GetVisualState().Transform().position;
  EXPECT_EQ(centre, Vector3(10, 0.25f, 2.5f)) << "the middle of the quads' bounds";
  size_t index = 0;
  for (const TrackQuad& quad : merged.Quads()) {
    for (const Vector3& world : {quad.lastRight, quad.lastLeft, quad.right, quad.left}) {
      const Vector3 at = centre + level.positions[index++];
      EXPECT_NEAR((at - world).Size(), 0.0f, 1e-5f) << index;
    }
  }
  EXPECT_EQ(level.vMin, 0.25f);
  ReleaseCombinedTrack(scene, combined);
  ASSERT_EQ(scene.world.size(), 1u);
  const TrackMesh& released = static_cast<const TrackStep&>(*scene.world[0]).Level();
  EXPECT_EQ(released.faces.Capacity(), released.faces.Bytes()) << "compacted when handed to the World";
}

TEST(MarkModelTest, AFootPrintModelGetsTheMarksFlagsAndHintsOnEveryLevel) {
  std::string error;
  const Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels":[{"resolution":1,"boxes":[{"min":[-0.1,0,-0.2],"max":[0.1,0.01,0.2]}]},
                   {"resolution":2,"boxes":[{"min":[-0.1,0,-0.2],"max":[0.1,0.01,0.2]}]}]})",
      "marks\\foot.p3d", error);
  ASSERT_NE(model, nullptr) << error;
  PrepareMarkModel(model.Get());
  EXPECT_EQ(model->special & track_flags::kSpecial, track_flags::kSpecial);
  EXPECT_EQ(model->andHints, track_flags::kHints);
  EXPECT_EQ(model->orHints, track_flags::kHints);
  for (int32_t i = 0; i < model->LevelCount(); ++i) {
    const Shape* const level = model->LevelShape(i);
    ASSERT_NE(level, nullptr) << i;
    EXPECT_EQ(level->special & track_flags::kSpecial, track_flags::kSpecial) << i;
    EXPECT_EQ(level->OrHints(), track_flags::kHints) << i;
    EXPECT_EQ(level->AndHints(), track_flags::kHints) << i;
  }
  PrepareMarkModel(nullptr);
}

}  // namespace
}  // namespace track_mesh_test
