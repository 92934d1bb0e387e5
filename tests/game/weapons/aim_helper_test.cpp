/*
 * Runs the aim helper against a small invented scene instead of a game world. The helper asks its
 * owner for eye, camera, weapon and optics, and for the objects along a line; FixtureAimer answers
 * from plain fields and a list of spheres, and records each line query. A test fills the scene,
 * parses a parameter text, begins the aim and then reads the target or collects the snap steps.
 * The helper keeps a reference to the aimer, so changes to the scene between calls affect its next
 * answers. The steps are turns relative to the current aim, and the aimer does not turn by itself.
 */
#include "game/weapons/aim_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/math/scalar.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "tests/entities/entity_fixtures.h"

namespace {

// A body of the fixture scene: a sphere the line queries meet, and for a
// creature its state and bones.
struct SceneBody {
  Ref<Object> object;
  Vector3 centre;
  // Used by the line queries alone; the bones are separate points in world space and do not follow
  // from the centre or the radius.
  float radius = 0.5f;
  bool creature = false;
  bool dead = false;
  bool animal = false;
  std::map<std::string, Vector3> bones;
};

struct LineQuery {
  float radius;
  AimLineQuery kind;
};

// An aimer at the origin looking and aiming along +z, over a scene of
// spheres; the world's player is not part of the scene.
class FixtureAimer final : public AimHelperOwner {
 public:
  Vector3 eye{0.0f, 1.7f, 0.0f};
  Vector3 camera{0.0f, 0.0f, 1.0f};
  Vector3 weaponDirection{0.0f, 0.0f, 1.0f};
  Vector3 weaponPosition{0.0f, 1.5f, 0.0f};
  // Empty means the weapon has no optics, which is a different case from optics with a small zoom.
  std::optional<float> opticsZoomMin;
  std::vector<SceneBody> bodies;
  // Mutable because ObjectsAlong is const in the interface but has to record its calls, oldest
  // first.
  mutable std::vector<LineQuery> queries;

  // Appends a sphere and, for a creature, three bones at 0.4 below, at and 0.4 above its centre.
  // The returned reference points into the vector, so it must be used before the next Add, which
  // may move the elements.
  SceneBody& Add(const Vector3& centre, bool creature) {
    SceneBody body;
    body.object = new Object(new LODShape, CreationRecord{}, true);
    body.centre = centre;
    body.creature = creature;
    if (creature) {
      body.bones["pelvis"] = centre + Vector3{0.0f, -0.4f, 0.0f};
      body.bones["spine"] = centre + Vector3{0.0f, 0.0f, 0.0f};
      body.bones["head"] = centre + Vector3{0.0f, 0.4f, 0.0f};
    }
    bodies.push_back(body);
    return bodies.back();
  }

  Vector3 EyePosition() const override { return eye; }
  Vector3 CameraDirection() const override { return camera; }
  Vector3 WeaponDirection() const override { return weaponDirection; }
  Vector3 WeaponPosition() const override { return weaponPosition; }
  std::optional<float> OpticsZoomMin() const override { return opticsZoomMin; }

