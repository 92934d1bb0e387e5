/*
 * Creates camera effects from a small configuration and checks where they stand, how they zoom,
 * when they end and how they are saved. CameraEffect::Create turns a class name into an effect
 * attached to an object, Simulate uses up its time, and the getters then show the camera it gives.
 * Ground height and mission configuration come from replaceable sources that must be put back
 * after use, and flights read model files from a data root which their fixture swaps in. The
 * archive tests save an effect, load it in two passes and compare the copy with the first.
 */
#include "world/camera_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "models/shape_bank.h"
#include "platform/path_resolver.h"
#include "tests/support/temp_dir.h"
#include "tests/world/global_config_text.h"
#include "tests/world/report_lines.h"
#include "tests/world/test_entity.h"
#include "tools/model_builder/model_builder.h"

namespace vorn::test {
namespace {

// Types 0, 1, 2, 3 and 5 make an effect; 4 and 9 make none. Broken has a missing class in the
// middle, Loop names itself, and Around and Back name each other, so their nesting would have no
// end without a limit. Flight and Curve differ only in the spline setting.
constexpr const char* kEffectClasses =
    "class CfgCameraEffects { class Array {"
    "  class Fixed { type = 1; };"
    "  class Tracking { type = 2; };"
    "  class Internal { type = 5; };"
    "  class Off { type = 4; };"
    "  class Odd { type = 9; };"
    "  class Tour { type = 3; chain[] = {\"Fixed\", \"Tracking\", \"Fixed\"}; };"
    "  class Broken { type = 3; chain[] = {\"Fixed\", \"Missing\", \"Fixed\"}; };"
    "  class Loop { type = 3; chain[] = {\"Loop\", \"Loop\"}; };"
    "  class Around { type = 3; chain[] = {\"Back\"}; };"
    "  class Back { type = 3; chain[] = {\"Around\"}; };"
    "  class Still { type = 0; file = \"\"; duration = 3; };"
    "  class Lost { type = 0; file = \"fx\\nowhere.p3d\"; duration = 2; };"
    "  class Flight { type = 0; file = \"fx\\flight.p3d\"; duration = 4; scale = -1; };"
    "  class Curve { type = 0; file = \"fx\\flight.p3d\"; duration = 4; scale = -1; spline = 1; };"
    "  class Bare { type = 0; file = \"fx\\bare.p3d\"; duration = 5; };"
    "}; };";

// The object is not rotated, so its own axes are the world's and expected positions are plain
// sums.
Ref<TestEntity> EffectTargetAt(const Vector3& at) {
  Ref<TestEntity> entity(new TestEntity());
  Matrix4 transform;
  transform.SetIdentity();
  transform.position = at;
  entity->Move(transform);
  return entity;
}

// The ground the effects see while one lives.
class EffectGround {
 public:
  // Installing returns the sources that were in force. They are kept so that the destructor can
  // restore them, also when a failed assertion leaves the test early.
  explicit EffectGround(float (*surface)(float, float))
      : previous_(InstallCameraEffectSources({nullptr, nullptr, surface})) {}
  ~EffectGround() { InstallCameraEffectSources(previous_); }
  // A copy would restore the previous sources a second time, possibly while another ground is in
  // use.
  EffectGround(const EffectGround&) = delete;
  EffectGround& operator=(const EffectGround&) = delete;

