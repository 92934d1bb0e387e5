// Particle source classes of "CfgCloudlets": the plain keys and compiled
// expressions of a type, the vector and colour rules, the bank's keys, and
// a record loaded from a type with effect variables.

#include <gtest/gtest.h>

#include <string>

#include "config/global_config.h"
#include "config/param_file.h"
#include "effects/particles/effect_particle_source.h"
#include "effects/particles/particle_source_type.h"
#include "entities/effect_variables.h"
#include "models/lod_shape.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"
#include "tests/support/recording_frame_functions.h"

namespace particle_source_type_test {
namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Kind 1 names "intensity", "damage", "positionX" ... in that order.
const char* const kCloudlets = R"(
class CfgCloudlets {
  class Base {
    particleShape = "fx\Drop";
    particleFSNtieth = 16;
    particleFSIndex = 2;
    particleFSFrameCount = 8;
    particleFSLoop = 0;
    animationName = "";
    particleType = "spaceobject";
    onTimerScript = "timer.sqf";
    beforeDestroyScript = "gone.sqf";
    angleVar = 0.5;
    sizeVar = 0.25;
    interval = "0.1 * intensity";
    circleRadius = 0;
    circleVelocity[] = {0, 0, 0};
    timerPeriod = 1;
    lifeTime = "2 + damage";
    moveVelocity[] = {0, "intensity", 0};
    rotationVelocity = 1;
    weight = 1;
    volume = 0.5;
    rubbing = 0.1;
    angle = 0;
    size[] = {1, "intensity", 3};
    color[] = {{1, 0, 0}, {0, 1, 0, 0.5}};
    animationSpeed[] = {1};
    randomDirectionPeriod = 0;
    randomDirectionIntensity = 0;
    lifeTimeVar = 0;
    positionVar[] = {0.1, 0.2, 0.3};
    moveVelocityVar[] = {0, 0, 0};
    rotationVelocityVar = 0;
    colorVar[] = {0, 0, 0};
    randomDirectionPeriodVar = 0;
    randomDirectionIntensityVar = 0;
    position[] = {0, 0, 0};
    sizeCoef = "intensity";
    colorCoef[] = {1, 1, 1, 1};
    animationSpeedCoef = 1;
  };
  class BadSize : Base {
    size[] = {1, "nosuchname", 3};
  };
  class BadInterval : Base {
    interval = "nosuchname *";
  };
  class ShortVector : Base {
    moveVelocity[] = {1, 2};
    colorVar[] = {1, 2};
  };
  class NewerEngine : Base {
    particleZrn = "fx\spark.ptc";
  };
};
)";

// The global configuration is shared by the whole test program. Each test parses kCloudlets into
// it on construction and empties it on destruction, so the classes do not leak into other tests.
class ParticleSourceTypeTest : public entities_test::EntityTest {
 protected:
  ParticleSourceTypeTest() {
    // Clearing first keeps classes left by an earlier test from mixing with the ones parsed next.
    GlobalConfig().Clear();
    entities_test::ParseConfig(GlobalConfig(), kCloudlets);
  }
  ~ParticleSourceTypeTest() override { GlobalConfig().Clear(); }
};

// A model name is normalised on reading: "fx\Drop" becomes lower case and gains ".p3d". A name
// with its own extension, such as "fx\spark.ptc", keeps it.
TEST_F(ParticleSourceTypeTest, PlainKeysAreReadWithTheirKindAndModelName) {
  const ParticleSourceType type({"Base", 1});
  EXPECT_STREQ(type.particleShape.CStr(), "fx\\drop.p3d");
  // Base does not give this key, and a missing name reads as empty without failing the type.
  EXPECT_TRUE(type.particleZrn.IsEmpty());
  EXPECT_EQ(type.particleFSNtieth, 16);
  EXPECT_EQ(type.particleFSIndex, 2);
  EXPECT_EQ(type.particleFSFrameCount, 8);
  EXPECT_FALSE(type.particleFSLoop);
  // Only the letter case differs from "SpaceObject".
  EXPECT_EQ(type.particleType, kParticleSpaceObject);
  EXPECT_TRUE(type.onSurface);  // not given: the default
  EXPECT_EQ(type.angleVar, 0.5f);
  // Arrays are compiled element by element, so the number of expressions equals the number of
  // configured elements: three sizes and two colours.
  EXPECT_EQ(type.size.size(), 3u);
  EXPECT_EQ(type.color.size(), 2u);
  EXPECT_STREQ(ParticleSourceType({"NewerEngine", 1}).particleZrn.CStr(), "fx\\spark.ptc");
}