  // Finds the spheres that a thick line meets, nearest first, since the helper takes the order as
  // the order of hits. The kind is recorded but does not change the result.
  std::vector<Object*> ObjectsAlong(const Vector3& from, const Vector3& to, float radius,
                                    AimLineQuery kind) const override {
    queries.push_back(LineQuery{radius, kind});
    std::vector<std::pair<float, Object*>> met;
    const Vector3 along = to - from;
    for (const SceneBody& body : bodies) {
      // t is the place of the closest approach as a fraction of the line, and the clamp measures
      // bodies behind the start or past the end from that end point. The two ends must differ,
      // because the squared length is the divisor.
      const float t = std::clamp((body.centre - from).Dot(along) / along.SquaredSize(), 0.0f, 1.0f);
      // The line's thickness is added to the sphere's radius. For a line from (0, 1.7, 0) along +z
      // with radius 0.3, a body at (0.5, 1.4, 10) is about 0.58 away, within 0.5 + 0.3 = 0.8, and
      // is met.
      if ((from + along * t).Distance(body.centre) <= body.radius + radius) met.emplace_back(t, body.object.Get());
    }
    // Compares the fraction alone; the default order of pairs would fall back on pointer values
    // for equal distances.
    std::sort(met.begin(), met.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Object*> objects;
    for (const auto& [t, object] : met) objects.push_back(object);
    return objects;
  }

  bool IsCreature(const Object& object) const override { return Find(object).creature; }
  bool IsDead(const Object& creature) const override { return Find(creature).dead; }
  bool IsAnimal(const Object& creature) const override { return Find(creature).animal; }
  Vector3 PositionOf(const Object& creature) const override { return Find(creature).centre; }
  std::optional<Vector3> BonePosition(const Object& creature, std::string_view bone) const override {
    const SceneBody& body = Find(creature);
    const auto found = body.bones.find(std::string(bone));
    if (found == body.bones.end()) return std::nullopt;
    return found->second;
  }

 private:
  // Looks a body up by the address of its object. The object must be one of this scene, as the
  // result is dereferenced directly; ObjectsAlong returns no others.
  const SceneBody& Find(const Object& object) const {
    return *std::find_if(bodies.begin(), bodies.end(),
                         [&](const SceneBody& body) { return body.object.Get() == &object; });
  }
};

// The two marked places are filled in by Parameters. Keys left out here, such as the crosshair
// width and the distances, keep their defaults, and some tests rely on those values.
constexpr const char* kParameters = R"(
class CfgAimHelperParameters {
  class TargetSnapping {
    enabled = 1;
    humanBonePairs[] = {"pelvis", "spine", "head"};
    animalBonePairs[] = {"spine", "head"};
    dynamicRecalcDuringSnapAnim = %DYNAMIC%;
    %FRAMES%
  };
  class ScopeSlowing {
    enabled = 1;
    minScopeZoom = 1.5;
  };
};
)";

std::string Parameters(bool dynamic, const std::string& frames = "") {
  std::string text = kParameters;
  // 9 and 8 are the lengths of the two markers. Each marker has to occur in the text, since the
  // position found is used without a test, and a changed marker needs its length changed too.
  text.replace(text.find("%DYNAMIC%"), 9, dynamic ? "1" : "0");
  text.replace(text.find("%FRAMES%"), 8, frames);
  return text;
}

class AimHelperTest : public ::testing::Test {
 protected:
  // Parses a new configuration and returns its helper class. The old entry is released before the
  // file is cleared, because it refers into that file. The returned pointer belongs to entry_ and
  // ends with the next Load, so a helper should not be used beyond that.
  const ParamEntry* Load(const std::string& text) {
    entry_ = ParamEntryPtr();
    config_.Clear();
    entities_test::ParseConfig(config_, text);
    entry_ = config_.FindEntry("CfgAimHelperParameters");
    return entry_.GetPointer();
  }

  ~AimHelperTest() override { entry_ = ParamEntryPtr(); }

