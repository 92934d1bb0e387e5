// The ground test of a character against contacts the landscape gives: a
// living character takes the last ground and water contact within its step
// down, a dead one every touching contact; water depth starts and stops
// swimming; the surface gives audibility and visibility; the legs shear on
// a slope.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "entities/ai_noise.h"
#include "game/characters/man/man.h"
#include "objects/object_network.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/objects/inert_object_landscape.h"
#include "textures/surface_info.h"
#include "textures/texture.h"

namespace man_ground_contact_test {
namespace {

// Feeds hand-written contact lists to a character's ground test and checks height, swimming,
// surface values and legs. The fixture's server and landscape objects install themselves globally,
// so the character reaches them as it would the real ones. A contact's depth is measured from a
// probe height that depends on the caller: 0.5 m walking, 1 m swimming and 0.05 m when placing.
// Depth less probe is thus the lift, or for water how deep the feet are. The legs' transform is
// also tested alone, as a static function of orientation, gradients and on-land factor.
class ContactServer final : public ObjectNetwork {
 public:
  ContactServer() { InstallObjectNetwork(this); }
  ~ContactServer() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  // Tests flip this to play a client; the swimming start depends on it.
  bool server = true;
};

// The contacts the test lists, whatever the state.
class ScriptedGround final : public vorn::test::InertObjectLandscape {
 public:
  ScriptedGround() { InstallObjectLandscape(this); }
  ~ScriptedGround() override { InstallObjectLandscape(nullptr); }
  void CharacterGroundCollision(std::vector<GroundTouch>& out, const Object&, const ObjectVisualState&,
                                float above) override {
    // Records the height the character probes from, which shows whether it asked as a walker or as
    // a swimmer.
    probes.push_back(above);
    // The probe height does not alter the scripted contacts, so a test has to write depths that
    // suit the probe in use. The contacts are appended, and what the caller already had in out
    // stays.
    out.insert(out.end(), touches.begin(), touches.end());
  }
  std::vector<GroundTouch> touches;
  std::vector<float> probes;
};

class NamedSurface final : public Texture {
 public:
  // Only the kneeling visibility is set, so a test reading visibility has to make the character
  // kneel first.
  NamedSurface(const char* name, float audibility, float visibleKneel) : Texture(name) {
    info_.entryName = name;
    info_.audibility = audibility;
    info_.visibleKneel = visibleKneel;
  }
  // Hands out the address of a member, valid only as long as the surface itself.
  const SurfaceInfo* Surface() const override { return &info_; }

 private:
  SurfaceInfo info_;
};

// The slope of 0.1 along x marks the contact: finding it in groundGradientX shows that this
// contact was taken. Without a surface the pointer stays null.
GroundTouch Ground(float depth, const Texture* surface = nullptr) {
  GroundTouch touch;
  touch.depth = depth;
  touch.surface = surface;
  touch.slopeX = 0.1f;
  return touch;
}

GroundTouch Water(float depth) {
  GroundTouch touch;
  touch.depth = depth;
  touch.water = true;
  return touch;
}

class ContactMan final : public Man {
 public:
  explicit ContactMan(ManType& type) : Man(type, true, CreationRecord{}) {}
};

class ManGroundContactTest : public man_type_test::ManTypeTest {
 protected:
  ManGroundContactTest() {
    // Entered before UseMen, whose config names this model.
    EnterSurvivorModel("test\\contact_survivor");
    UseMen("class Contact: ManBase { model = \"test\\contact_survivor\"; armor = 1; };");
  }
  // A new character for each case at a fixed place, so no swimming flag, speed or damage carries
  // over.
  Ref<ContactMan> MakeMan() {
    Ref<ContactMan> man(new ContactMan(*static_cast<ManType*>(BoundType("Contact"))));
    man->ManState().SetPosition(Vector3(10, 5, 10));
    return man;
  }
  float Y(const ContactMan& man) const { return man.ManState().Position().y; }

