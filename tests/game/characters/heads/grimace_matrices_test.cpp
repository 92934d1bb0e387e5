// Grimaces as bone matrices: eyes turned to the look about their centres,
// eyelids by the look's pitch and the blink, pupils by the light, weighted
// mixes of earlier grimaces, and the face's pose between the current and
// the target grimace.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "game/characters/heads/head_state.h"
#include "game/characters/heads/head_type.h"
#include "modelanim/skeletal/animation_blend.h"
#include "tests/game/characters/heads/head_type_fixture.h"

namespace grimace_matrices_test {
namespace {

// Loads small grimace configurations and checks the matrix GetBoneMatrix gives for a single bone,
// then the list of slot matrices PrepareGrimaceMatrices fills from the same grimaces. The fixture
// keeps one GrimacePoseInput with the look, the light and the head state, and its values carry
// over between the calls of a test, so each step sets what it depends on first. Expected matrices
// are built by hand: turns about the eye's centre, or weighted sums of the identity and matrices
// asked for earlier in the test.
const HeadSkeletonBones kBones = {"head",       "l_eye",      "r_eye",   "l_lid_up", "r_lid_up",
                                  "l_lid_down", "r_lid_down", "l_pupil", "r_pupil",  "jaw"};
// Positions in kBones, counted from zero: l_eye is 1, l_lid_up 3, l_lid_down 5, l_pupil 7 and jaw
// 9. Reordering that list means changing these as well.
constexpr int32_t kLeftEye = 1;
constexpr int32_t kLeftLidUp = 3;
constexpr int32_t kLeftLidDown = 5;
constexpr int32_t kLeftPupil = 7;
constexpr int32_t kJaw = 9;

// A compound names grimaces declared before it: Half takes Neutral with weight 0.5, Whole with
// weight 1. Speak has no visemes and the animation of Still is not read, which gives the tests two
// different kinds of grimace without motion.
constexpr const char* kGrimaces = R"(
  class Neutral { type = "eyes"; eyeMaxAngle = 0.5; eyelidUpStartAngle = 0.1; eyelidUpMaxAngle = 0.6;
                  eyelidDownStartAngle = 0.2; eyelidDownMaxAngle = 0.3; };
  class Half { type = "compound"; class Items { class Neutral { mask[] = {"*", 0.5}; }; }; };
  class Whole { type = "compound"; class Items { class Neutral { mask[] = {"*", 1}; }; }; };
  class Speak { type = "lipsync"; };
  class Still { type = "rtm"; anim = "still.rtm"; };
)";
// Grimaces are addressed by their order in kGrimaces, so a class inserted in the middle shifts the
// numbers after it.
constexpr int32_t kEyes = 0;
constexpr int32_t kHalf = 1;
constexpr int32_t kWhole = 2;
constexpr int32_t kSpeak = 3;
constexpr int32_t kStill = 4;

const Vector3 kEyeCentre(0.03f, 1.65f, 0.1f);
// Lies 0.015 straight in front of the eye's centre, so a turn about the eye's centre also carries
// the pupil along.
const Vector3 kPupilCentre(0.03f, 1.65f, 0.115f);

// A unit vector whose height is sin(angle), so asin of that height gives the angle back: 0.3 makes
// about (0, 0.296, 0.955).
Vector3 Pitched(float angle) { return Vector3(0.0f, std::sin(angle), std::cos(angle)); }

// Uses EXPECT and not ASSERT, so one run reports every element that differs, with the case's name.
void ExpectNear(const Matrix4& actual, const Matrix4& expected, const char* what) {
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t column = 0; column < 3; ++column) {
      EXPECT_NEAR(actual.orientation(row, column), expected.orientation(row, column), 1e-4f)
          << what << " at " << row << "," << column;
    }
    EXPECT_NEAR(actual.position[row], expected.position[row], 1e-4f) << what << " position " << row;
  }
}

// The turn about the X axis through the eye's centre.
Matrix4 LidTurn(float angle) {
  Matrix4 turn;
  turn.orientation.SetRotationX(angle);
  // With this offset the centre c maps to R*c + (c - R*c) = c, so it stays where it is.
  turn.position = kEyeCentre - turn.orientation * kEyeCentre;
  return turn;
}