 private:
  CameraEffectSources previous_;
};

// A hillside rising 3 m for every metre east, and a lake at 5 m to the
// west of the hill's foot: the higher of the two counts.
float EffectHillside(float x, float) {
  // The lake covers the slope up to x = 5/3. At x = 1 the result is 5, the water; at x = 20 it is
  // 60, the ground.
  return std::max(3.0f * x, 5.0f);
}

class CameraEffectsTest : public ::testing::Test {
 protected:
  GlobalConfigText config_{kEffectClasses};
  ReportLines lines_;
};

TEST_F(CameraEffectsTest, PositionsAreFoundByNameWithoutCaseAndPointOneUnitAway) {
  struct Case {
    const char* name;
    int32_t position;
  };
  const Case cases[] = {{"back", 4}, {"BACK", 4},    {"Left Front", 5}, {"bottom", 13},
                        {"TOP", 0},  {"behind", -1}, {"", -1}};
  // An unknown name gives -1, which is no valid position, so it can't be mistaken for TOP at 0.
  for (const Case& c : cases) EXPECT_EQ(CameraEffectPositionOf(c.name), c.position) << c.name;
  for (int32_t i = 0; i < kCameraEffectPositions; ++i) {
    EXPECT_NEAR(CameraEffectPositionVector(i).Size(), 1.0f, 1e-6f) << i;
  }
  // The object looks along positive z, so a vector behind it has a negative z.
  EXPECT_LT(CameraEffectPositionVector(4).z, -0.99f) << "BACK is behind the object";
}

TEST_F(CameraEffectsTest, AClassIsFoundWithoutItsAtSignAndTheMissionsConfigurationFirst) {
  EXPECT_TRUE(CameraEffect::FindClass("@Fixed"));
  EXPECT_TRUE(CameraEffect::FindClass("Fixed"));
  EXPECT_FALSE(CameraEffect::FindClass("@Nothing"));
  // The warning gives the name without the sign, which shows that it was stripped before the
  // lookup.
  EXPECT_TRUE(ReportLines::Has(lines_.Warnings(), "Camera effect Nothing not found"));

  // The mission turns "Fixed" into a tracking effect.
  static ParamFile mission;
  // The configuration is static so that the lambda can return its address without a capture. It
  // therefore keeps its classes between runs in one process and has to be emptied first.
  mission.Clear();
  mission.AddClass("CfgCameraEffects")->AddClass("Array")->AddClass("Fixed")->AddInt("type", 2);
  const CameraEffectSources previous =
      InstallCameraEffectSources({[]() -> ParamFile* { return &mission; }});
  const Ref<TestEntity> car = EffectTargetAt({});
  const Ref<CameraEffect> effect = CameraEffect::Create(car.Get(), "Fixed", 0, false);
  // The sources go back before the assertion, which would leave the test on failure and keep the
  // mission's configuration installed.
  InstallCameraEffectSources(previous);
  ASSERT_FALSE(effect.IsNull());
  EXPECT_EQ(effect->GetType(), CameraEffect::kTracking);
}

TEST_F(CameraEffectsTest, EachTypeMakesItsClassAndNoneOrAnUnknownTypeMakesNothing) {
  const Ref<TestEntity> car = EffectTargetAt({10.0f, 0.0f, 10.0f});
  struct Case {
    const char* name;
    int32_t type;  // -1: nothing made
  };
  const Case cases[] = {{"Fixed", CameraEffect::kStatic},
                        {"Tracking", CameraEffect::kTracking},
                        {"Internal", CameraEffect::kInternal},
                        {"Tour", CameraEffect::kChained},
                        {"Still", CameraEffect::kInterpolated},
                        {"Off", -1},
                        {"Odd", -1},
                        {"Missing", -1}};
  // The effects are made at position 4, BACK. A configured class can still make nothing, so
  // callers must test the result for null even when the name was found.
  for (const Case& c : cases) {
    const Ref<CameraEffect> effect = CameraEffect::Create(car.Get(), c.name, 4, false);
    if (c.type < 0) {
      EXPECT_TRUE(effect.IsNull()) << c.name;
      continue;
    }
    ASSERT_FALSE(effect.IsNull()) << c.name;
    EXPECT_EQ(effect->GetType(), c.type) << c.name;
    EXPECT_EQ(effect->AttachedObject(), car.Get()) << c.name;
    EXPECT_FALSE(effect->IsTerminated()) << c.name << " has only been stepped by 0";
  }
  EXPECT_TRUE(ReportLines::Has(lines_.Messages(), "Unknown camera effect"));
}

TEST_F(CameraEffectsTest,
       AStaticCameraOnASteepSlopeStaysAboveTheGroundAndTheWaterAndLooksAtItsObject) {
  // The ground has to be in place before an effect is created, because the camera's height depends
  // on it.
  const EffectGround ground(&EffectHillside);
  const Ref<TestEntity> climber = EffectTargetAt({0.0f, 0.0f, 0.0f});
  for (const char* position : {"LEFT", "RIGHT", "BOTTOM", "LEFT FRONT", "FRONT"}) {
    const Ref<CameraEffect> effect =
        CameraEffect::Create(climber.Get(), "Fixed", CameraEffectPositionOf(position), false);
    ASSERT_FALSE(effect.IsNull());
    const Matrix4 camera = effect->GetTransform();
    EXPECT_GE(camera.position.y, EffectHillside(camera.position.x, camera.position.z) - 1e-4f)
        << position;
    // The climber stands at the origin, so the way to it is the negated camera position. A dot
    // product above 0.999 allows about 2.5 degrees of error.
    const Vector3 toObject = (Vector3{} - camera.position).Normalized();
    EXPECT_GT(camera.orientation.Direction().Dot(toObject), 0.999f) << position;
  }
  // To the east, 20 m up the hill, the camera climbs with the ground.
  const Ref<CameraEffect> left = CameraEffect::Create(climber.Get(), "Fixed", 1, false);
  // Equality shows that the camera rests on the slope rather than somewhere above it. It holds
  // only east of x = 5/3, where the ground is higher than the lake.
  EXPECT_NEAR(left->GetTransform().position.y, 3.0f * left->GetTransform().position.x, 1e-3f);
}

TEST_F(CameraEffectsTest, TheTrackingZoomFollowsTheDistanceWithinItsLimits) {
  const Ref<TestEntity> runner = EffectTargetAt({});
  const Ref<CameraEffect> effect = CameraEffect::Create(runner.Get(), "Tracking", 4, false);
  ASSERT_FALSE(effect.IsNull());
  // The tracking camera keeps its place while the runner moves, so the position read once serves
  // as the origin for the distances below.
  const Vector3 camera = effect->GetTransform().position;
  struct Case {
    float distance;
    float fov;
  };
  // 0.7 * 20 / distance: 7 capped at 0.7, 0.07 raised to 0.1, 0.35 as is.
  const Case cases[] = {{2.0f, 0.7f}, {200.0f, 0.1f}, {40.0f, 0.35f}};
  for (const Case& c : cases) {
    Matrix4 at;
    at.SetIdentity();
    at.position = camera + Vector3{0.0f, 0.0f, c.distance};
    runner->Move(at);
    EXPECT_NEAR(effect->GetFOV(), c.fov, 1e-5f) << c.distance;
  }
  // Without an object there is no distance to follow, and the zoom has a fixed value.
  Ref<CameraEffect> alone = CameraEffect::Create(nullptr, "Tracking", 4, false);
  EXPECT_FLOAT_EQ(alone->GetFOV(), 0.5f);
}

TEST_F(CameraEffectsTest, TimedEffectsEndWhenTheirTimeRunsOutUnlessInfinite) {
  const Ref<TestEntity> car = EffectTargetAt({});
  struct Case {
    const char* name;
    float life;
  };
  for (const Case& c : {Case{"Fixed", 10.0f}, Case{"Tracking", 10.0f}, Case{"Internal", 2.0f},
                        Case{"Still", 3.0f}}) {
    for (const bool infinite : {false, true}) {
      const Ref<CameraEffect> effect = CameraEffect::Create(car.Get(), c.name, 0, infinite);
      // The two steps straddle the end of the life: for Fixed they reach 9.99 and then 10.01
      // seconds. An infinite effect passes the same point and goes on.
      effect->Simulate(c.life - 0.01f);
      EXPECT_FALSE(effect->IsTerminated()) << c.name;
      effect->Simulate(0.02f);
      EXPECT_EQ(effect->IsTerminated(), !infinite) << c.name;
    }
  }
}

TEST_F(CameraEffectsTest, AChainPlaysItsEntriesInTurnAndEndsAfterTheLastUnlessInfinite) {
  const Ref<TestEntity> car = EffectTargetAt({});
  for (const bool infinite : {false, true}) {
    const Ref<CameraEffect> made = CameraEffect::Create(car.Get(), "Tour", 4, infinite);
    auto* const chain = dynamic_cast<CameraEffectChained*>(made.Get());
    ASSERT_NE(chain, nullptr);
    const int32_t types[] = {CameraEffect::kStatic, CameraEffect::kTracking, CameraEffect::kStatic};
    for (int32_t entry = 0; entry < 3; ++entry) {
      EXPECT_EQ(chain->Index(), entry);
      ASSERT_NE(chain->Active(), nullptr);
      EXPECT_EQ(chain->Active()->GetType(), types[entry]);
      EXPECT_FALSE(chain->IsTerminated()) << entry;
      // The chain has no camera of its own; it passes on that of the running entry.
      EXPECT_EQ(chain->GetTransform(), chain->Active()->GetTransform());
      // Fixed and Tracking both live for 10 seconds, so one step uses up an entry and moves the
      // chain to the next.
      chain->Simulate(10.0f);
    }
    // The index stays on the last entry instead of running past the end, whether the chain has
    // ended or is infinite.
    EXPECT_EQ(chain->Index(), 2);
    EXPECT_EQ(chain->IsTerminated(), !infinite);
  }
  // An entry naming a missing class ends the chain there.
  const Ref<CameraEffect> broken = CameraEffect::Create(car.Get(), "Broken", 4, true);
  // Fixed runs out after 10 seconds and the next entry can't be made. The chain ends although it
  // was created as infinite, and with no active effect its transform is the identity.
  broken->Simulate(10.0f);
  EXPECT_TRUE(broken->IsTerminated());
  Matrix4 identity;
  identity.SetIdentity();
  EXPECT_EQ(broken->GetTransform(), identity);
}

TEST_F(CameraEffectsTest, ALongChainPlaysItsFirst256EntriesWithOneLine) {
  std::string entries;
  // The first name has no comma before it, so the 300 names form a valid array.
  for (int i = 0; i < 300; ++i) entries += i == 0 ? "\"Fixed\"" : ", \"Fixed\"";
  const GlobalConfigText config(
      "class CfgCameraEffects { class Array { class Fixed { type = 1; };"
      " class Long { type = 3; chain[] = {" +
      entries + "}; }; }; };");
  const Ref<TestEntity> car = EffectTargetAt({});
  const Ref<CameraEffect> made = CameraEffect::Create(car.Get(), "Long", 0, false);
  const auto* const chain = dynamic_cast<const CameraEffectChained*>(made.Get());
  ASSERT_NE(chain, nullptr);
  EXPECT_TRUE(ReportLines::Has(lines_.Lines(), "300 chained effects, the first 256 are played"));
  // Each step ends one entry, so a chain cut to 256 entries finishes well before the 300 steps
  // allowed here.
  for (int i = 0; i < 300 && !made->IsTerminated(); ++i) made->Simulate(10.0f);
  EXPECT_TRUE(made->IsTerminated());
  // Indexes start at 0, so the last entry played is 255.
  EXPECT_EQ(chain->Index(), kMaxChainEntries - 1);
}

TEST_F(CameraEffectsTest, AChainLeadingBackToItselfIsCutWithOneLine) {
  const Ref<TestEntity> car = EffectTargetAt({});
  for (const char* name : {"Loop", "Around"}) {
    // The log already holds the lines of the class tried before, so only what is added after this
    // count is examined.
    const size_t before = lines_.Lines().size();
    const Ref<CameraEffect> effect = CameraEffect::Create(car.Get(), name, 0, false);
    // The outer chain is still made when the nesting is cut; it ends by itself instead of being
    // refused.
    ASSERT_FALSE(effect.IsNull());
    for (int i = 0; i < 3; ++i) effect->Simulate(1.0f);
    const std::vector<std::string> lines = lines_.Lines();
    ASSERT_GE(lines.size(), before + 1) << name;
    EXPECT_NE(lines[before].find("nested more than 8 deep"), std::string::npos) << lines[before];
    EXPECT_TRUE(effect->IsTerminated()) << name;
  }
}

TEST_F(CameraEffectsTest, TheInsideViewShowsItsObjectAndItsOwnFieldOfViewOnlyForANumberedView) {
  const Ref<TestEntity> car = EffectTargetAt({3.0f, 1.0f, 2.0f});
  const Ref<CameraEffect> effect = CameraEffect::Create(car.Get(), "Internal", 0, false);
  ASSERT_FALSE(effect.IsNull());
  EXPECT_TRUE(effect->IsInside());
  EXPECT_EQ(effect->GetTransform().position, (Vector3{3.0f, 1.0f, 2.0f}));
  effect->SetFOV(0.3f);
  // With view 0 the effect answers -1 in place of a field of view and ignores the value just set.
  // The value is kept, though, and appears once a numbered view is chosen.
  EXPECT_FLOAT_EQ(effect->GetFOV(), -1.0f);
  effect->SetTargetIndex(1);
  EXPECT_FLOAT_EQ(effect->GetFOV(), 0.3f);
  // The descriptions are compared by address: the inside view must not share the one an outside
  // effect uses.
  EXPECT_NE(&effect->RenderTargetDescription(),
            &CameraEffect::Create(car.Get(), "Fixed", 0, false)->RenderTargetDescription());
}

// A flight model written below a data root of its own.
class CameraFlightTest : public CameraEffectsTest {
 protected:
  // The old roots are saved before they are replaced. With the temporary folder as the only root,
  // the fx paths in the configuration lead to the models written here.
  void SetUp() override {
    roots_ = platform::DiskPaths().Roots();
    platform::DiskPaths().SetRoots({data_.Path().string()});
    Write("fx/flight.p3d",
          R"({"levels": [{"resolution": 1, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}]},
              {"resolution": "memory", "points": {"camera": [0, 0, -1], "target": [0, 0, 1]},
               "phases": [{"time": 0, "points": {"camera": [0, 2, -10], "target": [0, 0, 0]}},
                          {"time": 0.5, "points": {"camera": [10, 2, 0], "target": [0, 0, 0]}},
                          {"time": 1, "points": {"camera": [0, 2, 10], "target": [0, 1, 0]}}]}]})");
    // This model has the points but no phases, so it loads and yet gives a flight nothing to
    // follow.
    Write("fx/bare.p3d",
          R"({"levels": [{"resolution": 1, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}]},
              {"resolution": "memory", "points": {"camera": [0, 0, 0], "target": [0, 0, 1]}}]})");
  }
  // The flights' models leave the shape bank with their folder: a later
  // test must not find them under these names.
  void TearDown() override {
    // The caches are emptied while the flights' own root is still set, and the old roots come back
    // afterwards.
    GShapeBank().ClearCaches();
    platform::DiskPaths().SetRoots(roots_);
  }
  // A failed assertion leaves only this method, so SetUp goes on to its next line; the test body
  // is then skipped because a fatal failure was recorded.
  void Write(const std::string& path, const char* json) {
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(json, path.c_str(), error);
    ASSERT_TRUE(model) << error;
    const std::filesystem::path file = data_.File(path);
    // The fx folder does not exist in a new temporary folder and must be made before saving.
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(model_builder::SaveModel(*model, file.string().c_str(), 53, error)) << error;
  }

  TempDir data_;
  std::vector<std::string> roots_;
};