// A failing element keeps its slot. Dropping it would shift the later ones, and size[2] would no
// longer be the configured 3.
TEST_F(ParticleSourceTypeTest, OneBadArrayElementIsNamedAndTheOthersStillCompile) {
  const ParticleSourceType type({"BadSize", 1});
  ASSERT_EQ(type.size.size(), 3u);
  const std::vector<std::string> lines = recorder_.Texts(Slot::LstF);
  // Counts the lines that name both the element and the key. Indices start at 0, so "element 1" is
  // the second one, "nosuchname". Exactly one line is expected: the good neighbours are not
  // reported.
  int named = 0;
  for (const std::string& line : lines) {
    if (line.find("Error during compilation of element 1 of") != std::string::npos &&
        line.find("size") != std::string::npos) {
      ++named;
    }
  }
  EXPECT_EQ(named, 1);
  float value = 0.0f;
  // The inputs can all be zero because size[2] is the constant 3 and uses none of them.
  const float inputs[8] = {};
  EXPECT_TRUE(EvaluateSimpleExpression(type.size[2], value, inputs, 8));
  EXPECT_EQ(value, 3.0f);
  // The uncompiled element reports failure when evaluated, so callers must look at the return
  // value and not just at the output.
  EXPECT_FALSE(EvaluateSimpleExpression(type.size[1], value, inputs, 8));
}

TEST_F(ParticleSourceTypeTest, VectorsOfTheWrongSizeAreZeroAndColoursWhite) {
  const ParticleSourceType type({"ShortVector", 1});
  EXPECT_TRUE(recorder_.Contains(Slot::LstF, "Error during compilation of"));
  const float inputs[8] = {};
  // The start values differ from the expected results (9s against zero, and zero against white
  // below), so an evaluation that left its output alone would be caught.
  Vector3 velocity{9, 9, 9};
  // Evaluation succeeds even though the configured vector has two elements. The wrong size is
  // reported while the type is built and replaced by a constant, so at run time it no longer
  // counts as an error.
  EXPECT_TRUE(EvaluateVectorExpression(type.moveVelocity, velocity, inputs, 8));
  EXPECT_EQ(velocity, Vector3());
  Color spread{0, 0, 0, 0};
  EXPECT_TRUE(EvaluateColorExpression(type.colorVar, spread, inputs, 8));
  EXPECT_EQ(spread, Color(1, 1, 1, 1));
}

// The key is the name, compared without case, together with the kind. The same class under another
// kind is a separate entry, since a kind decides which variables the expressions may name.
TEST_F(ParticleSourceTypeTest, TheBankKeysByNameWithoutCaseAndByKind) {
  ParticleSourceTypeBank bank;
  ParticleSourceType* const first = bank.FindOrNew({"Base", 1});
  EXPECT_EQ(bank.Find({"BASE", 1}), first);
  EXPECT_EQ(bank.FindOrNew({"base", 1}), first);
  EXPECT_EQ(bank.New({"Base", 1}), first);  // never added twice
  ParticleSourceType* const other = bank.FindOrNew({"Base", 2});
  EXPECT_NE(other, first);
  // Find does not add anything, which is why the size below is 2: "Base" of kind 1 and "Base" of
  // kind 2.
  EXPECT_EQ(bank.Find({"Missing", 1}), nullptr);
  EXPECT_EQ(bank.Size(), 2);
}

