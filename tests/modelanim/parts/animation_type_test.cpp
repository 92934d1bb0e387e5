// Model animation types: the factories, the source-value mapping, the
// transform of each kind with its sense, centres, the half turn and the
// binarized record.

#include "modelanim/parts/animation_type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "tests/modelanim/parts/parts_model_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace parts_test {
namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// One animation class "part" with the given body, parsed from text.
class AnimationClass {
 public:
  // The body is wrapped in a class named part, the name that Get looks up and that the type later
  // reports. The stream is given a pointer into text, so text has to stay alive until ParseStream
  // returns.
  explicit AnimationClass(const std::string& body) {
    const std::string text = "class part {" + body + "};";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    file_.ParseStream(in);
  }
  const ParamEntry& Get() const { return *file_.FindEntry("part"); }

 private:
  ParamFile file_{"model.cfg"};
};

// The parsed class dies when this returns, so a type has to take what it needs from the entry
// while it is being made.
Ref<AnimationType> Make(const std::string& body, const AnimatedModelView& model) {
  const AnimationClass cls(body);
  return CreateAnimationType(cls.Get(), model);
}

// A skeleton-animated model of one level with a "door" bone and selection
// and an axis selection, and the same axis in a memory level.
struct DoorModel {
  // These points give the numbers used below: the middle of "door_axis" is (0, 0.5, 0), and its
  // direction (0, 1, 0) starts at the origin. Level 0 is the sole level until a test adds another,
  // which then gets index 1.
  DoorModel() : model({"door"}) {
    const int32_t level = model.AddLevel(1.0f);
    model.AddSelection(level, "door", {Vector3(1, 0, 0), Vector3(2, 0, 0)});
    model.AddSelection(level, "door_axis", {Vector3(0, 0, 0), Vector3(0, 1, 0)});
    model.AddSelection(level, "door_axis_begin", {Vector3(0, 0, 0)});
    model.AddSelection(level, "door_axis_end", {Vector3(0, 1, 0)});
  }
  PartsModel model;
};

// The ids also lead the binary record, from which the stream factory picks the kind, so
// renumbering them would make written records read back as something else.
TEST(AnimationTypeFactory, TheTypeWordPicksTheKindWithoutRegardToCase) {
  PartsModel model;
  const struct {
    const char* word;
    int32_t id;
  } cases[] = {{"rotation", 0},     {"ROTATIONX", 1},    {"rotationy", 2},    {"RotationZ", 3},
               {"translation", 4},  {"translationX", 5}, {"TRANSLATIONY", 6}, {"translationz", 7},
               {"Direct", 8},       {"HIDE", 9}};
  for (const auto& c : cases) {
    const Ref<AnimationType> type = Make(std::string("type=\"") + c.word + "\"; selection=\"door\"; axis=\"a\";", model);
    ASSERT_TRUE(type) << c.word;
    EXPECT_EQ(type->GetTypeId(), c.id) << c.word;
  }
  const Ref<AnimationType> x = Make("type=\"ROTATIONX\"; selection=\"door\"; axis=\"\";", model);
  EXPECT_NE(dynamic_cast<AnimationRotationXType*>(x.Get()), nullptr);
}

// Both words give a null type, but "disabled" is a normal choice and writes nothing, while an
// unknown word leaves an error line that names it.
TEST(AnimationTypeFactory, DisabledIsSilentAndAnUnknownWordIsReported) {
  PartsModel model;
  RecordingFrameFunctions log;
  EXPECT_FALSE(Make("type=\"disabled\"; selection=\"door\";", model));
  EXPECT_TRUE(log.Calls().empty());
  EXPECT_FALSE(Make("type=\"spin\"; selection=\"door\";", model));
  EXPECT_TRUE(log.Contains(Slot::ErrF, "Unknown animation type spin"));
}