TEST_F(CameraFlightTest, AFlightFollowsItsModelsKeyframesAroundTheObjectByTheClock) {
  const Ref<TestEntity> car = EffectTargetAt({100.0f, 0.0f, 50.0f});
  for (const char* name : {"Flight", "Curve"}) {
    const Ref<CameraEffect> made = CameraEffect::Create(car.Get(), name, 0, false);
    auto* const flight = dynamic_cast<CameraEffectInterpolated*>(made.Get());
    ASSERT_NE(flight, nullptr) << name;
    // Phase times are fractions of the duration: 0, 0.5 and 1 of 4 seconds give keys at 0, 2 and
    // 4.
    EXPECT_EQ(flight->KeyTimes(), (std::vector<float>{0.0f, 2.0f, 4.0f})) << name;
    EXPECT_FLOAT_EQ(flight->TimeToLive(), 4.0f);
    // The keys in the object's frame (a negative scale: measured from the
    // model's centre, which is its origin here).
    EXPECT_NEAR(flight->GetTransform().position.x, 100.0f, 1e-3f) << name;
    // The first key has the camera at (0, 2, -10), which added to the object at (100, 0, 50) gives
    // x 100 and z 40.
    EXPECT_NEAR(flight->GetTransform().position.z, 40.0f, 1e-3f) << name;
    flight->Simulate(2.0f);
    flight->Simulate(0.0f);
    // After 2 seconds the second key, (10, 2, 0), gives x 110 and z 50. Only moments that fall on
    // a key are compared, where the straight and the curved flight agree.
    EXPECT_NEAR(flight->GetTransform().position.x, 110.0f, 1e-3f) << name;
    EXPECT_NEAR(flight->GetTransform().position.z, 50.0f, 1e-3f) << name;
    // From 10 m east and 2 m up, the direction to the object has an x of -10 / sqrt(104), about
    // -0.98.
    EXPECT_LT(flight->GetTransform().orientation.Direction().x, -0.95f)
        << name << " looks back at the object";
    flight->Simulate(2.0f);
    EXPECT_TRUE(flight->IsTerminated());
  }
}