  ContactServer server_;
  ScriptedGround ground_;
};

TEST_F(ManGroundContactTest, ALivingCharacterStandsOnItsLastGroundContactWithinItsStepDown) {
  struct Case {
    const char* name;
    std::vector<GroundTouch> touches;
    float forwardSpeed;
    bool dead;
    bool onLand;
    float lifted;
  };
  // A contact's lift is its depth less the probe of 0.5 m.
  const Case cases[] = {
      {"one contact 0.1 m under the feet", {Ground(0.6f)}, 0.0f, false, true, 0.1f},
      {"the last contact counts, not the deepest", {Ground(0.9f), Ground(0.4f)}, 0.0f, false, true, -0.1f},
      {"0.6 m down is beyond the step down", {Ground(-0.1f)}, 0.0f, false, false, 0.0f},
      {"at 2 m/s a 0.1 s step reaches 0.7 m down", {Ground(-0.1f)}, 2.0f, false, true, -0.6f},
      {"a dead body counts every touching contact", {Ground(0.9f), Ground(0.4f)}, 0.0f, true, true, 0.4f},
      {"a dead body ignores a contact above it", {Ground(-0.1f)}, 0.0f, true, false, 0.0f},
  };
  // At rest the step down reaches 0.5 m, so a depth of -0.1, which is 0.6 m down, is out of reach;
  // 2 m/s for 0.1 s adds 0.2 m and brings it in. With depths 0.9 and 0.4 a living body takes the
  // last, 0.4 - 0.5 = -0.1, and a dead one the deepest, 0.9 - 0.5 = 0.4.
  for (const Case& c : cases) {
    Ref<ContactMan> man = MakeMan();
    if (c.dead) man->SetDamageRaw(1.0f);
    ManVisualState& state = man->ManState();
    // The speed points along the state's own facing, since it is the forward speed that lengthens
    // the step down.
    state.SetSpeed(state.Transform().orientation.Direction() * c.forwardSpeed);
    ground_.touches = c.touches;
    const float before = Y(*man);
    man->GroundTest(state, 0.0f, 0.1f, true);
    EXPECT_EQ(man->IsOnLand(), c.onLand) << c.name;
    EXPECT_NEAR(Y(*man) - before, c.lifted, 1e-5f) << c.name;
    // Without an accepted contact there is no gradient to compare.
    if (c.onLand) {
      EXPECT_NEAR(man->groundGradientX, 0.1f, 1e-6f) << c.name;
    }
  }
}

TEST_F(ManGroundContactTest, WaterDepthStartsAndStopsSwimmingOnTheServer) {
  struct Case {
    const char* name;
    std::vector<GroundTouch> touches;
    bool swimmingBefore;
    float damage;
    bool server;
    bool swimming;
  };
  // A water contact's depth less the probe is how deep the feet are; a
  // swimmer probes 1 m.
  const Case cases[] = {
      {"1.5 m deep with usable legs", {Ground(0.5f), Water(2.0f)}, false, 0.0f, true, true},
      {"1.3 m deep", {Ground(0.5f), Water(1.8f)}, false, 0.0f, true, false},
      {"3 m deep with broken legs", {Water(3.5f)}, false, 0.99f, true, false},
      {"1.5 m deep on a client", {Ground(0.5f), Water(2.0f)}, false, 0.0f, false, false},
      {"a swimmer 0.6 m deep over ground", {Ground(1.0f), Water(1.6f)}, true, 0.0f, true, false},
      {"a swimmer 0.6 m deep without ground", {Water(1.6f)}, true, 0.0f, true, true},
      {"a swimmer 0.8 m deep over ground", {Ground(1.0f), Water(1.8f)}, true, 0.0f, true, true},
  };
  // Starting needs more depth than staying: a walker at 1.3 m keeps walking, while a swimmer at
  // 0.8 m keeps swimming. The gap stops the state from flickering near one depth. Shallow water
  // alone does not end the swim either, as the 0.6 m rows show: there must be ground to stand on.
  for (const Case& c : cases) {
    Ref<ContactMan> man = MakeMan();
    // 0.99 breaks the legs but stays under the 1 that means dead, so the row tests the legs and
    // not death.
    man->SetDamageRaw(c.damage);
    man->swimming = c.swimmingBefore;
    server_.server = c.server;
    ground_.touches = c.touches;
    man->GroundTest(man->ManState(), 0.0f, 0.1f, true);
    EXPECT_EQ(man->swimming, c.swimming) << c.name;
    // Holds in all rows, the client's too: being in water follows from the contact, whether or not
    // the character swims.
    EXPECT_TRUE(man->IsInWater()) << c.name;
  }
  server_.server = true;
  // The loop has recorded a probe height per case; they are dropped so that the count below covers
  // one ground test.
  ground_.probes.clear();
  Ref<ContactMan> swimmer = MakeMan();
  swimmer->swimming = true;
  ground_.touches = {Water(2.0f)};
  swimmer->GroundTest(swimmer->ManState(), 0.0f, 0.1f, true);
  // The contact's 2 m less the swimmer's probe of 1 m.
  EXPECT_NEAR(swimmer->waterDepth, 1.0f, 1e-6f);
  ASSERT_EQ(ground_.probes.size(), 1u);
  EXPECT_FLOAT_EQ(ground_.probes[0], 1.0f) << "a swimmer probes from 1 m";
}

TEST_F(ManGroundContactTest, TheSurfaceGivesItsValuesAndAContactWithoutOneKeepsTheName) {
  const NamedSurface gravel("gravel", 0.4f, 0.7f);
  Ref<ContactMan> man = MakeMan();
  // Position 1 selects visibleKneel, the one visibility the test surface sets.
  man->bodyPosition = 1;
  ground_.touches = {Ground(0.5f, &gravel)};
  man->GroundTest(man->ManState(), 0.0f, 0.1f, true);
  EXPECT_FLOAT_EQ(man->surfaceAudibility, 0.4f);
  EXPECT_FLOAT_EQ(man->surfaceVisibility, 0.7f) << "the kneeling value";
  EXPECT_STREQ(man->surfaceName.CStr(), "gravel");

  // The same character is used again, so the name gravel is still there to be kept while both
  // values fall back to 1.
  ground_.touches = {Ground(0.5f)};
  man->GroundTest(man->ManState(), 0.0f, 0.1f, true);
  EXPECT_FLOAT_EQ(man->surfaceAudibility, 1.0f);
  EXPECT_FLOAT_EQ(man->surfaceVisibility, 1.0f);
  EXPECT_STREQ(man->surfaceName.CStr(), "gravel") << "no texture: the name stays";

  // The ground contact has a surface of its own, yet the water contact decides the name.
  ground_.touches = {Ground(0.5f, &gravel), Water(0.7f)};
  man->GroundTest(man->ManState(), 0.0f, 0.1f, true);
  EXPECT_STREQ(man->surfaceName.CStr(), "water");
}

TEST_F(ManGroundContactTest, PlacingCountsOnlyContactsUnderTheFeetAndLiftsByTheDeepest) {
  Ref<ContactMan> man = MakeMan();
  // The deepest contact comes first and the last is 0.25, so taking the last one, as the walking
  // test does, would give 0.2 and not 0.35 - 0.05 = 0.3. The 0.02 falls short of the probe.
  ground_.touches = {Ground(0.35f), Ground(0.02f), Ground(0.25f)};
  const float before = Y(*man);
  man->PlaceOnGround(man->ManState());
  EXPECT_TRUE(man->IsOnLand());
  EXPECT_NEAR(Y(*man) - before, 0.3f, 1e-5f) << "the deepest less the probe of 0.05 m";
  ground_.touches = {Ground(0.02f)};
  man->PlaceOnGround(man->ManState());
  EXPECT_FALSE(man->IsOnLand()) << "a contact above the feet does not count";
  // With no contact accepted the legs are left straight, although the contact has a slope.
  EXPECT_TRUE(man->ManState().legsTransform == kIdentityMatrix4);
}

class HeardSteps final : public AINoiseSink {
 public:
  HeardSteps() : previous_(InstallAINoiseSink(this)) {}
  ~HeardSteps() override { InstallAINoiseSink(previous_); }
  // Keeps the address of the parameters and not a copy, so a test can tell which of the type's
  // noises was used.
  void AddNoise(Entity*, const Vector3&, const AINoiseParams& params, float multiplier) override {
    heard.push_back({&params, multiplier});
  }
  std::vector<std::pair<const AINoiseParams*, float>> heard;