  ParamFile config_;
  ParamEntryPtr entry_;
  FixtureAimer aimer_;
};

// A null class is a valid argument: both aids are then disabled, while the other values still hold
// their defaults.
TEST_F(AimHelperTest, WithoutTheClassBothAidsAreOffAndTheKeysKeepTheirDefaults) {
  const AimHelper helper(aimer_, nullptr);
  EXPECT_FALSE(helper.DebugDraw());
  EXPECT_FALSE(helper.SnappingParameters().enabled);
  EXPECT_FALSE(helper.ScopeSlowingParameters().enabled);
  EXPECT_FLOAT_EQ(helper.SnappingParameters().crosshairWidth, 0.3f);
  EXPECT_FLOAT_EQ(helper.SnappingParameters().aimMinDistance, 3.0f);
  EXPECT_FLOAT_EQ(helper.SnappingParameters().aimMaxDistance, 45.0f);
  EXPECT_EQ(helper.SnappingParameters().framesPerSnapAnim, 15);
  EXPECT_TRUE(helper.SnappingParameters().dynamicRecalcDuringSnapAnim);
  EXPECT_FLOAT_EQ(helper.ScopeSlowingParameters().speedMultiplier, 0.3f);
  EXPECT_FLOAT_EQ(helper.ScopeSlowingParameters().maxInputSpeed, 1.0f);
  EXPECT_FLOAT_EQ(helper.ScopeSlowingParameters().aimMinDistance, 3.0f);
  EXPECT_FLOAT_EQ(helper.ScopeSlowingParameters().aimMaxDistance, 45.0f);
  EXPECT_FLOAT_EQ(helper.ScopeSlowingParameters().minScopeZoom, 1.0f);
}

TEST_F(AimHelperTest, WithoutFramesPerSnapAnimASnapLastsFifteenFramesAndTurnsOntoTheBones) {
  aimer_.Add(Vector3{0.5f, 1.4f, 10.0f}, true);
  AimHelper helper(aimer_, Load(Parameters(false)));
  helper.BeginAim();
  ASSERT_EQ(helper.Target(), aimer_.bodies[0].object.Get());
  float pitch = 0.0f;
  float yaw = 0.0f;
  int frames = 0;
  // The limit of 100 keeps a snap that does not finish from hanging the test; the count below then
  // reports it.
  while (helper.IsSnapping() && frames < 100) {
    // The weapon's direction stays unchanged here, so the sum of the steps must equal the whole
    // turn from the starting direction.
    const AimSnapStep step = helper.ComputeSnapStep(0.016f);
    pitch += step.pitch;
    yaw += step.yaw;
    ++frames;
  }
  EXPECT_EQ(frames, 15);
  // The aim line at the creature's distance passes the spine-head segment
  // at the weapon's height: the snap point is straight over there.
  const Vector3 offset = Vector3{0.5f, 1.5f, 10.0f} - aimer_.weaponPosition;
  // The spine is at height 1.4 and the head at 1.8, so the weapon's height of 1.5 falls between
  // them and the snap point is (0.5, 1.5, 10). The offset (0.5, 0, 10) is level, which makes the
  // pitch 0 and the turn about 0.05 radians.
  EXPECT_NEAR(yaw, offset.HeadingAngle(), 1e-3f);
  EXPECT_NEAR(pitch, offset.ElevationAngle(), 1e-3f);
  EXPECT_EQ(helper.Target(), aimer_.bodies[0].object.Get()) << "a finished snap keeps its target";
}

TEST_F(AimHelperTest, AFramesPerSnapAnimOfZeroOrLessSnapsInOneFrameWithFiniteSteps) {
  aimer_.Add(Vector3{0.5f, 1.4f, 10.0f}, true);
  for (const bool dynamic : {false, true}) {
    for (const char* frames : {"framesPerSnapAnim = 0;", "framesPerSnapAnim = -3;"}) {
      SCOPED_TRACE(std::string(frames) + (dynamic ? " dynamic" : " fixed"));
      // A new helper for each of the four combinations, made after Load has replaced the
      // configuration, so nothing carries over from the previous round.
      AimHelper helper(aimer_, Load(Parameters(dynamic, frames)));
      helper.BeginAim();
      ASSERT_TRUE(helper.IsSnapping());
      const AimSnapStep step = helper.ComputeSnapStep(0.016f);
      // Dividing the turn by a frame count of zero would give an infinite or undefined step, which
      // would spoil any aim it is added to.
      EXPECT_TRUE(std::isfinite(step.pitch) && std::isfinite(step.yaw));
      EXPECT_NEAR(step.yaw, Vector3(0.5f, 0.0f, 10.0f).HeadingAngle(), 1e-3f);
      EXPECT_FALSE(helper.IsSnapping());
    }
  }
}

TEST_F(AimHelperTest, ADynamicSnapFollowsTheCreatureAndEndsOnIt) {
  aimer_.Add(Vector3{0.5f, 1.4f, 10.0f}, true);
  AimHelper helper(aimer_, Load(Parameters(true)));
  helper.BeginAim();
  float yaw = aimer_.weaponDirection.HeadingAngle();
  while (helper.IsSnapping()) {
    // The creature steps sideways while the aim turns; the aimer turns by
    // each step as the soldier would.
    for (auto& [name, bone] : aimer_.bodies[0].bones) bone.x += 0.02f;
    // The sphere moves along with the bones so that the line queries keep meeting the creature
    // where its bones are. At 0.02 a step it would be 0.3 further after fifteen steps, well beyond
    // the tolerance for a snap still aimed at the first point.
    aimer_.bodies[0].centre.x += 0.02f;
    yaw += helper.ComputeSnapStep(0.016f).yaw;
    // Turns the collected yaw back into a direction: 0 is +z and a positive yaw leans towards -x.
    // The next step is computed from this direction, so without the update the helper would see an
    // aim that never turned.
    aimer_.weaponDirection = Vector3{-std::sin(yaw), 0.0f, std::cos(yaw)};
  }
  // Reading the spine is enough, because all three bones share the same x and z and the heading
  // ignores height.
  const Vector3 offset = aimer_.bodies[0].bones["spine"] - aimer_.weaponPosition;
  EXPECT_NEAR(yaw, offset.HeadingAngle(), 2e-3f);
}

TEST_F(AimHelperTest, ADeadCreatureInFrontOfALivingOneIsSkipped) {
  // It is met by the search but stands aside of the view to the living one: the line from the eye
  // to (0.5, 1.5, 10) passes about 0.7 from its centre, outside its radius of 0.5.
  SceneBody& dead = aimer_.Add(Vector3{-0.4f, 1.4f, 6.0f}, true);
  dead.dead = true;
  aimer_.Add(Vector3{0.5f, 1.4f, 10.0f}, true);
  AimHelper helper(aimer_, Load(Parameters(false)));
  helper.BeginAim();
  EXPECT_EQ(helper.Target(), aimer_.bodies[1].object.Get());
  ASSERT_FALSE(aimer_.queries.empty());
  EXPECT_EQ(aimer_.queries.front().kind, AimLineQuery::Search);
  // The search uses the default crosshair width of 0.3, which the parameter text does not set.
  EXPECT_FLOAT_EQ(aimer_.queries.front().radius, 0.3f);

  // The same scene with the front one alive: it is the first hit.
  aimer_.bodies[0].dead = false;
  // The target is chosen when an aim begins, so the aim has to end and begin again for the changed
  // scene to count.
  helper.EndAim();
  helper.BeginAim();
  EXPECT_EQ(helper.Target(), aimer_.bodies[0].object.Get());
}

TEST_F(AimHelperTest, AWallBetweenTheEyeAndTheBonesGivesNoTarget) {
  aimer_.Add(Vector3{0.5f, 1.4f, 10.0f}, true);
  // Placed on the line of sight: from the eye (0, 1.7, 0) to the snap point (0.5, 1.5, 10) the
  // line is at (0.25, 1.6) halfway. That is 0.25 from this centre, inside the radius of 0.3.
  aimer_.Add(Vector3{0.0f, 1.6f, 5.0f}, false).radius = 0.3f;
  AimHelper helper(aimer_, Load(Parameters(false)));
  helper.BeginAim();
  EXPECT_EQ(helper.Target(), nullptr);
  EXPECT_FALSE(helper.IsSnapping());
  const auto sight = std::find_if(aimer_.queries.begin(), aimer_.queries.end(),
                                  [](const LineQuery& query) { return query.kind == AimLineQuery::Sight; });
  ASSERT_NE(sight, aimer_.queries.end());
  // The sight check uses a much thinner line than the search, so an obstacle has to be in the way
  // itself and not merely near the crosshair.
  EXPECT_FLOAT_EQ(sight->radius, 0.01f);
  Vector3 point;
  // The same search called directly, with the default width and distances, gives the same answer
  // as the aim did.
  EXPECT_EQ(helper.FindTarget(0.3f, 3.0f, 45.0f, point), nullptr);
}

TEST_F(AimHelperTest, BoneNamesAreAChainOfSegments) {
  SceneBody& creature = aimer_.Add(Vector3{0.0f, 0.0f, 10.0f}, true);
  // pelvis-spine lies low, spine-head high: with disjoint pairs only the
  // low one would count.
  creature.bones = {{"pelvis", Vector3{0.0f, 0.2f, 10.0f}},
                    {"spine", Vector3{0.0f, 0.6f, 10.0f}},
                    {"head", Vector3{0.0f, 2.6f, 10.0f}}};
  AimHelper helper(aimer_, Load(Parameters(false)));
  const Vector3 chained = helper.ClosestBonePoint(*creature.object, false);
  // The aim line at this distance is at height 1.5, which lies on the spine-head segment from 0.6
  // to 2.6. With pelvis-spine alone the closest point would be the spine at 0.6.
  EXPECT_NEAR(chained.y, 1.5f, 1e-3f);

  // A name the skeleton lacks drops both segments it is part of.
  creature.bones.erase("spine");
  // Both human segments need the spine, so no segment is left, and the zero vector is the answer
  // for "no point".
  EXPECT_EQ(helper.ClosestBonePoint(*creature.object, false), Vector3{});
  creature.bones["spine"] = Vector3{0.0f, 0.6f, 10.0f};
  creature.bones.erase("head");
  // Without the head the pelvis-spine segment remains, and its end nearest to height 1.5 is the
  // spine at 0.6.
  EXPECT_NEAR(helper.ClosestBonePoint(*creature.object, false).y, 0.6f, 1e-4f);

  // An animal uses its own list.
  creature.animal = true;
  // The animal list names spine and head, and the head is still missing. The pelvis and spine
  // would make a human segment, so a zero vector shows that the human list was not used.
  EXPECT_EQ(helper.ClosestBonePoint(*creature.object, false), Vector3{});
}

TEST_F(AimHelperTest, ScopeSlowingNeedsTheAimOpticsThatZoomFarAndACreature) {
  aimer_.Add(Vector3{0.0f, 1.6f, 10.0f}, true);
  AimHelper helper(aimer_, Load(Parameters(false)));
  struct Case {
    const char* what;
    bool aiming;
    std::optional<float> zoom;
    float expected;
  };
  // An expected 1 leaves the input speed as it is, and 0.3 is the default multiplier. The third
  // row sits exactly on the minimum of 1.5, which is not enough: the zoom must be greater.
  const Case cases[] = {
      {"not aiming, creature under the crosshair", false, 4.0f, 1.0f},
      {"aiming through far optics", true, 4.0f, 0.3f},
      {"aiming, optics zoom not above the minimum", true, 1.5f, 1.0f},
      {"aiming without optics", true, std::nullopt, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    aimer_.opticsZoomMin = c.zoom;
    if (c.aiming) helper.BeginAim();
    EXPECT_FLOAT_EQ(helper.GetScopeSlowing(), c.expected);
    helper.EndAim();
  }
  aimer_.opticsZoomMin = 4.0f;
  // The camera turns away while the weapon still points at the creature, so the result shows that
  // the crosshair follows the camera.
  aimer_.camera = Vector3{1.0f, 0.0f, 0.0f};
  helper.BeginAim();
  EXPECT_FLOAT_EQ(helper.GetScopeSlowing(), 1.0f) << "nothing under the crosshair";
}

TEST_F(AimHelperTest, EndingTheAimBeforeTheSnapIsDoneDropsTheTargetAndTheNextAimSearchesAgain) {
  aimer_.Add(Vector3{0.5f, 1.4f, 10.0f}, true);
  AimHelper helper(aimer_, Load(Parameters(false)));
  helper.BeginAim();
  ASSERT_NE(helper.Target(), nullptr);
  // One step of fifteen, so the snap is still under way when the aim ends. A target would be kept
  // had the snap been finished first.
  helper.ComputeSnapStep(0.016f);
  helper.EndAim();
  EXPECT_EQ(helper.Target(), nullptr);
  EXPECT_FALSE(helper.IsActive());

  // The old creature is removed after EndAim has dropped the target, so the helper does not hold
  // an object that has left the scene.
  aimer_.bodies.clear();
  aimer_.Add(Vector3{-0.5f, 1.4f, 12.0f}, true);
  helper.BeginAim();
  EXPECT_EQ(helper.Target(), aimer_.bodies[0].object.Get());
  // The step taken in the first aim must not count towards the new snap, which would otherwise end
  // a frame early.
  EXPECT_EQ(helper.SnapFramesDone(), 0);
}

}  // namespace