TEST_F(CameraFlightTest, AModelWithoutWhatAFlightNeedsFliesStillForItsDurationWithTheReasonLogged) {
  const Ref<TestEntity> car = EffectTargetAt({});
  struct Case {
    const char* name;
    const char* line;  // null: none
    float duration;
  };
  const Case cases[] = {{"Still", nullptr, 3.0f},
                        {"Lost", "Camera shape fx\\nowhere.p3d not found", 2.0f},
                        {"Bare", "No animation in fx\\bare.p3d", 5.0f}};
  for (const Case& c : cases) {
    const Ref<CameraEffect> made = CameraEffect::Create(car.Get(), c.name, 0, false);
    auto* const flight = dynamic_cast<CameraEffectInterpolated*>(made.Get());
    ASSERT_NE(flight, nullptr) << c.name;
    // The fallback has two keys, at the start and at the end, so the effect still lasts its
    // configured time and a script waiting for its end is not held up.
    EXPECT_EQ(flight->KeyTimes(), (std::vector<float>{0.0f, c.duration})) << c.name;
    EXPECT_FLOAT_EQ(flight->TimeToLive(), c.duration) << c.name;
    if (c.line != nullptr) {
      EXPECT_TRUE(ReportLines::Has(lines_.Lines(), c.line)) << c.line;
    }
  }
}