 private:
  AINoiseSink* previous_;
};

TEST_F(ManGroundContactTest, AStepSoundsAsLoudAsTheSurfaceLetsItAndOnlyOnce) {
  HeardSteps heard;
  const NamedSurface sand("sand", 0.25f, 1.0f);
  Ref<ContactMan> man = MakeMan();
  ground_.touches = {Ground(0.5f, &sand)};
  // Has to run before the step noise, because it stores the sand's audibility of 0.25 that becomes
  // the loudness.
  man->GroundTest(man->ManState(), 0.0f, 0.1f, true);
  man->StepNoiseAndMarks();
  EXPECT_TRUE(heard.heard.empty()) << "no step pending";
  man->stepPending = 2;
  // Two pending make one noise, and the counter goes to 0, so a further call would find nothing to
  // sound.
  man->StepNoiseAndMarks();
  ASSERT_EQ(heard.heard.size(), 1u);
  EXPECT_EQ(heard.heard[0].first, &man->Type().noiseStepStand);
  EXPECT_FLOAT_EQ(heard.heard[0].second, 0.25f);
  EXPECT_EQ(man->stepPending, 0);
}

TEST_F(ManGroundContactTest, OnASlopeTheSpeedFollowsTheGroundAndInWaterTheSurfaceIsTheWaters) {
  Ref<ContactMan> man = MakeMan();
  man->groundGradientX = 0.1f;
  man->groundGradientZ = 0.2f;
  man->ManState().SetSpeed(Vector3(1.0f, 3.0f, 2.0f));
  // The vertical speed is replaced, not added to: the 3 set above vanishes and the slope's 0.5
  // takes its place.
  man->SlopeSpeedStep();
  EXPECT_NEAR(man->ManState().Speed().y, 0.5f, 1e-6f) << "2 x 0.2 + 1 x 0.1";
  EXPECT_EQ(man->lastMoveTime, world_.gameTime);

  ground_.touches = {Ground(0.5f), Water(0.8f)};
  // Looks the surface up for a position without a ground test before it, and water wins here as
  // well.
  man->UpdateSurface(man->ManState().Position());
  EXPECT_STREQ(man->surfaceName.CStr(), "water");
  EXPECT_FLOAT_EQ(man->surfaceAudibility, 1.0f);
}

// The ground test bends the legs of the state it tests (a working copy in
// the step), not the character's own state, and straightens them again on
// flat ground.
TEST_F(ManGroundContactTest, TheTestedStatesLegsFollowTheSlopeUnderThem) {
  Ref<ContactMan> man = MakeMan();
  const Matrix4 ownLegs = man->ManState().legsTransform;
  // A copy, as the simulation step uses; the character's own legs are kept above for the
  // comparison at the end.
  ManVisualState moving(man->ManState());
  ground_.touches = {Ground(0.5f)};
  man->GroundTest(moving, 0.0f, 0.1f, true);
  ASSERT_TRUE(man->IsOnLand());
  const Matrix3& orientation = moving.Transform().orientation;
  // The on-land factor used by the ground test is not known here, so the two extremes, 0 and 1,
  // are computed and the result must lie between them.
  const float onLand0 = Man::LegsTransformOf(orientation, 0.1f, 0.0f, 0.0f).orientation(1, 0);
  const float onLand1 = Man::LegsTransformOf(orientation, 0.1f, 0.0f, 1.0f).orientation(1, 0);
  const float bent = moving.legsTransform.orientation(1, 0);
  EXPECT_GE(bent, std::min(onLand0, onLand1) - 1e-6f);
  EXPECT_LE(bent, std::max(onLand0, onLand1) + 1e-6f);
  // Guards against legs that stayed straight, which the range check alone would not spell out.
  EXPECT_GT(std::fabs(bent), 0.05f) << "the 0.1 slope bends the legs";
  EXPECT_TRUE(moving.legsTransform.position == Vector3());
  EXPECT_TRUE(man->ManState().legsTransform == ownLegs)
      << "the character's own state is not the one tested";

  GroundTouch flat = Ground(0.5f);
  // Overrides the 0.1 that Ground gives. The same moving state is tested again, so its bent legs
  // have to be straightened and not merely left alone.
  flat.slopeX = 0.0f;
  ground_.touches = {flat};
  man->GroundTest(moving, 0.0f, 0.1f, true);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      EXPECT_NEAR(moving.legsTransform.orientation(row, column), row == column ? 1.0f : 0.0f, 1e-6f)
          << row << ", " << column;
    }
  }
}