// The phase keys are left out, so they take the minValue and maxValue given here, 2 and 4, and not
// the 0 and 1 that hold when no range is given. An address word that is not known becomes Clamp.
TEST(AnimationTypeFactory, CommonKeysTakeTheirDefaultsAndTheSourceIsLowerCase) {
  PartsModel model;
  const Ref<AnimationType> type =
      Make("type=\"hide\"; source=\"DoorA\"; selection=\"door\"; minValue=2; maxValue=4; sourceAddress=\"MIRROR\";",
           model);
  ASSERT_TRUE(type);
  EXPECT_STREQ(type->Source().CStr(), "doora");
  EXPECT_STREQ(type->Name().CStr(), "part");
  EXPECT_EQ(type->PhaseBeg(), 2.0f) << "phaseBeg defaults to the minValue read";
  EXPECT_EQ(type->PhaseEnd(), 4.0f);
  EXPECT_EQ(type->SourceAddress(), AnimationAddress::Mirror);
  const Ref<AnimationType> other = Make("type=\"hide\"; selection=\"door\"; sourceAddress=\"bounce\";", model);
  EXPECT_EQ(other->SourceAddress(), AnimationAddress::Clamp);
}

// With clamping, the value is held between phaseBeg and phaseEnd and then scaled by minValue and
// maxValue. For a phase of 0.2 to 0.8 over the range 0 to 1, the value 0 becomes 0.2 and gives 10
// + 0.2 * 10 = 12. Mirror folds 1.25 back to 0.75 and gives 17.5.
TEST(AnimationTypeMapValue, WrapsLimitsAndMapsAsTheTableSays) {
  PartsModel model;
  // The loop rows with whole numbers show where the ends fall: 1 and 3 give the end, 0 and 2 the
  // start. That matches t minus (t - 0.5 rounded half to even): 2 - 2 = 0, but 3 - 2 = 1. A plain
  // fraction would give the start for them all.
  const struct {
    const char* keys;
    float value;
    float expected;  // with out0 10, out1 20
  } cases[] = {
      {"minValue=2; maxValue=4;", 1.0f, 10.0f},
      {"minValue=2; maxValue=4;", 3.0f, 15.0f},
      {"minValue=2; maxValue=4;", 5.0f, 20.0f},
      {"phaseBeg=0.2; phaseEnd=0.8;", 0.0f, 12.0f},
      {"phaseBeg=0.2; phaseEnd=0.8;", 1.0f, 18.0f},
      {"", 0.25f, 12.5f},
      {"", 1.5f, 20.0f},
      {"sourceAddress=\"loop\";", 1.25f, 12.5f},
      {"sourceAddress=\"loop\";", 0.25f, 12.5f},
      {"sourceAddress=\"mirror\";", 1.25f, 17.5f},
      {"sourceAddress=\"loop\";", 0.0f, 10.0f},
      {"sourceAddress=\"loop\";", 1.0f, 20.0f},
      {"sourceAddress=\"loop\";", 2.0f, 10.0f},
      {"sourceAddress=\"loop\";", 3.0f, 20.0f},
      {"sourceAddress=\"loop\";", -0.75f, 12.5f},
      // An empty range divides by zero; the limits turn the NaN into phaseEnd.
      {"minValue=1; maxValue=1; sourceAddress=\"loop\";", 0.5f, 10.0f},
      {"minValue=1; maxValue=1; phaseEnd=5;", 2.0f, 20.0f},
      {"minValue=1; maxValue=1; phaseEnd=5;", 1.0f, 10.0f},
  };
  // In the last two rows minValue equals maxValue, so the scaling divides by zero: the value 2
  // gives 1 / 0 and ends at out1, the value 1 gives 0 / 0 and ends at out0.
  for (const auto& c : cases) {
    const Ref<AnimationType> type = Make(std::string("type=\"hide\"; selection=\"door\";") + c.keys, model);
    EXPECT_NEAR(type->MapValue(c.value, 10.0f, 20.0f), c.expected, 1e-4f) << c.keys << " at " << c.value;
  }
}