TEST_F(CameraFlightTest, AFlightModelsPhasesNameOnlyPointsItsLevelHas) {
  std::string error;
  const Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [{"resolution": "memory", "points": {"camera": [0, 0, 0]},
           "phases": [{"time": 0, "points": {"camera": [1, 0, 0], "eye": [0, 1, 0]}}]}]})",
      "fx/typo.p3d", error);
  // The level defines only the camera point, so the phase's eye is refused when the model is
  // built, and the error gives the path to the wrong name.
  EXPECT_FALSE(model);
  EXPECT_NE(error.find("phases.points.eye"), std::string::npos) << error;
}

// Saved through the archive and loaded in its two passes.
Ref<CameraEffect> EffectRoundTrip(Ref<CameraEffect> effect) {
  ParamArchiveSave save(1);
  EXPECT_EQ(SerializeCameraEffectRef(save, "effect", effect, 1), LSOK);
  QOStrStream out;
  EXPECT_TRUE(save.SaveStream(out));
  QIStrStream in(out.GetData(), static_cast<int32_t>(out.GetTotal()));
  ParamArchiveLoad load;
  EXPECT_TRUE(load.LoadStream(in));
  Ref<CameraEffect> loaded;
  // The passes must run in this order and on the same reference, since the second continues with
  // what the first left in it.
  for (const int pass : {1, 2}) {
    load.SetPass(pass);
    EXPECT_EQ(SerializeCameraEffectRef(load, "effect", loaded, 1), LSOK);
  }
  return loaded;
}