TEST(ManLegsTransform, TheLegsShearWithTheSlopeClampedToHalfAndTurnWithTheOnLandFactor) {
  Matrix3 upright;
  upright.SetIdentity();
  Matrix3 turned;
  // Half of pi, a quarter turn about the vertical.
  turned.SetRotationY(1.5707964f);
  struct Case {
    const char* name;
    const Matrix3* orientation;
    float gx;
    float gz;
    float shearX;
    float shearZ;
  };
  const Case cases[] = {
      {"flat ground", &upright, 0.0f, 0.0f, 0.0f, 0.0f},
      {"gradient 0.8 shears with 0.5", &upright, 0.8f, 0.0f, 0.5f, 0.0f},
      {"down the slope", &upright, 0.0f, -0.3f, 0.0f, -0.3f},
  };
  for (const Case& c : cases) {
    // A factor of 0 gives the shear alone. Entry (1, 0) is the height gained per metre along x and
    // (1, 2) the same along z: with 0.5, a point 0.2 m out along x rises by 0.1 m.
    const Matrix4 legs = Man::LegsTransformOf(*c.orientation, c.gx, c.gz, 0.0f);
    EXPECT_NEAR(legs.orientation(1, 0), c.shearX, 1e-6f) << c.name;
    EXPECT_NEAR(legs.orientation(1, 2), c.shearZ, 1e-6f) << c.name;
    // The diagonal stays 1 because a shear moves points up or down without turning or shrinking
    // the legs.
    EXPECT_NEAR(legs.orientation(0, 0), 1.0f, 1e-6f) << c.name;
    EXPECT_NEAR(legs.orientation(1, 1), 1.0f, 1e-6f) << c.name;
  }
  EXPECT_TRUE(Man::LegsTransformOf(upright, 0.0f, 0.0f, 0.0f) == kIdentityMatrix4);
  // Turned a quarter, the world's x slope lies along the model's z.
  const Matrix4 quarter = Man::LegsTransformOf(turned, 0.4f, 0.0f, 0.0f);
  // Only the size is compared, as the sign depends on the direction of the turn.
  EXPECT_NEAR(std::fabs(quarter.orientation(1, 2)), 0.4f, 1e-5f);
  EXPECT_NEAR(quarter.orientation(1, 0), 0.0f, 1e-5f);
  // Fully on land the legs turn to the ground's normal.
  const Matrix4 lying = Man::LegsTransformOf(upright, 0.5f, 0.0f, 1.0f);
  const Vector3 up = lying.orientation.Up();
  // A slope rising 0.5 per metre along x has its normal leaning back against x: (-0.5, 1, 0),
  // which normalized is about (-0.447, 0.894, 0).
  const Vector3 normal = Vector3(-0.5f, 1.0f, 0.0f).Normalized();
  EXPECT_NEAR(up.x, normal.x, 1e-5f);
  EXPECT_NEAR(up.y, normal.y, 1e-5f);
  // The slope runs along x only, so forward is already at right angles to the normal and need not
  // tilt.
  EXPECT_NEAR(lying.orientation.Direction().z, 1.0f, 1e-5f) << "the forward axis is kept";
}