// Comparisons with NaN are false, so what it becomes depends on how the limits are written: here
// it has to come out as phaseBeg, 0.2, and infinity as phaseEnd, 0.8. Limits with their operands
// swapped could let a NaN through to the matrix.
TEST(AnimationTypeMapValue, NonFiniteValuesStopAtTheLimits) {
  PartsModel model;
  const Ref<AnimationType> type = Make("type=\"hide\"; selection=\"door\"; phaseBeg=0.2; phaseEnd=0.8;", model);
  EXPECT_NEAR(type->MapValue(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f), 0.2f, 1e-6f);
  EXPECT_NEAR(type->MapValue(std::numeric_limits<float>::infinity(), 0.0f, 1.0f), 0.8f, 1e-6f);
  const Ref<AnimationType> loop = Make("type=\"hide\"; selection=\"door\"; sourceAddress=\"loop\";", model);
  EXPECT_FALSE(std::isnan(loop->MapValue(std::numeric_limits<float>::infinity(), 0.0f, 1.0f)));
}

// Hiding is done with the zero matrix, which puts every point at the origin. The bound is
// inclusive: 0.49 leaves the identity and 0.5 hides.
TEST(AnimationTypeHide, HidesFromHideValueAndDefaultsToPhaseEnd) {
  PartsModel model;
  Matrix4 m;
  const Ref<AnimationType> half = Make("type=\"hide\"; selection=\"door\"; hideValue=0.5;", model);
  half->GetMatrix(m, 0, 0.49f);
  EXPECT_EQ(m, kIdentityMatrix4);
  half->GetMatrix(m, 0, 0.5f);
  EXPECT_EQ(m, kZeroMatrix4);
  // Without hideValue the part stays shown at the maximum of 10 and far beyond it.
  const Ref<AnimationType> never = Make("type=\"hide\"; selection=\"door\"; maxValue=10;", model);
  for (const float value : {0.0f, 1.0f, 10.0f, 100.0f}) {
    never->GetMatrix(m, 0, value);
    EXPECT_EQ(m, kIdentityMatrix4) << value;
  }
}

// No offsets are given and the part still moves 0.3 at the maximum of 0.3, so the offsets follow
// minValue and maxValue. Larger values are held there. No level is bound first, as the direction
// comes from the kind and not from the model.
TEST(AnimationTypeMatrix, AxisAlignedTranslationMovesByTheHeldValue) {
  PartsModel model;
  const Ref<AnimationType> type =
      Make("type=\"translationX\"; selection=\"door\"; minValue=0; maxValue=0.3;", model);
  Matrix4 m;
  for (const float value : {0.3f, 1.0f, 50.0f}) {
    type->GetMatrix(m, 0, value);
    EXPECT_TRUE(Near(m.TransformPoint(Vector3(1, 1, 1)), Vector3(1.3f, 1, 1))) << value;
  }
  const Ref<AnimationType> z = Make("type=\"translationZ\"; selection=\"door\";", model);
  z->GetMatrix(m, 0, 0.5f);
  EXPECT_TRUE(Near(m.position, Vector3(0, 0, 0.5f)));
}

// Both have the same axis and quarter turn but the opposite sense: rotationY takes +x to +z about
// its centre, while the bound rotation takes +x to -z. Making the two agree would turn one of them
// the wrong way.
TEST(AnimationTypeMatrix, RotationYAndABoundRotationTurnOppositeWays) {
  DoorModel door;
  const Ref<AnimationType> y =
      Make("type=\"rotationY\"; selection=\"door\"; axis=\"door_axis\"; angle0=0; angle1=1.5707964;", door.model);
  const Ref<AnimationType> bound =
      Make("type=\"rotation\"; selection=\"door\"; axis=\"door_axis\"; angle0=0; angle1=1.5707964;", door.model);
  y->InitLevel(door.model, 0);
  bound->InitLevel(door.model, 0);
  EXPECT_EQ(door.model.locks, 0);
  // The axis selection's centre is (0, 0.5, 0); the bound axis is (0, 1, 0)
  // through (0, 0, 0).
  Matrix4 m;
  y->GetMatrix(m, 0, 1.0f);
  EXPECT_TRUE(Near(m.TransformPoint(Vector3(1, 0.5f, 0)), Vector3(0, 0.5f, 1)));
  bound->GetMatrix(m, 0, 1.0f);
  EXPECT_TRUE(Near(m.TransformPoint(Vector3(1, 0, 0)), Vector3(0, 0, -1)));
  // Half the value is an eighth of a turn, so x and z both have the size sqrt(0.5).
  bound->GetMatrix(m, 0, 0.5f);
  const float h = std::sqrt(0.5f);
  EXPECT_TRUE(Near(m.TransformPoint(Vector3(1, 0, 0)), Vector3(h, 0, -h)));
}