TEST_F(CameraEffectsTest, EveryTypeComesBackFromTheArchiveWithItsTimeAndState) {
  const Ref<TestEntity> car = EffectTargetAt({5.0f, 0.0f, 5.0f});
  for (const char* name : {"Fixed", "Tracking", "Internal", "Still", "Tour"}) {
    const Ref<CameraEffect> effect = CameraEffect::Create(car.Get(), name, 4, false);
    // The step is shorter than the shortest life here, the 2 seconds of Internal, so what is saved
    // is an effect in progress.
    effect->Simulate(1.5f);
    const Ref<CameraEffect> loaded = EffectRoundTrip(effect);
    ASSERT_FALSE(loaded.IsNull()) << name;
    EXPECT_EQ(loaded->GetType(), effect->GetType()) << name;
    // Effects without a time of their own, for which the cast gives null, skip this comparison.
    if (const auto* const timed = dynamic_cast<const CameraEffectTimed*>(effect.Get())) {
      const auto* const back = dynamic_cast<const CameraEffectTimed*>(loaded.Get());
      ASSERT_NE(back, nullptr);
      EXPECT_FLOAT_EQ(back->TimeToLive(), timed->TimeToLive()) << name;
      EXPECT_FALSE(back->Infinite());
    }
    if (effect->GetType() != CameraEffect::kInternal) {
      EXPECT_EQ(loaded->GetTransform(), effect->GetTransform()) << name;
    }
  }
  // A chain comes back at its entry with the running effect.
  const Ref<CameraEffect> tour = CameraEffect::Create(car.Get(), "Tour", 4, true);
  // The first step finishes Fixed and moves to Tracking at index 1; the second uses 4 of its 10
  // seconds, which leaves the 6 expected after loading.
  tour->Simulate(10.0f);
  tour->Simulate(4.0f);
  const Ref<CameraEffect> loaded = EffectRoundTrip(tour);
  const auto* const chain = dynamic_cast<const CameraEffectChained*>(loaded.Get());
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->Index(), 1);
  ASSERT_NE(chain->Active(), nullptr);
  EXPECT_EQ(chain->Active()->GetType(), CameraEffect::kTracking);
  EXPECT_FLOAT_EQ(dynamic_cast<const CameraEffectTimed*>(chain->Active())->TimeToLive(), 6.0f);
  EXPECT_FALSE(chain->IsTerminated());
}

