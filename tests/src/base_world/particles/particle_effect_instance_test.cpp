/*
 * Exercises an effect instance from the outside: its parameters, its particle states, its bounds,
 * its job state and its saved record. An effect is built from text, an instance takes one state
 * per emitter from it, and the states are stepped directly instead of through the job queue.
 * Instances that share an effect have rings of the same size, and the record tests rely on that
 * when one instance reads what another wrote. A refused record must leave the reading instance
 * without particles, not half filled.
 */
#include "src/base_world/particles/particle_effect_instance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/memory/out_of_memory.h"
#include "core/zrn/input_stream.h"
#include "src/system/byte_buffer.h"
#include "src/system/serialize_adapters.h"
#include "src/system/streams.h"
#include "tests/src/base_world/particles/particle_fixtures.h"
#include "tests/src/base_world/support/placed_entity.h"

namespace zrn {
namespace particle_effect_instance_test {

using particle_test::ReadText;

// Two emitters of the defaults (ten particles, two a second, effect time
// 10), the second with a ring of 40.
std::shared_ptr<ParticleEffect> TwoEmitors(ParticleSystem& system,
                                           const char* text = "EmitorDef \"a\"\nEmitorDef \"b\"\nMaxNum \"40\"\n") {
  auto effect = std::make_shared<ParticleEffect>(system, "fx.ptc");
  // A property line belongs to the EmitorDef above it, so MaxNum changes "b" and leaves "a" at ten
  // particles.
  const ContainerPtr container = ReadText(system, text);
  EXPECT_NE(container, nullptr);
  effect->Build(*container);
  return effect;
}

// The kind tells which of the value fields counts, so this helper and the two below set the kind
// and its field together.
ParticleParameter Number(float v) {
  ParticleParameter p;
  p.kind = ParticleParameter::kNumber;
  p.number = v;
  return p;
}
ParticleParameter Vector(float x, float y, float z) {
  ParticleParameter p;
  p.kind = ParticleParameter::kVector;
  p.vector = {x, y, z};
  return p;
}
// Truth values travel as integers. Numbers other than 0 and 1 are let through on purpose, to see
// what is stored for them.
ParticleParameter Boolean(int32_t v) {
  ParticleParameter p;
  p.kind = ParticleParameter::kInteger;
  p.integer = v;
  return p;
}

// Steps every state of the instance as its update does.
void StepAll(ParticleEffectInstance& instance, float dt, int steps) {
  for (int n = 0; n < steps; ++n) {
    for (uint32_t i = 0; i < instance.StateCount(); ++i) {
      ParticleStepInput input;
      input.dt = dt;
      // The bounds of a step are thrown away here and not merged into the instance's box.
      Bounds box{};
      instance.State(i).Simulate(instance.Effect().Emitor(i), input, box);
    }
  }
}

// Members are built in the order of their declaration, and each one here refers to the one before:
// buffer_, then stream_, then out. Moving out up to the first public section would hand it a
// stream that is not built yet.
class Record {
 public:
  Record() : stream_(&buffer_), out(stream_, nullptr) {}
  // The length is passed along because a record may contain zero bytes, which would end a plain C
  // string early.
  std::string Bytes() const { return std::string(reinterpret_cast<const char*>(buffer_.Data()), buffer_.Length()); }

 private:
  ByteBuffer buffer_;
  CMemoryOutputStream stream_;

