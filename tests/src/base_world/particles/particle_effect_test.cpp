/*
 * Builds particle effects from short keyword texts and checks the values, flags, log lines and
 * byte counts that Build leaves behind. A test makes a fresh ParticleSystem, gives it a material
 * source where shaders or frames matter, and parses text into a container. ParticleEffect::Build
 * then turns each EmitorDef into one emitter, read back through Emitor(i) in text order. The
 * material source has to be in place before Build, because the lookups happen there. Params slots
 * and the particle memory counter live outside the effect, so the tests compare them across Unload
 * and a rebuild.
 */
#include "src/base_world/particles/particle_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/memory/out_of_memory.h"
#include "src/system/containers/property_set.h"
#include "tests/src/base_world/particles/particle_fixtures.h"

namespace zrn {
namespace {

using particle_test::LogLines;
using particle_test::ReadText;
using particle_test::TiledMaterials;

// An effect built from keyword text.
std::unique_ptr<ParticleEffect> Built(ParticleSystem& system, const std::string& text,
                                      bool* result = nullptr) {
  // The name fx.ptc is what the log expectations search for. Callers declare the system before the
  // returned effect, so the effect is destroyed first.
  auto effect = std::make_unique<ParticleEffect>(system, "fx.ptc");
  const ContainerPtr container = ReadText(system, text);
  EXPECT_NE(container, nullptr);
  const bool built = effect->Build(*container);
  // A false result still hands the effect back, since a build can fail on a material and leave
  // usable emitters. Callers that pass no result check only the values.
  if (result != nullptr) *result = built;
  return effect;
}

TEST(ParticleEffectBuild, AnEmptyEmitterTakesEveryDefault) {
  ParticleSystem system;
  // The counter is process-wide and may not start at 0, so only the difference from here is
  // compared.
  const int64_t before = MemoryStatisticBytes(MemoryStatistic::Particles);
  bool built = false;
  std::unique_ptr<ParticleEffect> effect = Built(system, "EmitorDef \"plain\"\n", &built);
  EXPECT_TRUE(built);
  ASSERT_EQ(effect->EmitorCount(), 1u);
  const ParticleEmitor& e = effect->Emitor(0);
  EXPECT_EQ(e.name, "plain");
  EXPECT_EQ(e.shapeType, kShapePoint);
  EXPECT_EQ(e.maxNum, 10);
  EXPECT_EQ(e.birthRate, 2);
  EXPECT_EQ(e.lifeTime, 3);
  EXPECT_EQ(e.velocity, 2);
  // Angles are stored in radians: 360 degrees is 6.2831855, and 20 degrees halved to 10 is
  // 0.17453292.
  EXPECT_FLOAT_EQ(e.coneAngle[0], 6.2831855f);
  EXPECT_FLOAT_EQ(e.coneAngle[1], 0.17453292f) << "the halved 20 degrees moved before the 0";
  EXPECT_EQ(e.coneAngle[2], 0);
  EXPECT_EQ(e.effectTime, 10);
  // The stored value is half of the size 1 that widens the bounds further down.
  EXPECT_EQ(e.size, 0.5f);
  EXPECT_EQ(e.stretch, 1);
  EXPECT_EQ(e.animFps, 1) << "0 frames per second becomes 1";
  EXPECT_FLOAT_EQ(e.lifetimeShortening, 0.9f);
  // The whole word is compared, so a flag set by mistake fails here as surely as a missing one.
  EXPECT_EQ(e.flags, kEmitorRepeat | kEmitorNoAir | kEmitorNoSpin | kEmitorNoSpinCurve |
                         kEmitorNoRotation);
  EXPECT_EQ(e.rotSpeedTable, nullptr);
  EXPECT_EQ(e.rotSpeedConst, 1) << "RotationSpeed's default text \"0 1\"";
  EXPECT_EQ(e.paramsSlot, 0);
  EXPECT_EQ(effect->Flags(), e.flags);
  EXPECT_FLOAT_EQ(effect->BoundingRadius(), std::sqrt(3.0f))
      << "a point at the origin widened by the size 1: the corner (1, 1, 1)";
  // An emitter without a curve table counts 240 bytes, and the global counter must have grown by
  // the same amount.
  EXPECT_EQ(effect->GetMemorySize(), 240u);
  EXPECT_EQ(MemoryStatisticBytes(MemoryStatistic::Particles) - before, 240);

  // The effect object is still alive here, so the bytes and the slot must come back through Unload
  // itself and not through the destructor.
  effect->Unload();
  EXPECT_EQ(MemoryStatisticBytes(MemoryStatistic::Particles), before);
  EXPECT_EQ(system.ParamsAtlas().Page(0)->FreeCount(), EmitorParamsPage::kSlots)
      << "the slot went back";
}

TEST(ParticleEffectBuild, FinalizeConvertsUnitsAndDerivesFlags) {
  ParticleSystem system;
  // A tiling of 1 x 1 gives a single frame, and the source records the names and flags it is asked
  // for.
  TiledMaterials materials(1, 1);
  system.SetMaterialSource(&materials);
  const std::unique_ptr<ParticleEffect> effect = Built(system,
                                                       "EmitorDef \"box\"\n"
                                                       "ShapeType \"1\"\n"
                                                       "Shader \"a.ptc\"\n"
                                                       "StretchMultiplier \"32\"\n"
                                                       "EmitorDef \"streak\"\n"
                                                       "Shader \"a.ptc\"\n"
                                                       "StretchMultiplier \"48\"\n"
                                                       "RotMultiplier \"180\"\n"
                                                       "RotationSpeed 3\n0 0\n0.5 1\n1 0\n"
                                                       "AirResistance \"1\"\n"
                                                       "Offset \"0 0 32\"\n"
                                                       "VelAngle \"1\"\n"
                                                       "EmitorDef \"spin\"\n"
                                                       "RotMultiplier \"90\"\n"
                                                       "RandomAngle \"1\"\n");
  ASSERT_EQ(effect->EmitorCount(), 3u);
  const ParticleEmitor& box = effect->Emitor(0);
  EXPECT_EQ(box.shapeType, kShapePoint) << "a box of size 0 is a point";
  // Stretch is divided by 32: 32 / 32 = 1 means no stretching, so the emitter stays a sprite.
  EXPECT_EQ(box.stretch, 1);
  EXPECT_EQ(box.flags & kEmitorStreak, 0u);
  const ParticleEmitor& streak = effect->Emitor(1);
  // 48 / 32 = 1.5 is above 1, so the part beyond 1 is stored, 0.5, and the streak flag is set.
  EXPECT_EQ(streak.stretch, 0.5f);
  EXPECT_NE(streak.flags & kEmitorStreak, 0u);
  // Two lookups for three emitters: the one named spin has no Shader. The streak flag must be
  // known before the lookup, as it decides which kind of material is requested.
  EXPECT_EQ(materials.askedFlags, (std::vector<uint32_t>{kParticleSpriteMaterial,
                                                          kParticleStreakMaterial}));
  EXPECT_EQ(materials.asked[0], "a.emat");
  EXPECT_FLOAT_EQ(streak.rotMultiplier, 3.1415925f);
  EXPECT_NE(streak.rotSpeedTable, nullptr);
  EXPECT_EQ(streak.flags & kEmitorNoAir, 0u);
  // VelAngle wins over the emitter's own rotation: despite a RotMultiplier and a RotationSpeed
  // curve, all three flags that switch spinning off are set. Comparing with the full mask demands
  // every bit, where a test against 0 would accept any one of them.
  const uint32_t velAngle = kEmitorVelAngle | kEmitorNoRotation | kEmitorNoSpin |
                            kEmitorNoSpinCurve | kEmitorHasOffset;
  EXPECT_EQ(streak.flags & velAngle, velAngle);
  const ParticleEmitor& spin = effect->Emitor(2);
  EXPECT_EQ(spin.flags & (kEmitorNoRotation | kEmitorNoSpin), 0u);
  EXPECT_NE(spin.flags & kEmitorNoSpinCurve, 0u) << "spinning without a curve";
  // The table adds 128 bytes, 32 float samples of 4 bytes. It is counted even though VelAngle
  // keeps the streak emitter from spinning.
  EXPECT_EQ(effect->GetMemorySize(), 3 * 240u + 128u) << "one table: RotationSpeed";
  EXPECT_EQ(materials.material->uses, 2);
  effect->Unload();
  EXPECT_EQ(materials.material->uses, 0) << "each emitter ends its use";
}

TEST(ParticleEffectBuild, MaterialTilingDecidesTheFrameFlags) {
  struct Case {
    uint32_t across, down;
    const char* flags;
    uint32_t expected;
  };
  // Random frames on a tiled material drop the other two options. With one tile there is nothing
  // to pick or to time a life by, so only AnimOnce survives. LifetimeByAnim alone on 16 tiles also
  // marks the emitter as animated.
  const Case cases[] = {
      {4, 4, "RandFrame \"1\"\nLifetimeByAnim \"1\"\nAnimOnce \"1\"\n", kEmitorRandomFrame},
      {1, 1, "RandFrame \"1\"\nLifetimeByAnim \"1\"\nAnimOnce \"1\"\n", kEmitorAnimOnce},
      {4, 4, "LifetimeByAnim \"1\"\n", kEmitorAnimated | kEmitorLifetimeByAnim},
  };
  const uint32_t frameFlags = kEmitorRandomFrame | kEmitorLifetimeByAnim | kEmitorAnimOnce |
                              kEmitorAnimated;
  for (const Case& c : cases) {
    ParticleSystem system;
    TiledMaterials materials(c.across, c.down);
    system.SetMaterialSource(&materials);
    // LifeTime 0 is given on purpose, so the random-frame row can show that it is raised to 1.
    const std::unique_ptr<ParticleEffect> effect =
        Built(system, std::string("EmitorDef \"e\"\nShader \"m\"\nLifeTime \"0\"\n") + c.flags);
    const ParticleEmitor& e = effect->Emitor(0);
    EXPECT_EQ(e.frameCount, static_cast<int32_t>(c.across * c.down));
    // Masked, because the default flags such as repeat are set as well and are not the subject
    // here.
    EXPECT_EQ(e.flags & frameFlags, c.expected) << c.across << "x" << c.down << " " << c.flags;
    if (c.expected == kEmitorRandomFrame) {
      EXPECT_EQ(e.lifeTime, 1) << "random frames need a life";
    }
  }
}

TEST(ParticleEffectBuild, AMissingMaterialIsLoggedAndTheEmitterStillBuilt) {
  ParticleSystem system;
  LogLines log;
  bool built = true;
  // The system has no material source, so the lookup finds nothing. The flag starts as true, so a
  // false can only come from Build.
  const std::unique_ptr<ParticleEffect> effect =
      Built(system, "EmitorDef \"e\"\nShader \"fx/smoke.ptc\"\n", &built);
  EXPECT_FALSE(built);
  ASSERT_EQ(effect->EmitorCount(), 1u);
  EXPECT_EQ(effect->Emitor(0).material, nullptr);
  EXPECT_EQ(effect->Emitor(0).frameCount, 0);
  // The folder is kept and the extension replaced, as in the successful lookup of a.emat.
  EXPECT_EQ(log.Count("ParticleEffect fx.ptc cannot find material fx/smoke.emat"), 1u);
}

TEST(ParticleEffectBuild, ValuesTheSimulationCannotRunWithAreRepaired) {
  ParticleSystem system;
  LogLines log;
  // Two kinds of repair: a count is clamped to 1 .. 5000, so 0 gives 1 and 9000 gives 5000, while
  // a negative time or a value that is not finite falls back to the default, as -1 gives 10 and
  // nan gives 2.
  const std::unique_ptr<ParticleEffect> effect = Built(system,
                                                       "EmitorDef \"none\"\nMaxNum \"0\"\n"
                                                       "EmitorDef \"many\"\nMaxNum \"9000\"\n"
                                                       "EffectTime \"-1\"\nAnimFPS \"-5\"\n"
                                                       "Velocity \"nan\"\nOffset \"inf 0 0\"\n"
                                                       "EmitorDef \"fine\"\nEffectTime \"0\"\n");
  ASSERT_EQ(effect->EmitorCount(), 3u);
  EXPECT_EQ(effect->Emitor(0).maxNum, 1);
  const ParticleEmitor& many = effect->Emitor(1);
  EXPECT_EQ(many.maxNum, 5000);
  EXPECT_EQ(many.effectTime, 10);
  EXPECT_EQ(many.animFps, 1);
  EXPECT_EQ(many.velocity, 2);
  EXPECT_EQ(many.offset, (ParticleVector{0, 0, 0}));
  // Unlike -1, a time of 0 becomes 1 and is not logged.
  EXPECT_EQ(effect->Emitor(2).effectTime, 1) << "0 is the editor's unset time";
  EXPECT_EQ(log.Count("ParticleEffect fx.ptc, emitter none: MaxNum"), 1u);
  // One line per emitter lists all repaired keys, with the values that were not finite first, not
  // in the order of the text.
  EXPECT_EQ(log.Count("ParticleEffect fx.ptc, emitter many: Velocity, Offset, MaxNum, EffectTime, AnimFPS"), 1u);
  EXPECT_EQ(log.Count("emitter fine"), 0u);
}

TEST(ParticleEffectBuild, BoundsCoverEveryEmitterShape) {
  ParticleSystem system;
  LogLines log;
  // Sizes and offsets in the keyword form's units: / 32, y and z swapped.
  const std::unique_ptr<ParticleEffect> effect = Built(system,
                                                       "EmitorDef \"box\"\nShapeType \"1\"\n"
                                                       "ShapeSize \"32 64 96\"\nOffset \"64 0 0\"\n"
                                                       "SizeMultiplier \"16\"\n"
                                                       "EmitorDef \"ball\"\nShapeType \"2\"\n"
                                                       "ShapeSize \"160 0 0\"\nSizeMultiplier \"0\"\n");
  // The box alone reaches only 3.5 on x and y, so the ball's 5 sets the limits on all sides and
  // the radius is the length of the corner (5, 5, 5).
  const Bounds& box = effect->LocalBounds();
  // Box: (2, 0, 0) +- (1, 3, 2) +- 0.5; ball: +- 5 on every axis.
  EXPECT_EQ(box.mins[0], -5);
  EXPECT_EQ(box.maxs[0], 5);
  EXPECT_EQ(box.mins[1], -5);
  EXPECT_EQ(box.maxs[2], 5);
  EXPECT_FLOAT_EQ(effect->BoundingRadius(), std::sqrt(75.0f));
  EXPECT_EQ(effect->LodReferenceSize(), effect->BoundingRadius());

  // Shapes without a rule of their own are points, with one warning an effect.
  ParticleSystem other;
  // This text uses the braced form, with shape names in place of numbers. Had the size 9 been
  // used, the bounds would reach well past 1.
  const ContainerPtr container = ReadText(
      other, "EffectDef { Emitors { EmitorDef \"c\" { ShapeType Cone ShapeSize 9 9 9 } "
             "EmitorDef \"o\" { ShapeType OnSphere ShapeSize 9 9 9 } } }");
  ASSERT_NE(container, nullptr);
  ParticleEffect shapes(other, "shapes.ptc");
  shapes.Build(*container);
  EXPECT_EQ(shapes.Emitor(0).shapeType, kShapePoint);
  EXPECT_EQ(shapes.Emitor(1).shapeType, kShapePoint);
  EXPECT_EQ(shapes.LocalBounds().maxs[0], 1) << "bounded as a point of size 1";
  EXPECT_EQ(log.Count("ParticleEffect shapes.ptc: emitter c has shape 4"), 1u);
  EXPECT_EQ(log.Count("has shape 7"), 0u) << "once an effect";
}

TEST(ParticleEffectBuild, BuildRefusesOtherContainersAndRebuildsCleanly) {
  ParticleSystem system;
  ParticleEffect effect(system, "fx.ptc");
  // A property set of the emitter class is not an effect, so Build must refuse it and leave no
  // emitter behind.
  PropertySet emitor(&system.EmitorClass());
  EXPECT_FALSE(effect.Build(emitor));
  EXPECT_EQ(effect.EmitorCount(), 0u);

  const ContainerPtr two = ReadText(system, "EmitorDef \"a\"\nEmitorDef \"b\"\n");
  ASSERT_TRUE(effect.Build(*two));
  // If the second build kept the slots of the first, four would be taken instead of two and the
  // first emitter would not be back at slot 0.
  ASSERT_TRUE(effect.Build(*two));
  EXPECT_EQ(effect.EmitorCount(), 2u);
  EXPECT_EQ(system.ParamsAtlas().Page(0)->FreeCount(), EmitorParamsPage::kSlots - 2)
      << "a rebuild gives the old slots back first";
  EXPECT_EQ(effect.Emitor(0).paramsSlot, 0);
  effect.Reset();
  // After Reset the radius is a fixed 8 rather than 0, and -1 stands for no rendered frame.
  EXPECT_EQ(effect.BoundingRadius(), 8);
  EXPECT_EQ(effect.RenderFrame(), -1);
}

TEST(ParticleEffectParameters, OriginalParametersReadTheBuiltValues) {
  ParticleSystem system;
  const std::unique_ptr<ParticleEffect> effect = Built(system,
                                                       "EmitorDef \"a\"\nRotMultiplier \"90\"\n"
                                                       "Velocity \"96\"\nSort \"1\"\n"
                                                       "Spring \"0.000002\"\n"
                                                       "EmitorDef \"b\"\n");
  struct Case {
    int32_t code;
    ParticleParameter::Kind kind;
    float number;
  };
  // Values come back in the units a script expects: code 5 answers 90 degrees although the emitter
  // stores radians. A code without a value, 18 or 99 here, answers kNone.
  const Case cases[] = {
      {3, ParticleParameter::kNumber, 3},    {5, ParticleParameter::kNumber, 90},
      {6, ParticleParameter::kNumber, 0.5f}, {16, ParticleParameter::kNumber, 3},
      {21, ParticleParameter::kNumber, 10},  {23, ParticleParameter::kNumber, 0},
      {27, ParticleParameter::kNumber, 0.000002f},
      {22, ParticleParameter::kInteger, 1},  {25, ParticleParameter::kInteger, 1},
      {26, ParticleParameter::kInteger, 0},  {18, ParticleParameter::kNone, 0},
      {99, ParticleParameter::kNone, 0},
  };
  for (const Case& c : cases) {
    // A fresh value for each case, so a kind left from the case before cannot pass for an answer.
    ParticleParameter value;
    // Even an unknown code returns true; the call fails for an emitter index out of range, as at
    // the end of this test.
    ASSERT_TRUE(effect->GetOriginalParameter(0, c.code, value)) << c.code;
    EXPECT_EQ(value.kind, c.kind) << c.code;
    if (c.kind == ParticleParameter::kNumber) {
      EXPECT_FLOAT_EQ(value.number, c.number) << c.code;
    }
    if (c.kind == ParticleParameter::kInteger) {
      EXPECT_EQ(value.integer, c.number) << c.code;
    }
  }
  ParticleParameter cone;
  ASSERT_TRUE(effect->GetOriginalParameter(1, 1, cone));
  EXPECT_FLOAT_EQ(cone.vector[0], 360);
  EXPECT_FLOAT_EQ(cone.vector[1], 10) << "stored halved";
  // Index 2 is one past the last of the two emitters.
  EXPECT_FALSE(effect->GetOriginalParameter(2, 3, cone));

  const char* names[1] = {};
  // The return value is the number of emitters, not of names written: with room for one name it is
  // still 2, and a null array just asks for the count.
  EXPECT_EQ(effect->GetEmitorNames(names, 1), 2u);
  EXPECT_STREQ(names[0], "a");
  EXPECT_EQ(effect->GetEmitorNames(nullptr, 5), 2u);
}

}  // namespace
}  // namespace zrn