TEST_F(CameraEffectsTest, AnEffectWhoseSavedTimeIsNoNumberLoadsAsEnded) {
  const Ref<CameraEffect> effect = CameraEffect::Create(nullptr, "Fixed", 0, false);
  // Comparisons with NaN are false, so a test for a time at or below zero never succeeds once NaN
  // has entered the remaining time. Loading has to catch this case, or the effect would run
  // forever.
  effect->Simulate(std::nanf(""));
  ASSERT_FALSE(effect->IsTerminated()) << "a time that is no number never runs out by itself";
  const Ref<CameraEffect> loaded = EffectRoundTrip(effect);
  ASSERT_FALSE(loaded.IsNull());
  EXPECT_TRUE(loaded->IsTerminated());
}

TEST_F(CameraEffectsTest, ASavedEffectOfAnUnknownTypeLoadsAsNone) {
  ParamArchiveSave save(1);
  ParamArchive child;
  ASSERT_TRUE(save.OpenSubclass("effect", child));
  // The archive is written by hand because Create makes no effect of an unknown type. Here 7
  // stands for a type the loader does not know.
  int32_t type = 7;
  ASSERT_EQ(child.SerializeInt("type", type, 1), LSOK);
  // The subclass is closed before the archive is written out.
  save.CloseSubclass(child);
  QOStrStream out;
  ASSERT_TRUE(save.SaveStream(out));
  QIStrStream in(out.GetData(), static_cast<int32_t>(out.GetTotal()));
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in));
  load.SetPass(1);
  Ref<CameraEffect> loaded;
  // An unknown type is no load error: the result is LSOK with a null reference and a message, so
  // callers must check the reference and not only the status.
  EXPECT_EQ(SerializeCameraEffectRef(load, "effect", loaded, 1), LSOK);
  EXPECT_TRUE(loaded.IsNull());
  EXPECT_TRUE(ReportLines::Has(lines_.Messages(), "Unknown camera effect"));
}

}  // namespace
}  // namespace vorn::test