class GrimaceMatricesTest : public testing::Test {
 protected:
  GrimaceMatricesTest() : head_([] { return 0.5f; }) {
    type_ = fixture_.Load("Faced", kGrimaces, kBones);
    type_->leftEyeCenter = kEyeCentre;
    type_->leftPupilCenter = kPupilCentre;
    input_.head = &head_;
    // Each role is given the bone of its own number, which lets the constants above serve as roles
    // and as skeleton bones alike.
    for (int32_t role = 0; role < GrimacePoseInput::kBoneCount; ++role) input_.bones[static_cast<size_t>(role)] = role;
  }

  // The result starts as the identity, and the last argument is the answer expected of
  // GetBoneMatrix. Calls that pass false check only that the grimace leaves the bone alone.
  Matrix4 Matrix(int32_t grimace, int32_t bone, bool moves = true) {
    Matrix4 out = kIdentityMatrix4;
    EXPECT_EQ(type_->GetBoneMatrix(grimace, bone, input_, out), moves) << "grimace " << grimace << " bone " << bone;
    return out;
  }

  head_type_test::HeadTypeFixture fixture_;
  Ref<HeadType> type_;
  HeadState head_;
  GrimacePoseInput input_;
};

TEST_F(GrimaceMatricesTest, AnEyeTurnsAboutItsCentreToTheLookAndOtherBonesAreNotMoved) {
  // Brought to length one, because it is compared with the turned unit Z axis. The look is about
  // 0.31 rad off straight ahead, below the eyeMaxAngle of 0.5, so the limit does not bend it.
  const Vector3 look = Vector3(0.3f, 0.1f, 1.0f) * (1.0f / Vector3(0.3f, 0.1f, 1.0f).Size());
  input_.lookDirection = look;
  const Matrix4 eye = Matrix(kEyes, kLeftEye);
  const Vector3 forward = eye.TransformDirection(Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_NEAR((forward - look).Size(), 0.0f, 1e-4f) << "the eye looks along the look";
  EXPECT_NEAR((eye.TransformPoint(kEyeCentre) - kEyeCentre).Size(), 0.0f, 1e-4f) << "about its centre";
  Matrix(kEyes, kJaw, false);
  Matrix(kEyes, 0, false);

  // The look is taken in the head's frame: a head turned with the look
  // leaves the eye straight.
  input_.headFrame.orientation.SetDirectionAndUp(look, Vector3(0.0f, 1.0f, 0.0f));
  ExpectNear(Matrix(kEyes, kLeftEye), kIdentityMatrix4, "the eye of a head turned to the look");
}

TEST_F(GrimaceMatricesTest, EyelidsFollowTheLooksPitchWithinTheirLimitsAndCloseWithTheBlink) {
  // Worked through: the upper lid at 0.3 gives 0.3 + 0.1 = 0.4, so a turn of -0.4. The lower lid
  // at 0.3 gives -0.3 + 0.2 = -0.1, held at 0; at -0.4 it gives 0.4 + 0.2 = 0.6, cut to 0.3.
  struct Case {
    const char* what;
    float pitch;
    // A position in the blink, not the closure itself: 0.25 is half closed, so c = 0.5 and the
    // turn is -0.4 * 0.75 = -0.3, while 0.5 is fully shut. A value of -1 sets no override.
    float eyelidOverride;
    int32_t bone;
    float turn;
  };
  // Upper lid: asin(pitch) + 0.1 up to 0.6, turned by minus that; lower
  // lid: -asin(pitch) + 0.2 up to 0.3, turned by plus that; a pitch beyond
  // 0.5 counts as 0.5; the blink closure c takes (1 - c²) of it.
  const Case cases[] = {
      {"upper lid, look up 0.3", 0.3f, -1.0f, kLeftLidUp, -0.4f},
      {"lower lid, look up 0.3: none", 0.3f, -1.0f, kLeftLidDown, 0.0f},
      {"lower lid, look down 0.05", -0.05f, -1.0f, kLeftLidDown, 0.25f},
      {"lower lid, look down 0.4: its maximum", -0.4f, -1.0f, kLeftLidDown, 0.3f},
      {"upper lid, look up 0.8: held to 0.5", 0.8f, -1.0f, kLeftLidUp, -0.6f},
      {"upper lid, half closed", 0.3f, 0.25f, kLeftLidUp, -0.4f * 0.75f},
      {"upper lid, shut", 0.3f, 0.5f, kLeftLidUp, 0.0f},
  };
  for (const Case& c : cases) {
    input_.lookDirection = Pitched(c.pitch);
    head_.SetEyelidOverride(c.eyelidOverride);
    ExpectNear(Matrix(kEyes, c.bone), LidTurn(c.turn), c.what);
  }
}

TEST_F(GrimaceMatricesTest, APupilTurnsWithItsEyeAndNarrowsInTheLight) {
  input_.lookDirection = Vector3(0.0f, 0.0f, 1.0f);
  struct Case {
    float light;
    float scale;
  };
  // The scale grows with the light, steeply near darkness: a straight line from 0.2 to 1 would
  // give 0.20008 at light 0.0001, where 0.3 is expected.
  for (const Case c : {Case{1.0f, 1.0f}, Case{0.0f, 0.2f}, Case{0.0001f, 0.3f}}) {
    input_.light = c.light;
    const Matrix4 pupil = Matrix(kEyes, kLeftPupil);
    const Vector3 offset(0.01f, 0.0f, 0.0f);
    // A point 0.01 beside the pupil's centre must land at 0.01 times the scale, so at 0.002 in the
    // dark. The look is straight ahead, which keeps any turn out of the measurement.
    EXPECT_NEAR((pupil.TransformPoint(kPupilCentre + offset) - (kPupilCentre + offset * c.scale)).Size(), 0.0f, 1e-5f)
        << "light " << c.light;
  }
  input_.light = 1.0f;
  input_.lookDirection = Pitched(0.2f);
  // At scale 1 the two matrices are equal, so the pupil turns about the eye's centre and not about
  // its own.
  ExpectNear(Matrix(kEyes, kLeftPupil), Matrix(kEyes, kLeftEye), "in full light the pupil turns as its eye");
}

TEST_F(GrimaceMatricesTest, ACompoundMixesItsItemsByTheirWeightsAndAWholeWeightTakesTheItem) {
  input_.lookDirection = Vector3(0.3f, 0.0f, 1.0f) * (1.0f / Vector3(0.3f, 0.0f, 1.0f).Size());
  const Matrix4 eye = Matrix(kEyes, kLeftEye);
  Matrix4 half;
  // The weight the items leave over goes to the identity, element by element: 0.5 * identity + 0.5
  // * eye. Such a mix is in general not a pure rotation.
  half.Scale(kIdentityMatrix4, 0.5f);
  half.AddScaled(eye, 0.5f);
  ExpectNear(Matrix(kHalf, kLeftEye), half, "a half weight, from the identity");
  ExpectNear(Matrix(kWhole, kLeftEye), eye, "a whole weight");
  // A compound moves a bone only if one of its items does, whatever the weight.
  Matrix(kHalf, kJaw, false);
  Matrix(kWhole, kJaw, false);
  Matrix(kSpeak, kLeftEye, false);  // a lip sync without visemes moves nothing
  // Unlike the lip sync above, this grimace counts as moving the bone: the answer is true and the
  // matrix stays the identity.
  ExpectNear(Matrix(kStill, kJaw), kIdentityMatrix4, "an animation not read holds the bone");
  // Indices below zero or past the five grimaces are answered with false.
  Matrix(-1, kLeftEye, false);
  Matrix(17, kLeftEye, false);
}

TEST_F(GrimaceMatricesTest, CompoundsOfCompoundsAreEvaluatedOnceEach) {
  // Each compound mixes the two before it: asked naively, 200 of them
  // take 2^200 steps.
  std::string grimaces = R"(class G0 { type = "eyes"; eyeMaxAngle = 1; eyelidUpStartAngle = 0; eyelidUpMaxAngle = 1;
                                       eyelidDownStartAngle = 0; eyelidDownMaxAngle = 1; };
                            class G1 { type = "compound"; class Items { class G0 { mask[] = {"*", 0.5}; }; }; };)";
  for (int i = 2; i < 200; ++i) {
    grimaces += "class G" + std::to_string(i) + " { type = \"compound\"; class Items { class G" + std::to_string(i - 1) +
                " { mask[] = {\"*\", 0.5}; }; class G" + std::to_string(i - 2) + " { mask[] = {\"*\", 0.5}; }; }; };";
  }
  type_ = fixture_.Load("Deep", grimaces, kBones);
  input_.lookDirection = Pitched(0.2f);
  // Getting an answer at all is the main check here, since a plain recursion would not finish; the
  // finite test only rules out broken numbers.
  const Matrix4 deep = Matrix(199, kLeftEye);
  EXPECT_TRUE(deep.IsFinite());
}

