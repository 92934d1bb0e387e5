// The sounds map objects emit from their models' "sound" points: which
// points become sources, the nearest twenty kept, the rescans only after a
// horizontal move, the merged sound sets of one point name, and the cover
// value above a source.

#include "sound/world/env_spatial_sound_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/global_config.h"
#include "entities/entity.h"
#include "objects/sound_scene.h"
#include "sound/scene/sound_scene.h"
#include "tests/sound/definitions/sound_config_fixture.h"
#include "tests/sound/waves/wave_fixture.h"
#include "tests/world/global_config_text.h"

namespace env_spatial_sound_test {
namespace {

// A and B spell their point name with different case and still count as one point, whose sets are
// the union of both lists. C has an empty set list and D names no point, so neither adds an entry
// to the table.
constexpr const char* kConfig = R"(
class CfgSoundShaders {
  class Fan { samples[] = {{"fan", 1}}; volume = 1; };
  class Drip { samples[] = {{"drip", 1}}; volume = 1; };
};
class CfgSoundSets {
  class FanSet { soundShaders[] = {"Fan"}; };
  class DripSet { soundShaders[] = {"Drip"}; };
};
class EnvSounds {
  class CfgEnvSpatialSounds {
    class A { memPoint = "Sound_Fan"; soundSets[] = {"FanSet"}; };
    class B { memPoint = "sound_fan"; soundSets[] = {"DripSet", "FanSet"}; };
    class C { memPoint = "sound_none"; soundSets[] = {}; };
    class D { soundSets[] = {"DripSet"}; };
  };
};
)";

// Emitter points placed by the test, and the cover it says lies above.
class TestWorld final : public SpatialSoundWorld {
 public:
  // Hands over all placed emitters and ignores the centre and the radius, so the manager itself
  // has to filter by distance and by name. The counter lets a test tell a rescan from a step that
  // kept the old sources.
  void FindEmitters(const Vector3&, float, std::vector<Emitter>& out) override {
    ++scans;
    out.insert(out.end(), emitters.begin(), emitters.end());
  }
  float CoverAbove(const Object*, const Vector3&) override { return cover; }
  // The ground lies at 1 m, above the points placed at height 0. A source's height would be 0 - 1
  // = -1 and has to come out as 0.
  float SurfaceY(float, float) override { return 1.0f; }

  std::vector<Emitter> emitters;
  float cover = 0.0f;
  int scans = 0;
};

class EnvSpatialSoundTest : public sound_test::WaveTest {
 protected:
  EnvSpatialSoundTest() : config_(kConfig), scene_(system_.Get()) {
    // The sound banks are emptied before and after each test, so definitions read from one
    // configuration are not found by a test that uses another.
    sound_test::ClearSoundBanks();
    InstallSoundScene(&scene_);
  }
  ~EnvSpatialSoundTest() override {
    InstallSoundScene(nullptr);
    sound_test::ClearSoundBanks();
  }
  const ParamEntry* Config() const { return GlobalConfig().FindEntry("EnvSounds").GetPointer(); }
  // A new object with one point at the position.
  Entity& Place(const char* point, const Vector3& at) {
    objects_.push_back(Ref<Entity>(new Entity(nullptr, nullptr, CreationRecord{})));
    world_.emitters.push_back({objects_.back().Get(), RString(point), at});
    return *objects_.back();
  }
  // Keeps the manager's own order, so a comparison with the result also checks the sorting by
  // distance.
  static std::vector<std::string> Points(const EnvSpatialSoundManager& manager) {
    std::vector<std::string> points;
    for (const auto& source : manager.Sources()) points.emplace_back(source->point.CStr());
    return points;
  }