 public:
  SerializeOutputAdapter out;
};

// Returns the verdict of Deserialize; false means that the record was refused.
bool ReadInto(ParticleEffectInstance& instance, const std::string& bytes) {
  CBufferInputStream stream(bytes.data(), bytes.size());
  SerializeInputAdapter in(stream);
  return instance.Deserialize(in);
}

// ---- parameters -------------------------------------------------------------------

TEST(ParticleInstanceParameters, ValuesAreConvertedAndClampedAsTheyAreStored) {
  ParticleSystem system;
  test::PlacedEntity entity;
  ParticleEffectInstance instance(TwoEmitors(system), entity, 1);
  ParticleEmitorState& s = instance.State(0);
  // The cases below rely on 10 as the upper limit: 20 becomes 10, while -1 and a not-a-number
  // value become 0.
  ASSERT_EQ(s.effectTime, 10);

  struct Case {
    int32_t code;
    float value;
    float stored;
  };
  const Case times[] = {{kEpCurrentTime, 20, 10}, {kEpCurrentTime, -1, 0}, {kEpCurrentTime, NAN, 0},
                        {kEpCurrentTime, 4, 4}};
  for (const Case& c : times) {
    // A value out of range is clamped and still reported as accepted.
    EXPECT_TRUE(instance.SetParameter(0, c.code, Number(c.value)));
    EXPECT_EQ(s.time, c.stored) << c.value;
  }

  // Angles are degrees at the interface and radians in the state: 90 * pi / 180 = 1.5707964, and
  // reading converts back.
  EXPECT_TRUE(instance.SetParameter(0, kEpAVelocity, Number(90)));
  EXPECT_FLOAT_EQ(s.rotMultiplier, 1.5707964f);
  ParticleParameter read;
  EXPECT_TRUE(instance.GetParameter(0, kEpAVelocity, read));
  EXPECT_FLOAT_EQ(read.number, 90);

  EXPECT_TRUE(instance.SetParameter(0, kEpConeAngle, Vector(180, 90, 0)));
  EXPECT_FLOAT_EQ(s.coneAngle.x, 3.1415927f);
  EXPECT_FLOAT_EQ(s.coneAngle.y, 1.5707964f);
  EXPECT_TRUE(instance.GetParameter(0, kEpConeAngle, read));
  // The getter sets the kind as well; the parameter still held a number from the read above.
  EXPECT_EQ(read.kind, ParticleParameter::kVector);
  EXPECT_FLOAT_EQ(read.vector[0], 180);
  EXPECT_FLOAT_EQ(read.vector[1], 90);
}

TEST(ParticleInstanceParameters, OffsetAndAirResistanceSwitchTheirFlags) {
  ParticleSystem system;
  test::PlacedEntity entity;
  ParticleEffectInstance instance(TwoEmitors(system), entity, 1);
  ParticleEmitorState& s = instance.State(0);
  // The flag has to be set at the start, or seeing it cleared further down would prove nothing.
  ASSERT_NE(s.flags & kEmitorNoAir, 0u) << "the defaults have no air resistance";

  instance.SetParameter(0, kEpEmitOffset, Vector(0, 2, 0));
  EXPECT_NE(s.flags & kEmitorHasOffset, 0u);
  instance.SetParameter(0, kEpEmitOffset, Vector(0, 0, 0));
  EXPECT_EQ(s.flags & kEmitorHasOffset, 0u) << "the origin is the entity's position again";

  instance.SetParameter(0, kEpAirResistance, Number(0.5f));
  EXPECT_EQ(s.flags & kEmitorNoAir, 0u);
  // The flag comes back because the random part is zero too; both have to be zero for it.
  instance.SetParameter(0, kEpAirResistance, Number(0));
  EXPECT_NE(s.flags & kEmitorNoAir, 0u);
  instance.SetParameter(0, kEpAirResistanceRnd, Number(0.25f));
  EXPECT_EQ(s.flags & kEmitorNoAir, 0u) << "the random part alone keeps air on";

  instance.SetParameter(0, kEpRepeat, Boolean(0));
  EXPECT_EQ(s.flags & kEmitorRepeat, 0u);
  ParticleParameter read;
  // A value that the getter would not produce shows whether it wrote anything.
  read.integer = 7;
  EXPECT_TRUE(instance.GetParameter(0, kEpRepeat, read));
  EXPECT_EQ(read.integer, 0);
  instance.SetParameter(0, kEpWind, Boolean(5));
  // The 5 is kept as a flag bit, so it reads back as 1.
  EXPECT_TRUE(instance.GetParameter(0, kEpWind, read));
  EXPECT_EQ(read.integer, 1);
  read.integer = 7;
  // The call still returns true, so a caller can't tell from the result that its value was left
  // alone.
  EXPECT_TRUE(instance.GetParameter(0, kEpAnimOnce, read));
  EXPECT_EQ(read.integer, 7) << "the frame switches are not read back";
}

TEST(ParticleInstanceParameters, EmitterIndicesAndTheLiveCount) {
  ParticleSystem system;
  test::PlacedEntity entity;
  ParticleEffectInstance instance(TwoEmitors(system), entity, 1);
  // Index -1 writes to every emitter. Reading needs one definite emitter, so the same index is
  // refused there.
  EXPECT_TRUE(instance.SetParameter(-1, kEpSize, Number(3)));
  EXPECT_EQ(instance.State(0).size, 3);
  EXPECT_EQ(instance.State(1).size, 3);
  ParticleParameter read;
  EXPECT_FALSE(instance.GetParameter(-1, kEpSize, read));
  EXPECT_FALSE(instance.GetParameter(2, kEpSize, read));
  EXPECT_FALSE(instance.SetParameter(2, kEpSize, Number(1)));
  EXPECT_TRUE(instance.SetParameter(99, 0, Number(1)) == false);

  // Four steps of half a second at two births a second leave both rings with live particles.
  StepAll(instance, 0.5f, 4);
  const uint32_t count = instance.GetParticleCount();
  EXPECT_EQ(count, instance.State(0).alive + instance.State(1).alive);
  EXPECT_GT(count, 0u);
  EXPECT_TRUE(instance.GetParameter(1, kEpActiveParticles, read));
  EXPECT_EQ(read.integer, static_cast<int32_t>(instance.State(1).alive));
  // The write is accepted but has no effect, since the count follows from the simulation.
  EXPECT_TRUE(instance.SetParameter(1, kEpActiveParticles, Boolean(0)));
  EXPECT_EQ(instance.GetParticleCount(), count) << "setting the count changes nothing";
}

TEST(ParticleInstanceParameters, TheScriptInterfaceTakesFloatsAndRefusesVectors) {
  ParticleSystem system;
  test::PlacedEntity entity;
  ParticleEffectVisual visual(CreateParticleEffectInstance(TwoEmitors(system), entity));
  ParticleEffectControl& control = *visual.AsParticleEffect();
  EXPECT_EQ(control.EmitterCount(), 2);
  EXPECT_STREQ(control.EmitterName(1), "b");
  EXPECT_TRUE(control.SetParam(0, kEpSize, 2.5f));
  float value = 0;
  EXPECT_TRUE(control.GetParam(0, kEpSize, value));
  EXPECT_EQ(value, 2.5f);
  // The live size is 2.5 by now, but the original is read from the shared resource, which the
  // instance does not change.
  EXPECT_TRUE(control.GetOriginalParam(0, kEpSize, value));
  EXPECT_EQ(value, 0.5f) << "the resource's halved size";
  EXPECT_TRUE(control.SetParam(0, kEpRepeat, 0));
  EXPECT_TRUE(control.GetParam(0, kEpRepeat, value));
  EXPECT_EQ(value, 0);
  // A single float can't carry the three components of an offset.
  EXPECT_FALSE(control.SetParam(0, kEpEmitOffset, 1));
  EXPECT_FALSE(control.GetParam(5, kEpSize, value));
  // The temporary array lives until the end of this full expression, long enough for the call to
  // read it.
  control.ResetPosition(std::array<float, 3>{1, 2, 3}.data());
  EXPECT_EQ(visual.Instance().previousPosition.y, 2);
}

// ---- states, bounds and the job state ---------------------------------------------

TEST(ParticleInstanceLife, StatesAreCountedAndGoBackToTheirEmitters) {
  ParticleSystem system;
  test::PlacedEntity entity;
  std::shared_ptr<ParticleEffect> effect = TwoEmitors(system);
  // The statistic is shared by the whole process, so the test works with differences from this
  // starting value.
  const int64_t before = MemoryStatisticBytes(MemoryStatistic::Particles);
  {
    // The inner scope destroys the instance while the effect lives on, which sends the states back
    // to their emitters.
    ParticleEffectInstance instance(effect, entity, 1);
    // 160 bytes for the instance, then 160 for each state plus 52 for each place in its ring: 160
    // + 680 + 2240 = 3080. After the scope the instance's 160 are gone and 2920 remain.
    EXPECT_EQ(MemoryStatisticBytes(MemoryStatistic::Particles) - before,
              160 + (10 * 52 + 160) + (40 * 52 + 160));
    EXPECT_NE(instance.Flags() & ParticleEffectInstance::kStatesMade, 0u);
    // Without particles the box is a small cube around the origin, not an empty or inverted one.
    EXPECT_EQ(instance.box.mins[1], -0.05f);
    EXPECT_EQ(instance.box.maxs[1], 0.05f);
  }
  EXPECT_EQ(effect->Emitor(0).FreeStateCount(), 1u);
  EXPECT_EQ(effect->Emitor(1).FreeStateCount(), 1u);
  EXPECT_EQ(MemoryStatisticBytes(MemoryStatistic::Particles) - before, (10 * 52 + 160) + (40 * 52 + 160))
      << "the free lists keep their rings";
}

TEST(ParticleInstanceLife, BoundsFollowTheTransformsPosition) {
  ParticleSystem system;
  test::PlacedEntity entity;
  ParticleEffectInstance instance(TwoEmitors(system), entity, 1);
  instance.box = {{-1, -2, -3}, {1, 2, 3}};
  Matrix4 at = kIdentityMatrix4;
  // Only the position is set, so the test pins the shift of the box and says nothing about
  // rotation.
  at.position = {10, 20, 30};
  const Bounds world = instance.GetWorldBounds(at);
  // World bounds add the position: -1 + 10 = 9 and 3 + 30 = 33. Local bounds subtract it: -2 - 20
  // = -22.
  EXPECT_EQ(world.mins[0], 9);
  EXPECT_EQ(world.maxs[2], 33);
  const Bounds local = instance.GetLocalBounds(at);
  EXPECT_EQ(local.mins[1], -22);
}

TEST(ParticleInstanceLife, AReleaseWhileAJobIsQueuedIsLeftToTheFlush) {
  ParticleSystem system;
  test::PlacedEntity entity;
  std::shared_ptr<ParticleEffect> effect = TwoEmitors(system);
  // These instances live on the stack, so Release and FinishJob may only report whether the object
  // can go; deleting it is up to the caller.
  ParticleEffectInstance idle(effect, entity, 1);
  EXPECT_TRUE(idle.Release()) << "no job: it goes now";

  ParticleEffectInstance queued(effect, entity, 1);
  EXPECT_TRUE(queued.TryQueueJob());
  EXPECT_FALSE(queued.TryQueueJob()) << "one job at a time";
  EXPECT_FALSE(queued.Release());
  EXPECT_EQ(queued.GetJobState(), ParticleEffectInstance::kReleasedWhileQueued);
  EXPECT_FALSE(queued.Release()) << "a second release does nothing";
  EXPECT_EQ(queued.GetJobState(), ParticleEffectInstance::kReleasedWhileQueued);
  // Finishing gives false because the release came in between. Without a release it gives true and
  // the instance is idle again, as the last case shows.
  EXPECT_FALSE(queued.FinishJob()) << "the flush deletes it";

  ParticleEffectInstance finished(effect, entity, 1);
  EXPECT_TRUE(finished.TryQueueJob());
  EXPECT_TRUE(finished.FinishJob());
  EXPECT_EQ(finished.GetJobState(), ParticleEffectInstance::kIdle);
}

// ---- the record ---------------------------------------------------------------------

TEST(ParticleInstanceRecord, AnEmptyRingRoundTripsWithNoParticle) {
  ParticleSystem system;
  test::PlacedEntity entity;
  std::shared_ptr<ParticleEffect> effect = TwoEmitors(system);
  ParticleEffectInstance written(effect, entity, 1);
  written.State(0).time = 3.5f;
  written.previousPosition = {1, 2, 3};
  Record record;
  written.Serialize(record.out);
  // Both instances are made from the same effect, so the record fits the states that read it.
  ParticleEffectInstance read(effect, entity, 2);
  ASSERT_TRUE(ReadInto(read, record.Bytes()));
  EXPECT_EQ(read.GetParticleCount(), 0u);
  EXPECT_EQ(read.State(0).time, 3.5f);
  EXPECT_EQ(read.previousPosition.z, 3);
  EXPECT_EQ(read.box.maxs[0], 0.05f);
}

TEST(ParticleInstanceRecord, ALiveRingRoundTripsExactly) {
  ParticleSystem system;
  test::PlacedEntity entity;
  std::shared_ptr<ParticleEffect> effect = TwoEmitors(system);
  ParticleEffectInstance written(effect, entity, 1);
  written.SetParameter(1, kEpBirthRate, Number(9));
  // 6.75 seconds at two births a second are about 13 births, more than the ring of ten has places.
  StepAll(written, 0.75f, 9);  // the ten-ring has wrapped
  ASSERT_GT(written.State(0).alive, 0u);
  Record record;
  written.Serialize(record.out);
  ParticleEffectInstance read(effect, entity, 2);
  ASSERT_TRUE(ReadInto(read, record.Bytes()));
  for (uint32_t e = 0; e < 2; ++e) {
    const ParticleEmitorState& a = written.State(e);
    const ParticleEmitorState& b = read.State(e);
    EXPECT_EQ(b.alive, a.alive);
    EXPECT_EQ(b.head, a.head);
    EXPECT_EQ(b.tail, a.tail);
    EXPECT_EQ(b.birthRate, a.birthRate);
    EXPECT_EQ(b.time, a.time);
    EXPECT_EQ(b.flags, a.flags);
    // Walks from the oldest place to the newest and wraps at the end of the ring; a plain upward
    // loop would miss everything after the wrap.
    for (uint32_t i = a.tail; i != a.head; i = (i + 1) % static_cast<uint32_t>(a.maxNum)) {
      EXPECT_EQ(b.Ages()[i], a.Ages()[i]);
      // For a place with a negative age the age itself must match; its particle data is not
      // compared.
      if (a.Ages()[i] < 0) continue;
      const Particle pa = a.GetParticle(i), pb = b.GetParticle(i);
      // Comparing bytes is stricter than comparing floats, as it also tells 0 from -0.
      EXPECT_EQ(0, std::memcmp(&pa, &pb, sizeof(Particle))) << e << " " << i;
    }
  }
  Record again;
  read.Serialize(again.out);
  // Writing the copy again also covers the fields that the loop above does not look at.
  EXPECT_EQ(again.Bytes(), record.Bytes());
}

TEST(ParticleInstanceRecord, ARecordThatDoesNotFitTheStatesIsRefusedAndLeavesThemEmpty) {
  ParticleSystem system;
  test::PlacedEntity entity;
  // Written with a ring of 40 on the first emitter, read where it has 10.
  std::shared_ptr<ParticleEffect> larger = TwoEmitors(system, "EmitorDef \"a\"\nMaxNum \"40\"\nEmitorDef \"b\"\n");
  std::shared_ptr<ParticleEffect> smaller = TwoEmitors(system, "EmitorDef \"a\"\nEmitorDef \"b\"\n");
  ParticleEffectInstance big(larger, entity, 1);
  // 20 births a second for 1.5 seconds push the head beyond 10, to a place that the smaller ring
  // does not have.
  big.SetParameter(0, kEpBirthRate, Number(20));
  StepAll(big, 0.5f, 3);
  ASSERT_GT(big.State(0).head, 10u);
  Record record;
  big.Serialize(record.out);

  ParticleEffectInstance small(smaller, entity, 1);
  StepAll(small, 0.5f, 4);
  // The reader needs live particles beforehand, or an empty result would not show that the refusal
  // cleared them.
  ASSERT_GT(small.GetParticleCount(), 0u);
  EXPECT_FALSE(ReadInto(small, record.Bytes()));
  EXPECT_EQ(small.GetParticleCount(), 0u);
  EXPECT_EQ(small.State(0).head, 0u);

  // A short record is refused the same way.
  ParticleEffectInstance same(larger, entity, 1);
  StepAll(same, 0.5f, 2);
  const std::string bytes = record.Bytes();
  // This reader has the matching ring sizes, so the 7 missing bytes are the reason for the
  // refusal.
  EXPECT_FALSE(ReadInto(same, bytes.substr(0, bytes.size() - 7)));
  EXPECT_EQ(same.GetParticleCount(), 0u);
}

}  // namespace particle_effect_instance_test
}  // namespace zrn