// Level slots 0..3 on the bones eye, lower lid, jaw and none.
class FourSlots final : public SkeletalLevelBones {
 public:
  int32_t BoneListSize() const override { return 4; }
  const AutoArray<int32_t>* EntriesOfBone(int32_t) const override { return nullptr; }
  // Entries must be 0 to 3, since the table is read without a range check; -1 marks a slot that
  // has no bone.
  int32_t SkeletonBoneOfEntry(int32_t entry) const override {
    constexpr int32_t kSlotBones[] = {kLeftEye, kLeftLidDown, kJaw, -1};
    return kSlotBones[entry];
  }
};

TEST_F(GrimaceMatricesTest, ThePoseTakesTheCurrentGrimaceOrBlendsToTheTarget) {
  input_.lookDirection = Vector3(0.3f, 0.3f, 1.0f) * (1.0f / Vector3(0.3f, 0.3f, 1.0f).Size());
  Matrix4 base = kIdentityMatrix4;
  // The base is moved off the identity so that the order of the product shows: base * grimace and
  // grimace * base differ once the grimace turns.
  base.position = Vector3(0.0f, 0.5f, 0.0f);
  const Matrix4 eye = Matrix(kEyes, kLeftEye);
  const Matrix4 halfEye = Matrix(kHalf, kLeftEye);
  const Matrix4 lid = Matrix(kEyes, kLeftLidDown);
  struct Case {
    const char* what;
    int32_t target;
    int32_t current;
    float blend;
    Matrix4 eyeGrimace;
  };
  Matrix4 quarter;
  // The blend is the target's share, so 0.25 leaves 0.75 with the current grimace. As halfEye is
  // itself half identity, the result holds 0.875 of the eye's matrix.
  quarter.Scale(eye, 0.75f);
  quarter.AddScaled(halfEye, 0.25f);
  const Case cases[] = {
      {"no change: the current", kHalf, kHalf, 0.5f, halfEye},
      {"a blend under 0.001: the current", kHalf, kEyes, 0.0005f, eye},
      {"a blend over 0.999: the target", kHalf, kEyes, 0.9995f, halfEye},
      {"a quarter of the way", kHalf, kEyes, 0.25f, quarter},
  };
  const FourSlots slots;
  for (const Case& c : cases) {
    AutoArray<Matrix4> matrices;
    // Filled anew for each case, because the pose is multiplied into the matrices in place and a
    // second call would add to the first.
    for (int32_t i = 0; i < 4; ++i) matrices.Add(base);
    type_->PrepareGrimaceMatrices(matrices, slots, input_, c.target, c.current, c.blend);
    ExpectNear(matrices[0], base * c.eyeGrimace, c.what);
    ExpectNear(matrices[2], base, "the jaw no grimace moves");
    ExpectNear(matrices[3], base, "a slot without a bone");
  }
  // The lid: the eyes grimace moves it, the half compound too; blending from
  // a grimace that does not move it counts that one as the identity.
  AutoArray<Matrix4> matrices;
  for (int32_t i = 0; i < 4; ++i) matrices.Add(base);
  type_->PrepareGrimaceMatrices(matrices, slots, input_, kEyes, kSpeak, 0.5f);
  Matrix4 halfLid;
  halfLid.Scale(kIdentityMatrix4, 0.5f);
  halfLid.AddScaled(lid, 0.5f);
  ExpectNear(matrices[1], base * halfLid, "from a lip sync that does not move it");
}

}  // namespace
}  // namespace grimace_matrices_test