// To follow a row, take the centre away first. For rotationZ, (1, 0.5, 0) lies (1, 0, 0) from the
// centre, the negated quarter turn makes that (0, -1, 0), and adding the centre back gives (0,
// -0.5, 0).
TEST(AnimationTypeMatrix, AxisAlignedRotationsTurnByTheNegatedAngle) {
  DoorModel door;
  const struct {
    const char* word;
    Vector3 from;
    Vector3 to;
  } cases[] = {
      // Relative to the centre (0, 0.5, 0) of "door_axis".
      {"rotationX", Vector3(0, 1.5f, 0), Vector3(0, 0.5f, -1)},
      {"rotationY", Vector3(1, 0.5f, 0), Vector3(0, 0.5f, 1)},
      {"rotationZ", Vector3(1, 0.5f, 0), Vector3(0, -0.5f, 0)},
  };
  for (const auto& c : cases) {
    const Ref<AnimationType> type = Make(std::string("type=\"") + c.word +
                                             "\"; selection=\"door\"; axis=\"door_axis\"; angle0=0; angle1=1.5707964;",
                                         door.model);
    type->InitLevel(door.model, 0);
    Matrix4 m;
    type->GetMatrix(m, 0, 1.0f);
    EXPECT_TRUE(Near(m.TransformPoint(c.from), c.to)) << c.word;
  }
}

// The angle is in degrees here, where the other rotations take radians. The point (2, 0, 0) lies 1
// along x from the axis through (1, 0, 0). 90 degrees take it to 1 along z, so (1, 0, 1), and an
// offset of 2 shifts it along the axis to (1, 2, 1).
TEST(AnimationTypeMatrix, DirectIsAScrewAboutItsAxis) {
  PartsModel model;
  const struct {
    float offset;
    Vector3 to;
  } cases[] = {{0.0f, Vector3(1, 0, 1)}, {2.0f, Vector3(1, 2, 1)}};
  for (const auto& c : cases) {
    const Ref<AnimationType> type =
        Make("type=\"direct\"; selection=\"door\"; axisPos[]={1,0,0}; axisDir[]={0,1,0}; angle=90; axisOffset=" +
                 std::to_string(c.offset) + ";",
             model);
    Matrix4 m;
    type->GetMatrix(m, 0, 1.0f);
    EXPECT_TRUE(Near(m.TransformPoint(Vector3(2, 0, 0)), c.to)) << c.offset;
  }
  // Arrays of two and of four numbers are both refused whole, so the vectors are zero and not
  // partly filled.
  const Ref<AnimationType> shortArray =
      Make("type=\"direct\"; selection=\"door\"; axisPos[]={1,0}; axisDir[]={0,1,0,0}; angle=90; axisOffset=0;", model);
  const auto& generic = static_cast<const AnimationGenericType&>(*shortArray);
  EXPECT_EQ(generic.AxisPos(), kZeroVector3);
  EXPECT_EQ(generic.AxisDir(), kZeroVector3);
  Matrix4 m;
  generic.GetMatrix(m, 0, 1.0f);
  EXPECT_TRUE(m.IsFinite()) << "a zero axis gives no NaN";
}

// With no bone bound, the matrix has to be the identity at each value tried, although the angles
// and offsets are not zero. A bone of -1 marks that state.
TEST(AnimationTypeMatrix, UnboundRotationsAndTranslationsAreTheIdentity) {
  DoorModel door;
  door.model.skeletonAnimated = false;
  for (const char* body : {"type=\"rotation\"; selection=\"door\"; axis=\"door_axis\"; angle0=0; angle1=3;",
                           "type=\"rotationZ\"; selection=\"door\"; axis=\"door_axis\"; angle0=0; angle1=3;",
                           "type=\"translation\"; selection=\"door\"; axis=\"door_axis\"; offset0=0; offset1=3;"}) {
    const Ref<AnimationType> type = Make(body, door.model);
    type->InitLevel(door.model, 0);
    EXPECT_EQ(type->GetBone(0), -1) << body;
    for (const float value : {0.0f, 0.5f, 1.0f}) {
      Matrix4 m;
      type->GetMatrix(m, 0, value);
      EXPECT_EQ(m, kIdentityMatrix4) << body;
    }
  }
}