  vorn::test::GlobalConfigText config_;
  Sound::SoundScene scene_;
  TestWorld world_;
  std::vector<Ref<Entity>> objects_;
};

TEST_F(EnvSpatialSoundTest, ClassesOfOnePointNameMergeTheirSetsAndAClassWithoutSetsIsLeftOut) {
  const EnvSpatialSoundManager manager(Config(), world_);
  EXPECT_EQ(manager.PointCount(), 1u);
  const SoundSetList* const sets = manager.SetsOf("sound_fan");
  ASSERT_NE(sets, nullptr);
  EXPECT_EQ(sets->Size(), 2) << "FanSet once, DripSet added";
  EXPECT_EQ(manager.SetsOf("sound_none"), nullptr);
}

TEST_F(EnvSpatialSoundTest,
       PointsBeginningWithSoundBecomeSourcesAndOnlyThoseInTheTableStartSounds) {
  Place("sound_fan", Vector3(3, 0, 0));
  Place("sound_unknown", Vector3(4, 0, 0));
  Place("Sound_fan", Vector3(5, 0, 0));
  Place("light", Vector3(6, 0, 0));
  // Seen from x = 2 this point is 38 m away. Its name has the right prefix, so distance alone
  // keeps it out.
  Place("sound_far", Vector3(40, 0, 0));
  EnvSpatialSoundManager manager(Config(), world_);
  manager.Simulate(Vector3(2, 0, 0));
  EXPECT_EQ(Points(manager), (std::vector<std::string>{"sound_fan", "sound_unknown"}))
      << "the prefix keeps its case; 30 m at most";
  EXPECT_EQ(manager.Sources()[0]->sounds.size(), 2u);
  EXPECT_TRUE(manager.Sources()[1]->sounds.empty()) << "a point without sets is a silent source";
  EXPECT_FLOAT_EQ(manager.Sources()[0]->height, 0.0f) << "not below the ground";
}

TEST_F(EnvSpatialSoundTest, OfTwentyFiveEmittersTheNearestTwentyAreKept) {
  // Placed from the farthest to the nearest, so the order of insertion cannot pass for the order
  // by distance. From the listener the farthest is sqrt(25 * 25 + 2 * 2), about 25.1 m away and
  // within the 30 m range, so it is the cap of twenty that drops five.
  for (int i = 25; i >= 1; --i)
    Place(("sound_" + std::to_string(i)).c_str(), Vector3(static_cast<float>(i), 0, 0));
  EnvSpatialSoundManager manager(Config(), world_);
  manager.Simulate(Vector3(0, 0, 2));
  ASSERT_EQ(manager.Sources().size(), EnvSpatialSoundManager::kMaxSources);
  for (size_t i = 0; i < manager.Sources().size(); ++i)
    EXPECT_EQ(manager.Sources()[i]->point, RString(("sound_" + std::to_string(i + 1)).c_str()));
}

TEST_F(EnvSpatialSoundTest, OnlyAHorizontalMoveRescansAndAGoneObjectLeavesAtTheNextScan) {
  Place("sound_fan", Vector3(3, 0, 0));
  EnvSpatialSoundManager manager(Config(), world_);
  manager.Simulate(Vector3(2, 0, 0));
  ASSERT_EQ(world_.scans, 1);
  // The first step rises 50 m without moving across. The second moves 0.5 m along x and z, which
  // is sqrt(0.5), about 0.71 m, and still below the 1 m that causes a scan.
  manager.Simulate(Vector3(2, 50, 0));
  manager.Simulate(Vector3(2.5f, 0, 0.5f));
  EXPECT_EQ(world_.scans, 1) << "up and down, or less than 1 m across";

  world_.emitters.clear();
  objects_.clear();
  // The source now outlives its object, and a step at an unchanged position has to cope with that
  // and keep both sounds.
  manager.Simulate(Vector3(2.5f, 0, 0.5f));
  ASSERT_EQ(manager.Sources().size(), 1u) << "kept until the next scan";
  EXPECT_EQ(manager.Sources()[0]->sounds.size(), 2u);
  // This is 2 m across from the place of the last scan, so the emitters are searched again and the
  // empty list replaces the old source.
  manager.Simulate(Vector3(4, 0, 0));
  EXPECT_EQ(world_.scans, 2);
  EXPECT_TRUE(manager.Sources().empty());
}

TEST_F(EnvSpatialSoundTest, TheCoverValueFallsWithTheWidestCoverAbove) {
  const Entity& object = Place("sound_fan", Vector3(3, 0, 0));
  EnvSpatialSoundManager manager(Config(), world_);
  struct Case {
    float cover;
    float value;
  };
  // The value falls in a straight line to zero at 20 m: 5 m gives 1 - 5 / 20 = 0.75. At 50 m the
  // same sum would be -1.5, and it is held at 0.
  for (const Case c : {Case{0.0f, 1.0f}, Case{5.0f, 0.75f}, Case{20.0f, 0.0f}, Case{50.0f, 0.0f}}) {
    world_.cover = c.cover;
    EXPECT_FLOAT_EQ(manager.CalculateOcclusion(&object, Vector3(3, 0, 0)), c.value) << c.cover;
  }
  // Cover is set to a value that would give 0.75, so the 1 below can come only from the missing
  // object.
  world_.cover = 5.0f;
  EXPECT_FLOAT_EQ(manager.CalculateOcclusion(nullptr, Vector3(3, 0, 0)), 1.0f)
      << "no object, no cover";
  // A step stores the same value in the source it creates, so cover has to be set before the scan.
  manager.Simulate(Vector3(2, 0, 0));
  ASSERT_EQ(manager.Sources().size(), 1u);
  EXPECT_FLOAT_EQ(manager.Sources()[0]->cover, 0.75f);
}

}  // namespace
}  // namespace env_spatial_sound_test