// Worked through with intensity 2 and damage 1: interval 0.1 * 2 = 0.2, lifeTime 2 + 1 = 3, the y
// of moveVelocity is 2, and the middle size is 2.
TEST_F(ParticleSourceTypeTest, LoadEvaluatesTheTypeWithTheVariables) {
  EffectVariables variables(1, 0.0f);
  // Variables are set by index, and the index follows the order of the names in their kind.
  // Changing that order would feed the expressions the wrong numbers without any error.
  variables.Set(0, 2.0f);  // intensity
  variables.Set(1, 1.0f);  // damage
  CParticleSourceBase record;
  // The time of the next emission is set beforehand so that the check below can show Load leaves
  // it alone.
  record.nextTime = 0.75f;
  record.Load("Base", variables);
  EXPECT_STREQ(record.name.CStr(), "Base");
  EXPECT_FLOAT_EQ(record.interval, 0.2f);
  EXPECT_EQ(record.nextTime, 0.75f);  // emission state untouched
  EXPECT_EQ(record.frameSequence.ntieth, 16);
  EXPECT_FALSE(record.frameSequence.Loops());
  EXPECT_EQ(record.randomization.angleVar, 0.5f);
  EXPECT_EQ(record.randomization.positionVar, Vector3(0.1f, 0.2f, 0.3f));
  // Three colour components: alpha 1.
  EXPECT_EQ(record.randomization.colorVar, Color(0, 0, 0, 1));
  ASSERT_NE(record.type.Get(), nullptr);
  const CParticleType& type = *record.type;
  EXPECT_EQ(type.particleType, kParticleSpaceObject);
  EXPECT_EQ(type.lifeTime, 3.0f);
  EXPECT_EQ(type.moveVelocity, Vector3(0, 2, 0));
  ASSERT_EQ(type.size.Size(), 3);
  EXPECT_EQ(type.size[1], 2.0f);
  ASSERT_EQ(type.color.Size(), 2);
  // The first colour has three components and gets alpha 1; the second gives its own alpha of 0.5,
  // which is kept.
  EXPECT_EQ(type.color[0], Color(1, 0, 0, 1));
  EXPECT_EQ(type.color[1], Color(0, 1, 0, 0.5f));
  EXPECT_STREQ(type.onTimerScript.CStr(), "timer.sqf");
  EXPECT_FALSE(type.isObject);

  // A second load gives a new type; the first stays as it was.
  const Ref<CParticleType> before = record.type;
  // "before" still holds the first type, so its address stays taken and the comparison below
  // cannot pass or fail by reuse of memory. Particles already using that type are not changed by a
  // reload.
  record.Load("Base", variables);
  EXPECT_NE(record.type.Get(), before.Get());
}

TEST_F(ParticleSourceTypeTest, AnIntervalThatCannotCompileLeavesTheSourceSilentAndNamedAtEveryLoad) {
  // The log is cleared at the start of each round, so the second round passes only if the message
  // is written again and not just on the first load.
  for (int load = 0; load < 2; ++load) {
    recorder_.Clear();
    CParticleSourceBase record;
    // Starts from 5 so that the 0 below is known to be written by Load; a source with interval 0
    // emits nothing.
    record.interval = 5.0f;
    record.Load("BadInterval", EffectVariables(1, 1.0f));
    EXPECT_EQ(record.interval, 0.0f);
    EXPECT_TRUE(recorder_.Contains(Slot::LstF, "Error during evaluation of expression _interval in BadInterval"));
  }
}

// Models are never ready: the update's emission step asks and gets none.
class NoParticleModels final : public ParticleEmissionScene {
 public:
  NoParticleModels() : previous_(InstallParticleEmissionScene(this)) {}
  // Puts the earlier scene back. If that pointer equals this object, nothing is installed instead,
  // so the global pointer is not left aimed at a destroyed scene.
  ~NoParticleModels() override { InstallParticleEmissionScene(previous_ == this ? nullptr : previous_); }
  Ref<LODShape> RequestShape(const RString&, bool) override { return Ref<LODShape>(); }

 private:
  ParticleEmissionScene* previous_;
};

TEST_F(ParticleSourceTypeTest, EffectSourceUpdatesTheRecordFromItsOwnExpressions) {
  // Has to be in place before the first Update with an entity, because that call goes on to
  // emission and asks the installed scene for a shape.
  const NoParticleModels models;
  EffectParticleSource effect;
  effect.Load("Base", 1);
  ASSERT_NE(effect.source.type.Get(), nullptr);
  EffectVariables variables(1, 0.0f);
  // With intensity 4 the update should give an interval of 0.1 * 4 = 0.4, a sizeCoef of 4 and a
  // moveVelocity of {0, 4, 0}.
  variables.Set(0, 4.0f);
  // Without an entity nothing changes.
  effect.Update(nullptr, 0.1f, variables);
  EXPECT_FLOAT_EQ(effect.source.interval, 0.0f);
  // Update takes a raw pointer, so this reference keeps the entity alive for the rest of the test.
  const Ref<entities_test::ProbeEntity> carrier = entities_test::MakeProbe();
  effect.Update(carrier.Get(), 0.1f, variables);
  EXPECT_FLOAT_EQ(effect.source.interval, 0.4f);
  EXPECT_FLOAT_EQ(effect.source.type->sizeCoef, 4.0f);
  EXPECT_EQ(effect.source.type->moveVelocity, Vector3(0, 4, 0));
  // Kept from Load, never evaluated again.
  EXPECT_EQ(effect.source.randomization.angleVar, 0.5f);
}

}  // namespace
}  // namespace particle_source_type_test