// The axis is 4 long and the offset 0.5, so the part moves 4 * 0.5 = 2. Scaling the axis to 1
// would make that 0.5.
TEST(AnimationTypeMatrix, ATranslationMovesByTheWholeUnnormalisedAxis) {
  DoorModel door;
  door.model.AddSelection(0, "long_axis", {Vector3(0, 0, 0), Vector3(0, 0, 4)});
  const Ref<AnimationType> type =
      Make("type=\"translation\"; selection=\"door\"; axis=\"long_axis\"; offset0=0; offset1=0.5;", door.model);
  type->InitLevel(door.model, 0);
  Matrix4 m;
  type->GetMatrix(m, 0, 1.0f);
  EXPECT_TRUE(Near(m.position, Vector3(0, 0, 2)));
}

// Level 1 is bound first, so a question about level 0 is answered with level 1's centre until
// level 0 has its own. With nothing bound the answer is zero.
TEST(AnimationTypeCentre, BoundLevelsAnswerAndTheOthersFallBack) {
  DoorModel door;
  door.model.AddLevel(2.0f);
  door.model.AddSelection(1, "door", {Vector3(5, 0, 0)});
  door.model.AddSelection(1, "door_axis", {Vector3(3, 0, 0), Vector3(3, 1, 0)});
  const Ref<AnimationType> type =
      Make("type=\"rotation\"; selection=\"door\"; axis=\"door_axis\"; angle0=0; angle1=1;", door.model);
  EXPECT_EQ(type->GetCenter(), kZeroVector3) << "nothing bound yet";
  type->InitLevel(door.model, 1);
  EXPECT_TRUE(Near(type->GetCenter(0), Vector3(3, 0, 0))) << "the first bound level";
  type->InitLevel(door.model, 0);
  EXPECT_TRUE(Near(type->GetCenter(0), Vector3(0, 0, 0)));
  EXPECT_TRUE(Near(type->GetCenter(1), Vector3(3, 0, 0)));

  RecordingFrameFunctions log;
  const Ref<AnimationType> direct =
      Make("type=\"direct\"; selection=\"door\"; axisPos[]={1,2,3}; axisDir[]={0,1,0}; angle=1; axisOffset=0;",
           door.model);
  // The direct kind has an axis position, (1, 2, 3), yet answers zero with an error line, so a
  // caller cannot take that position for a centre.
  EXPECT_EQ(direct->GetCenter(0), kZeroVector3);
  EXPECT_TRUE(log.Contains(Slot::ErrF, "No center for generic matrix animation"));
  const Ref<AnimationType> hide = Make("type=\"hide\"; selection=\"door\";", door.model);
  EXPECT_EQ(hide->GetCenter(), kZeroVector3);
  EXPECT_TRUE(log.Contains(Slot::ErrF, "No center supported"));
}

// Half a turn about y flips x and z and leaves y. The slanted axis is (2, 1, 4) - (1, 0, 2) = (1,
// 1, 2) and becomes (-1, 1, -2). The translation is bound before Reverse, which turns what its
// levels hold; the direct kind turns its own position and direction and needs no level.
TEST(AnimationTypeReverse, HalfATurnNegatesXAndZOfBoundLevelsAndOfTheDirectAxis) {
  DoorModel door;
  door.model.AddSelection(0, "slanted", {Vector3(1, 0, 2), Vector3(2, 1, 4)});
  const Ref<AnimationType> type =
      Make("type=\"translation\"; selection=\"door\"; axis=\"slanted\"; offset0=0; offset1=1;", door.model);
  type->InitLevel(door.model, 0);
  type->Reverse(door.model);
  Matrix4 m;
  type->GetMatrix(m, 0, 1.0f);
  EXPECT_TRUE(Near(m.position, Vector3(-1, 1, -2)));

  const Ref<AnimationType> direct =
      Make("type=\"direct\"; selection=\"door\"; axisPos[]={1,2,3}; axisDir[]={1,1,1}; angle=1; axisOffset=0;",
           door.model);
  direct->Reverse(door.model);
  const auto& generic = static_cast<const AnimationGenericType&>(*direct);
  EXPECT_EQ(generic.AxisPos(), Vector3(-1, 2, -3));
  EXPECT_EQ(generic.AxisDir(), Vector3(-1, 1, -1));
}