// On land the legs' frame is the one standing on the ground's normal and
// facing forward as far as the slope lets it, blended with the shear by
// the on-land factor; slopes on both axes, turned and beyond the clamp.
TEST(ManLegsTransform, OnLandTheLegsStandOnTheNormalFacingForward) {
  struct Case {
    float yaw;
    float gx;
    float gz;
    float onLand;
  };
  // The first two cases are fully on land, the third exceeds the clamp on both axes, and the last
  // blends the two frames.
  for (const Case c : {Case{0.0f, 0.3f, -0.2f, 1.0f}, Case{0.7f, -0.45f, 0.35f, 1.0f}, Case{2.5f, 0.9f, 0.9f, 1.0f},
                       Case{-1.2f, 0.2f, 0.4f, 0.35f}}) {
    Matrix3 orientation;
    orientation.SetRotationY(c.yaw);
    const Matrix4 legs = Man::LegsTransformOf(orientation, c.gx, c.gz, c.onLand);
    // The shear is taken from the function itself, which supplies the slope already turned into
    // the model's frame and clamped. The expected frame thus relies on the shear checked in the
    // test before this one.
    const Matrix4 shear = Man::LegsTransformOf(orientation, c.gx, c.gz, 0.0f);
    const Vector3 slope(shear.orientation(1, 0), 0.0f, shear.orientation(1, 2));
    Matrix3 standing;
    // The up vector is perpendicular to the ground: along x the ground runs as (1, slope.x, 0),
    // whose product with it is zero. Forward is only a wish and gives way where the slope is not
    // level along z.
    standing.SetUpAndDirection(Vector3(-slope.x, 1.0f, -slope.z), Vector3(0.0f, 0.0f, 1.0f));
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        // In the last case the slope's squared length is 0.2, so entry (1, 1) of the standing
        // frame is 1 / sqrt(1.2), about 0.913. Blended with the shear's 1 this gives 0.35 x 0.913
        // + 0.65, about 0.97.
        const float wanted =
            c.onLand * standing(row, column) + (1.0f - c.onLand) * shear.orientation(row, column);
        EXPECT_NEAR(legs.orientation(row, column), wanted, 1e-5f) << c.yaw << " " << row << "," << column;
      }
    }
    // The slope changes the legs' orientation and never shifts them.
    EXPECT_TRUE(legs.position == Vector3()) << c.yaw;
  }
}

}  // namespace
}  // namespace man_ground_contact_test