// The common record goes first, then one record per level in rising order, and a reader has to
// follow the same order. The string gets an explicit length because the bytes may hold zeros.
std::string WriteType(AnimationType& type, int32_t levels, int32_t version) {
  QOStrStream out;
  SerializeBinStream stream(out);
  type.SerializeBin(stream);
  for (int32_t level = 0; level < levels; ++level) type.SerializeBinLevel(stream, level, version);
  return std::string(out.GetData(), out.GetTotal());
}

TEST(AnimationTypeRecord, EveryKindReadsBackWithItsLevelsAtOldAndNewVersions) {
  DoorModel door;
  door.model.AddLevel(2.0f);
  const char* const bodies[] = {
      "type=\"rotation\"; source=\"Door\"; selection=\"door\"; axis=\"door_axis\"; angle0=0.5; angle1=2; "
      "sourceAddress=\"loop\"; phaseBeg=0.1;",
      "type=\"translationY\"; selection=\"door\"; minValue=-1; maxValue=3;",
      "type=\"direct\"; selection=\"door\"; axisPos[]={1,2,3}; axisDir[]={0,1,0}; angle=45; axisOffset=2;",
      "type=\"hide\"; selection=\"door\"; hideValue=0.25;",
  };
  for (const int32_t version : {31, 40}) {
    for (const char* body : bodies) {
      const Ref<AnimationType> written = Make(body, door.model);
      written->InitLevel(door.model, 0);
      written->InitLevel(door.model, 1);
      // The four extra bytes show where reading stops: a byte too many or too few moves Tell away
      // from size - 4, which matching values alone could miss.
      const std::string bytes = WriteType(*written, 2, version) + "TAIL";
      QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
      SerializeBinStream stream(in);
      // This call takes the id from the stream, so SerializeBin goes on behind it, and the level
      // records follow with the version they were written with. Another order would read one field
      // as another.
      const Ref<AnimationType> read = CreateAnimationType(stream);
      ASSERT_TRUE(read) << body;
      read->SerializeBin(stream);
      read->SerializeBinLevel(stream, 0, version);
      read->SerializeBinLevel(stream, 1, version);
      ASSERT_EQ(stream.GetError(), LSOK) << body;
      EXPECT_EQ(in.Tell(), bytes.size() - 4) << body << " " << version;
      EXPECT_EQ(read->GetTypeId(), written->GetTypeId());
      EXPECT_STREQ(read->Source().CStr(), written->Source().CStr());
      EXPECT_EQ(read->PhaseBeg(), written->PhaseBeg());
      EXPECT_EQ(read->SourceAddress(), written->SourceAddress());
      EXPECT_EQ(read->GetBone(0), written->GetBone(0)) << body;
      EXPECT_EQ(read->GetBone(1), written->GetBone(1)) << body;
      // The matrices are compared without a tolerance, so the record has to keep the full float
      // values.
      for (const float value : {0.0f, 0.3f, 1.0f}) {
        Matrix4 a, b;
        written->GetMatrix(a, 0, value);
        read->GetMatrix(b, 0, value);
        EXPECT_EQ(a, b) << body << " at " << value;
      }
    }
  }
}

// Known ids run from 0 to 9, so 10 is the first past the end and -1 the first below. The stream
// holds the id and nothing more, so the refusal has to rest on the id alone.
TEST(AnimationTypeRecord, AnUnknownIdIsReportedAndMakesNothing) {
  RecordingFrameFunctions log;
  for (const int32_t id : {-1, 10, 1000}) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &id, 4);
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    SerializeBinStream stream(in);
    EXPECT_FALSE(CreateAnimationType(stream));
    EXPECT_TRUE(log.Contains(Slot::ErrF, "Unknown animation type " + std::to_string(id)));
  }
}

}  // namespace
}  // namespace parts_test
