/*
 * Steps single emitter states by hand and checks their clock, births, ageing, motion and
 * collisions. A test builds a ParticleEmitor, takes a ParticleEmitorState from it with
 * AcquireState, adjusts the state and calls Simulate with a step input and a box that grows around
 * the particles. Particles sit in a ring that runs from tail up to, but not including, head; an
 * age below 0 marks a slot as dead, and alive must agree with the live slots. The state holds its
 * own copies of values such as birthRate, flags and effectTime, so a test can change one run
 * without touching the emitter. Collision tests swap in a scripted world whose floor and recorded
 * traces show which path a particle took.
 */
#include "src/base_world/particles/particle_emitor_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/memory/out_of_memory.h"
#include "src/base_world/base_world.h"
#include "src/base_world/entity_queries.h"
#include "src/base_world/particles/particle_effect.h"

namespace zrn {
namespace particle_emitor_state_test {

// A world whose particle trace is scripted: it records each trace and hits
// a floor at height floorY when one is set.
class TraceWorld final : public BaseWorld {
 public:
  std::unique_ptr<EntityIterator> CreateEntityIterator() override { return nullptr; }
  int32_t TraceParticle(void* context, MTrace& trace, const Vector3& from, const Vector3& to) override {
    // Recorded before the outcome is known, so a test can tell that a particle was traced even
    // when nothing was hit.
    traces.push_back({from, to});
    // Ending exactly on the floor counts as a miss. A miss is left to the base class, so its
    // result is the engine's own.
    if (!hasFloor || to.y >= floorY) return BaseWorld::TraceParticle(context, trace, from, to);
    // The part of the way covered at the floor. From y 0 to -2 with the floor at -1 it is (0 + 1)
    // / (0 + 2) = 0.5. The end lies below the floor here, so a start on or above it keeps this in
    // 0 .. 1 and the divisor above 0.
    const float f = (from.y - floorY) / (from.y - to.y);
    const Vector3 hit = from + (to - from) * f;
    trace.end[0] = hit.x;
    trace.end[1] = hit.y;
    trace.end[2] = hit.z;
    // The normal points straight up, so a bounce changes only the y velocity.
    trace.plane[0] = 0;
    trace.plane[1] = 1;
    trace.plane[2] = 0;
    return 1;
  }
  struct Segment {
    Vector3 from, to;
  };
  std::vector<Segment> traces;
  bool hasFloor = false;
  float floorY = 0;
};

// A point emitter of one particle every half second that lives 3 s, with
// no air, spin or random parts.
std::unique_ptr<ParticleEmitor> PlainEmitor(int32_t maxNum = 10) {
  // Built directly and not through ParticleEffect, so no text parsing or repair stands between
  // these numbers and the simulation.
  auto e = std::make_unique<ParticleEmitor>();
  e->maxNum = maxNum;
  e->birthRate = 2;
  e->lifeTime = 3;
  e->effectTime = 10;
  e->flags = kEmitorRepeat | kEmitorNoAir | kEmitorNoSpin | kEmitorNoSpinCurve;
  return e;
}

ParticleStepInput Step(float dt, BaseWorld* world = nullptr) {
  // Trace and wind are left as the input has them by default; tests that need one set it
  // themselves after this call.
  ParticleStepInput input;
  input.dt = dt;
  input.world = world;
  return input;
}

// Inverted on purpose: the first particle added becomes both minimum and maximum. A box starting
// at 0 would hide particles that all lie on one side of the origin.
Bounds EmptyBox() { return {{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}}; }

// The live slots walked from tail to head.
uint32_t LiveInRing(const ParticleEmitorState& s) {
  // An independent count to hold against alive. It stops at head, so a live slot outside the
  // ring's run is missed and the two numbers differ.
  uint32_t live = 0;
  for (uint32_t i = s.tail; i != s.head; i = (i + 1) % static_cast<uint32_t>(s.maxNum))
    live += s.Ages()[i] >= 0;
  return live;
}

// Places one particle at slot 0 with the age rate, moving at velocity.
void PlaceOne(ParticleEmitorState& s, float ageRate, Vector3 velocity = {}) {
  // The clearing comes first, as it would wipe anything placed before it. Age, head, tail and
  // alive are then set by hand, because SetParticle does not do the bookkeeping of a birth.
  s.ClearParticles();
  Particle p{};
  p.ageRate = ageRate;
  p.velocity[0] = velocity.x;
  p.velocity[1] = velocity.y;
  p.velocity[2] = velocity.z;
  s.SetParticle(0, p);
  // Any age from 0 up makes the slot live. The age rate is the share of a life spent in one
  // second, so 0.1 means a life of 10 s.
  s.Ages()[0] = 0;
  s.head = 1;
  s.tail = 0;
  s.alive = 1;
}

// ---- states and the memory counter -------------------------------------------

TEST(ParticleEmitorStates, AcquireCountsTheRingsAndTheFreeListReusesThem) {
  auto e = PlainEmitor(40);
  const int64_t before = MemoryStatisticBytes(MemoryStatistic::Particles);
  // The true asks for an initialised state, which is what resets the time further down.
  std::unique_ptr<ParticleEmitorState> s = e->AcquireState(true);
  // A ring of 40 slots comes to 40 * 52 + 160 = 2240 bytes.
  EXPECT_EQ(MemoryStatisticBytes(MemoryStatistic::Particles) - before, 40 * 52 + 160);
  EXPECT_EQ(s->maxNum, 40);
  EXPECT_EQ(s->birthRate, 2);
  ParticleEmitorState* const address = s.get();
  // A mark that must be gone after reuse; the same address with time 0 shows that the object was
  // recycled and started afresh.
  s->time = 5;
  e->ReleaseState(std::move(s));
  EXPECT_EQ(e->FreeStateCount(), 1u);
  EXPECT_EQ(MemoryStatisticBytes(MemoryStatistic::Particles) - before, 40 * 52 + 160)
      << "a state on the free list keeps its rings";
  s = e->AcquireState(true);
  EXPECT_EQ(s.get(), address);
  EXPECT_EQ(s->time, 0) << "init starts the reused state again";
  EXPECT_EQ(e->FreeStateCount(), 0u);
  // Destroyed instead of released, so the bytes are given back. The free list is empty by now, so
  // nothing else holds any.
  s.reset();
  EXPECT_EQ(MemoryStatisticBytes(MemoryStatistic::Particles), before);
}

// ---- effect time and finishing -------------------------------------------------

TEST(ParticleEmitorTime, ANonRepeatingEmitterFinishesOnlyWhenItsLastParticleIsGone) {
  auto e = PlainEmitor();
  e->flags &= ~kEmitorRepeat;
  e->effectTime = 1;
  e->lifeTime = 2;
  auto s = e->AcquireState(true);
  Bounds box = EmptyBox();
  // At 2 births a second the first particle comes in the second step, so one is alive after 0.75
  // s.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(s->Simulate(*e, Step(0.25f), box));
  ASSERT_GT(s->alive, 0u);
  const uint32_t born = s->alive;
  // Time is over at 1 s; the particles live on to about 2.5 s and no more come.
  float elapsed = 0.75f;
  bool finished = false;
  // The limit of 10 s ends the loop with a failure instead of a hang if the emitter never
  // finishes.
  while (!finished && elapsed < 10) {
    finished = s->Simulate(*e, Step(0.25f), box);
    elapsed += 0.25f;
    // The fourth step would bear a second particle, but the time reaches 1 in that step and the
    // births stop.
    EXPECT_LE(s->alive, born);
    if (!finished) {
      // The clock stands still at the effect time while the last particle lives on. Multiples of
      // 0.25 are exact in float, so an exact comparison works.
      EXPECT_EQ(s->time, elapsed >= 1 ? 1.0f : elapsed);
    }
  }
  EXPECT_TRUE(finished);
  EXPECT_EQ(s->alive, 0u);
  EXPECT_GT(elapsed, 2.0f) << "finished while particles lived";
  EXPECT_TRUE(s->Simulate(*e, Step(0.25f), box)) << "stays finished";

  // The restart flag starts it from time 0 again.
  ParticleStepInput restart = Step(0.5f);
  restart.updateFlags = ParticleUpdate::kRestart;
  EXPECT_FALSE(s->Simulate(*e, restart, box));
  // The restarting step leaves the time at 0, yet its 0.5 s still count towards births: 2 * 0.5 =
  // 1 particle.
  EXPECT_EQ(s->time, 0);
  EXPECT_GE(s->alive, 1u) << "births again";
}

TEST(ParticleEmitorTime, RepeatWrapsAStepLongerThanTheEffectSeveralTimes) {
  struct Case {
    float effectTime, dt, expected;
  };
  // Expected is the remainder: 1.0 less three times 0.3 is 0.1, and 7 less three times 2 is 1. A
  // step of exactly one effect time must give 0, not 1.
  const Case cases[] = {{0.3f, 1.0f, 0.1f}, {2.0f, 7.0f, 1.0f}, {1.0f, 1.0f, 0.0f}};
  for (const Case& c : cases) {
    auto e = PlainEmitor();
    e->effectTime = c.effectTime;
    auto s = e->AcquireState(true);
    Bounds box = EmptyBox();
    EXPECT_FALSE(s->Simulate(*e, Step(c.dt), box));
    EXPECT_NEAR(s->time, c.expected, 1e-5f) << c.effectTime << " " << c.dt;
    // The time has to stay strictly below the effect time, which a rounding error near the wrap
    // could break.
    EXPECT_LT(s->time, c.effectTime);
  }
}

TEST(ParticleEmitorTime, AnEffectTimeAScriptZeroedDoesNotHangARepeatingEmitter) {
  auto e = PlainEmitor();
  auto s = e->AcquireState(true);
  Bounds box = EmptyBox();
  // Taking the effect time off again and again would never end for 0 and grow the time for -3.
  // With 1e-30 the step of 1e6 holds about 1e36 rounds, and every comparison with NAN is false.
  for (float bad : {0.0f, -3.0f, NAN, 1e-30f}) {
    s->effectTime = bad;
    EXPECT_FALSE(s->Simulate(*e, Step(1e6f), box));
    EXPECT_TRUE(s->time >= 0 && std::isfinite(s->time)) << bad;
  }
}

// ---- births ---------------------------------------------------------------

TEST(ParticleEmitorBirths, RateTwoAtAQuarterSecondBearsOneParticleEveryTwoSteps) {
  auto e = PlainEmitor();
  // Long enough that nothing dies within the 2 s, so alive equals the number of births.
  e->lifeTime = 100;
  auto s = e->AcquireState(true);
  Bounds box = EmptyBox();
  // Each step adds 2 * 0.25 = 0.5 of a particle, so a new one is due in every second step.
  const uint32_t expectedAlive[] = {0, 1, 1, 2, 2, 3, 3, 4};
  for (uint32_t expected : expectedAlive) {
    s->Simulate(*e, Step(0.25f), box);
    EXPECT_EQ(s->alive, expected);
    EXPECT_GE(s->birthAccumulator, 0) << "clamped to 0 after 0.5 - 2";
  }
  EXPECT_EQ(s->birthAccumulator, 0);
}

TEST(ParticleEmitorBirths, ARingOfTenNeverHoldsMoreThanNine) {
  auto e = PlainEmitor(10);
  // 50 * 0.1 = 5 births are due in a step, so the second step already asks for more than the ring
  // can take. Head equal to tail means empty, so one of the ten slots has to stay free.
  e->birthRate = 50;
  e->lifeTime = 1000;
  auto s = e->AcquireState(true);
  Bounds box = EmptyBox();
  for (int i = 0; i < 40; ++i) {
    s->Simulate(*e, Step(0.1f), box);
    EXPECT_LE(s->alive, 9u);
    EXPECT_EQ(LiveInRing(*s), s->alive) << "step " << i;
  }
  EXPECT_EQ(s->alive, 9u);
  // A rate no ring can follow is bounded, not converted as it stands.
  s->birthRate = 1e30f;
  s->Simulate(*e, Step(0.1f), box);
  EXPECT_EQ(s->alive, 9u);
  EXPECT_EQ(LiveInRing(*s), 9u);
}

TEST(ParticleEmitorBirths, ANewbornLeavesAlongTheUpAxisOfTheTransformWithTheAddedVelocity) {
  auto e = PlainEmitor();
  e->velocity = 3;
  auto s = e->AcquireState(true);
  ParticleStepInput input = Step(0.5f);
  // Up (the second axis) turned onto x.
  input.transform.orientation.SetColumn(0, {0, -1, 0});
  // The two columns change together to keep a proper rotation; changing only one would leave the
  // axes no longer at right angles.
  input.transform.orientation.SetColumn(1, {1, 0, 0});
  input.transform.position = {10, 20, 30};
  // The same place as now, so the newborn is not spread along a path.
  input.previousPosition = input.transform.position;
  input.addedVelocity = {0, 0, 1};
  Bounds box = EmptyBox();
  s->Simulate(*e, input, box);
  ASSERT_EQ(s->alive, 1u);
  const Particle p = s->GetParticle(0);
  // Speed 3 along the turned up axis plus the added (0, 0, 1) gives (3, 0, 1).
  EXPECT_NEAR(p.velocity[0], 3, 1e-5f);
  EXPECT_NEAR(p.velocity[1], 0, 1e-5f);
  EXPECT_NEAR(p.velocity[2], 1, 1e-5f);
  // Exactly the emitter's place and age 0: a newborn is neither moved nor aged in the step that
  // bears it, or x would already be 11.5.
  EXPECT_EQ(p.position[0], 10);
  EXPECT_EQ(p.position[1], 20);
  EXPECT_EQ(p.position[2], 30);
  EXPECT_FLOAT_EQ(p.ageRate, 1.0f / 3);
  EXPECT_EQ(s->Ages()[0], 0);
}

TEST(ParticleEmitorBirths, AMovingEmitterLeavesATrailFromItsPreviousPlace) {
  auto e = PlainEmitor(64);
  // 8 * 0.5 = 4 births over a path of 4 units puts them 1 apart.
  e->birthRate = 8;
  auto s = e->AcquireState(true);
  ParticleStepInput input = Step(0.5f);
  input.transform.position = {4, 0, 0};
  input.previousPosition = {0, 0, 0};
  Bounds box = EmptyBox();
  s->Simulate(*e, input, box);
  ASSERT_EQ(s->alive, 4u);
  // The first sits at the emitter's present place and each later one a step further back; the
  // previous place itself, 0, stays free because the step before ended there.
  const float expected[] = {4, 3, 2, 1};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(s->GetParticle(i).position[0], expected[i]);
}

TEST(ParticleEmitorBirths, ShapesPlaceNewbornsInsideTheirExtents) {
  struct Case {
    int32_t shape;
    ParticleVector size;
  };
  // The sphere takes its radius from the first number only, so the two 9s must have no effect.
  const Case cases[] = {{kShapeBox, {1, 2, 3}}, {kShapeSphere, {2, 9, 9}}, {kShapeEllipse, {1, 2, 3}}};
  for (const Case& c : cases) {
    auto e = PlainEmitor(200);
    e->birthRate = 1000;
    e->shapeType = c.shape;
    e->shapeSize = c.size;
    auto s = e->AcquireState(true);
    Bounds box = EmptyBox();
    s->Simulate(*e, Step(0.5f), box);
    // 500 births are due, but the ring of 200 holds 199.
    ASSERT_EQ(s->alive, 199u);
    float spread = 0;
    for (uint32_t i = 0; i < s->alive; ++i) {
      const Particle particle = s->GetParticle(i);
      const float* p = particle.position;
      if (c.shape == kShapeBox) {
        for (int a = 0; a < 3; ++a) EXPECT_LE(std::fabs(p[a]), c.size[a] + 1e-5f);
      } else {
        const float x = c.shape == kShapeSphere ? 2 : c.size[0];
        const float y = c.shape == kShapeSphere ? 2 : c.size[1];
        const float z = c.shape == kShapeSphere ? 2 : c.size[2];
        // Dividing each axis by its extent turns the ellipsoid into a unit sphere, where the sum
        // of squares may not exceed 1. The small margin is for rounding.
        EXPECT_LE(p[0] * p[0] / (x * x) + p[1] * p[1] / (y * y) + p[2] * p[2] / (z * z), 1.0001f);
      }
      spread = std::max(spread, std::fabs(p[0]));
    }
    // Without this, particles all left at the origin would pass the checks above.
    EXPECT_GT(spread, 0.5f) << "placed at all, shape " << c.shape;
  }
}

TEST(ParticleEmitorBirths, EachStateDrawsFromItsOwnGenerator) {
  auto e = PlainEmitor(64);
  e->birthRate = 10;
  // Both random parts are needed: they make speed and life depend on the generator, so equal seeds
  // must give equal particles and another seed different ones.
  e->velocityRnd = 5;
  e->lifeTimeRnd = 2;
  auto a = e->AcquireState(true);
  auto b = e->AcquireState(true);
  auto c = e->AcquireState(true);
  // Seeded after AcquireState, as initialising the state could set the generator anew.
  a->Random().Seed(7);
  b->Random().Seed(7);
  c->Random().Seed(8);
  Bounds box = EmptyBox();
  for (auto* s : {a.get(), b.get(), c.get()}) s->Simulate(*e, Step(0.5f), box);
  ASSERT_EQ(a->alive, 5u);
  bool differs = false;
  for (uint32_t i = 0; i < a->alive; ++i) {
    EXPECT_EQ(a->GetParticle(i).ageRate, b->GetParticle(i).ageRate);
    EXPECT_EQ(a->GetParticle(i).velocity[1], b->GetParticle(i).velocity[1]);
    differs |= a->GetParticle(i).velocity[1] != c->GetParticle(i).velocity[1];
  }
  EXPECT_TRUE(differs);
}

// ---- ageing and motion -------------------------------------------------------

TEST(ParticleEmitorMotion, AnAgeOfExactlyOneLivesOneMoreStep) {
  auto e = PlainEmitor();
  e->birthRate = 0;
  auto s = e->AcquireState(true);
  // A rate of 1 with steps of 0.5 reaches the ages 0.5 and 1.0 exactly, which puts the limit
  // itself under test: death needs an age above 1.
  PlaceOne(*s, 1);
  Bounds box = EmptyBox();
  s->Simulate(*e, Step(0.5f), box);
  EXPECT_EQ(s->Ages()[0], 0.5f);
  s->Simulate(*e, Step(0.5f), box);
  EXPECT_EQ(s->Ages()[0], 1.0f);
  EXPECT_EQ(s->alive, 1u);
  s->Simulate(*e, Step(0.5f), box);
  EXPECT_EQ(s->alive, 0u);
  EXPECT_EQ(s->Ages()[0], -1);
  // Head was 1 before; when the last particle dies both ends go back to 0 instead of meeting at 1.
  EXPECT_EQ(s->head, 0u);
  EXPECT_EQ(s->tail, 0u);
}

TEST(ParticleEmitorMotion, GravityWindAndAirChangeTheVelocity) {
  TraceWorld world;
  world.SetWind(100, 0, 0);  // 10 after scaling, along x
  auto e = PlainEmitor();
  e->birthRate = 0;
  struct Case {
    uint32_t flags;
    float gravity, air;
    Vector3 expected;
  };
  // Gravity is a factor on 9.81, so 1 over 0.5 s gives -4.905. Wind of 10 over 0.5 s adds 5. Air
  // divides the velocity by 1 + air * dt, here 4 / 1.5.
  const Case cases[] = {
      {kEmitorNoAir, 1, 0, {0, -9.81f * 0.5f, 0}},
      {kEmitorNoAir, 2, 0, {0, -9.81f, 0}},
      {kEmitorNoAir | kEmitorWind, 0, 0, {5, 0, 0}},
      {0, 0, 1, {0, 0, 4 / 1.5f}},
  };
  for (const Case& c : cases) {
    auto s = e->AcquireState(true);
    s->flags = c.flags;
    PlaceOne(*s, 0.01f, {0, 0, 4});
    // Set after PlaceOne, which clears the particles first.
    s->Field(ParticleField::kGravity)[0] = c.gravity;
    s->Field(ParticleField::kAirResistance)[0] = c.air;
    Bounds box = EmptyBox();
    ParticleStepInput input = Step(0.5f, &world);
    const ParticleWind wind = ParticleWind::Of(world);
    input.wind = &wind;
    s->Simulate(*e, input, box);
    const Particle p = s->GetParticle(0);
    const Vector3 start{0, 0, 4};
    // For the rows without air the table holds the change of the velocity, for the row with air
    // the final velocity, so only the former add the start.
    const Vector3 expected = c.flags & kEmitorNoAir ? start + c.expected : c.expected;
    EXPECT_NEAR(p.velocity[0], expected.x, 1e-4f) << c.flags;
    EXPECT_NEAR(p.velocity[1], expected.y, 1e-4f) << c.flags;
    EXPECT_NEAR(p.velocity[2], expected.z, 1e-4f) << c.flags;
  }
}

TEST(ParticleEmitorMotion, ParticlesGrowTheBoundsByHalfTheirSize) {
  auto e = PlainEmitor();
  e->birthRate = 0;
  auto s = e->AcquireState(true);
  s->size = 2;
  PlaceOne(*s, 0.1f, {2, 0, 0});
  // Not an empty box: Simulate must grow what it is given, so the -1 on the left survives although
  // the particle reaches only from 0 to 2 on x.
  Bounds box{{-1, -1, -1}, {1, 1, 1}};
  s->Simulate(*e, Step(0.5f), box);
  EXPECT_EQ(box.maxs[0], 2.0f) << "at x 1, widened by 1";
  EXPECT_EQ(box.mins[0], -1.0f);
  EXPECT_EQ(box.maxs[1], 1.0f);
}

// The walk takes the slots four at a time; wherever the ring's runs start,
// end or cross the ring's end (rings of 12 and of 14 slots, the latter
// ending inside a block of four), every live particle moves exactly once,
// the dying leave, the tail follows, and neither the dead nor the slots
// past the ring move or widen the box.
TEST(ParticleEmitorMotion, EveryLiveParticleMovesOnceWhereverTheRingIsWalked) {
  auto e = PlainEmitor(16);
  e->birthRate = 0;
  // An unscoped enum over char, so its values compare directly with the characters of a layout.
  enum Slot : char { kEmpty = '.', kLive = 'L', kDying = 'D' };
  struct Case {
    uint32_t tail, head;
    const char* slots;  // one character per ring slot
  };
  const Case cases[] = {
      {0, 12 - 1, "LLLLLLLLLLL."},  // runs from the start, one left over
      {3, 11, "...LLLLLLLL."},
      {9, 5, "LLLLL....LLL"},   // across the ring's end
      {8, 7, "LLLLLLL.LLLL"},   // the fullest ring
      {8, 4, "LLLL....LLLL"},   // a run ends exactly at the ring's end
      {0, 9, "DLLLLDLLL..."},   // the dying tail moves on
      {2, 10, "..LLDLLLLL.."},  // a dying particle breaks a run
      {6, 2, ".L....DDLLLL"},   // the tail crosses two dying ones
      {5, 5, "............"},
      {9, 6, "LLLLLL...LLLLL"},  // tail and ring's end inside blocks
      {13, 2, "DL...........L"},  // one live slot in the ring's last block
      {1, 13, ".LLDLLLLDLLLL."},
  };
  for (const Case& c : cases) {
    const uint32_t ring = static_cast<uint32_t>(std::strlen(c.slots));
    auto s = e->AcquireState(true);
    // Cleared before the ring is shortened, while it still spans all 16 slots, so those past the
    // new end hold position 0 and age -1 for the checks below.
    s->ClearParticles();
    s->maxNum = static_cast<int32_t>(ring);
    uint32_t alive = 0, survivors = 0;
    float lowest = FLT_MAX, highest = -FLT_MAX;
    for (uint32_t i = 0; i < ring; ++i) {
      Particle p{};
      // The position equals the slot number, and even empty slots get a velocity, so one that is
      // walked by mistake moves and is found.
      p.position[0] = static_cast<float>(i);
      p.velocity[0] = 1;
      // Over the 0.5 s step a rate of 10 gives age 5 and kills, while 0.1 gives only 0.05.
      p.ageRate = c.slots[i] == kDying ? 10.0f : 0.1f;
      s->SetParticle(i, p);
      s->Ages()[i] = c.slots[i] == kEmpty ? -1.0f : 0.0f;
      alive += c.slots[i] != kEmpty;
      survivors += c.slots[i] == kLive;
      // The expected extremes come from the live slots alone, after their move of 1 * 0.5.
      if (c.slots[i] == kLive) {
        lowest = std::min(lowest, static_cast<float>(i) + 0.5f);
        highest = std::max(highest, static_cast<float>(i) + 0.5f);
      }
    }
    s->tail = c.tail;
    s->head = c.head;
    s->alive = alive;
    Bounds box = EmptyBox();
    s->Simulate(*e, Step(0.5f), box);
    EXPECT_EQ(s->alive, survivors) << c.slots;
    // With alive already checked, this shows that every survivor still lies between tail and head.
    EXPECT_EQ(LiveInRing(*s), survivors) << c.slots;
    if (survivors != 0) {
      EXPECT_EQ(box.mins[0], lowest) << c.slots;
      EXPECT_EQ(box.maxs[0], highest) << c.slots;
    }
    for (uint32_t i = ring; i < 16; ++i) {
      EXPECT_EQ(s->GetParticle(i).position[0], 0.0f) << c.slots << " slot " << i << " past the ring";
      EXPECT_EQ(s->Ages()[i], -1.0f) << c.slots << " slot " << i << " past the ring";
    }
    for (uint32_t i = 0; i < ring; ++i) {
      // A dying particle keeps its old position: death is decided before the move takes effect.
      const float expected = c.slots[i] == kLive ? static_cast<float>(i) + 0.5f : static_cast<float>(i);
      EXPECT_EQ(s->GetParticle(i).position[0], expected) << c.slots << " slot " << i;
      if (c.slots[i] == kLive) {
        EXPECT_EQ(s->Ages()[i], 0.05f) << c.slots << " slot " << i;
      } else if (c.slots[i] == kDying) {
        EXPECT_EQ(s->Ages()[i], -1.0f) << c.slots << " slot " << i;
      }
    }
    if (survivors != 0) {
      // The tail must pass all dead slots in one step. In the row with tail 6 and the dying at 6
      // and 7 it ends at 8.
      EXPECT_EQ(s->Ages()[s->tail], 0.05f) << c.slots << ": the tail is a live particle";
    }
  }
}

// A particle whose position is not a number (a NaN velocity from a broken
// trace, say) must neither become an extreme of the bounds nor hide the
// others, wherever it sits in a group of four.
TEST(ParticleEmitorMotion, APositionThatIsNotANumberNeverBecomesAnExtreme) {
  auto e = PlainEmitor(16);
  e->birthRate = 0;
  // Five particles make one full group of four and one left over, so the NaN visits each lane and
  // the remainder. A minimum or maximum with a NaN may return either operand depending on their
  // order, hence the need to try each place.
  for (uint32_t nanSlot = 0; nanSlot < 5; ++nanSlot) {
    auto s = e->AcquireState(true);
    s->size = 2;
    s->ClearParticles();
    for (uint32_t i = 0; i < 5; ++i) {
      Particle p{};
      p.ageRate = 0.1f;
      const float x = i == nanSlot ? NAN : static_cast<float>(i) * 2 - 3;  // -3 .. 5
      p.position[0] = x;
      p.position[1] = i == nanSlot ? NAN : 0.0f;
      p.position[2] = 0;
      s->SetParticle(i, p);
      s->Ages()[i] = 0;
    }
    s->head = 5;
    s->tail = 0;
    s->alive = 5;
    Bounds box = EmptyBox();
    s->Simulate(*e, Step(0.5f), box);
    // The positions are -3, -1, 1, 3 and 5, so an extreme changes only when the NaN takes the
    // place of the first or the last.
    const float lowest = nanSlot == 0 ? -1.0f : -3.0f;
    const float highest = nanSlot == 4 ? 3.0f : 5.0f;
    // Half of the size 2 widens the box by 1 on each side.
    EXPECT_EQ(box.mins[0], lowest - 1) << "not a number in slot " << nanSlot;
    EXPECT_EQ(box.maxs[0], highest + 1) << "not a number in slot " << nanSlot;
    EXPECT_EQ(box.mins[1], -1.0f) << "not a number in slot " << nanSlot;
    EXPECT_EQ(box.maxs[1], 1.0f) << "not a number in slot " << nanSlot;
  }
}

TEST(ParticleEmitorMotion, SpinAtTheEndOfLifeReadsTheLastRotationSample) {
  auto e = PlainEmitor();
  e->birthRate = 0;
  e->rotSpeedTable = std::make_unique<CurveTable>();
  // The last of the 32 samples differs from the rest, so the angle shows which one was read.
  e->rotSpeedTable->fill(0.5f);
  (*e->rotSpeedTable)[31] = 0.25f;
  auto s = e->AcquireState(true);
  // Leaves both spin flags clear, so the spin and its curve take part.
  s->flags = kEmitorNoAir;
  PlaceOne(*s, 2);
  s->Field(ParticleField::kSpin)[0] = 4;
  Bounds box = EmptyBox();
  // The index is age * 31, and samples 15 and 16 are both 0.5.
  s->Simulate(*e, Step(0.25f), box);  // age 0.5: sample 15.5
  EXPECT_FLOAT_EQ(s->GetParticle(0).angle, 0.25f * 4 * 0.5f);
  // The index is exactly 31, so blending with a following sample would read past the table. The
  // angle goes from 0.5 to 0.75.
  s->Simulate(*e, Step(0.25f), box);  // age 1: the last sample
  EXPECT_FLOAT_EQ(s->GetParticle(0).angle, 0.5f + 0.25f * 4 * 0.25f);
}

// ---- collisions --------------------------------------------------------------

TEST(ParticleEmitorCollisions, ATraceThatHitsNothingEndsAtTheTargetAsWithoutCollisions) {
  TraceWorld world;
  MTrace trace;
  auto e = PlainEmitor();
  e->velocity = 4;
  // The random speed makes the comparison stricter: the positions agree only if both states draw
  // the same numbers, so tracing must not use up any.
  e->velocityRnd = 1;
  e->coneAngle = {1, 0.5f, 0};
  auto plain = e->AcquireState(true);
  auto colliding = e->AcquireState(true);
  // The only difference between the two runs; both get the same world and the same trace.
  colliding->flags |= kEmitorCollide;
  for (int step = 0; step < 6; ++step) {
    Bounds a = EmptyBox(), b = EmptyBox();
    ParticleStepInput input = Step(0.25f, &world);
    input.trace = &trace;
    plain->Simulate(*e, input, a);
    colliding->Simulate(*e, input, b);
  }
  EXPECT_FALSE(world.traces.empty());
  ASSERT_EQ(plain->alive, colliding->alive);
  for (uint32_t i = 0; i < plain->alive; ++i)
    for (int a = 0; a < 3; ++a)
      EXPECT_EQ(plain->GetParticle(i).position[a], colliding->GetParticle(i).position[a]);
}

// Without a trace or a wind source the particles step a block of four
// slots at a time in registers, else one lane at a time; both ways must give
// the same bits for every option either takes, in every lane. The third of
// the eleven dies, so blocks are full, partly dead and partly outside the
// ring's run, from the ring's start and across its end.
TEST(ParticleEmitorCollisions, NeighboursStepAsTheyDoWhenTracedOneAtATime) {
  TraceWorld world;
  world.SetWind(60, 0, 0);
  const ParticleWind wind = ParticleWind::Of(world);
  MTrace trace;
  struct Case {
    const char* name;
    uint32_t flags;
    float spring;
  };
  const Case cases[] = {
      {"air and spin", kEmitorNoSpinCurve, 0},
      {"global wind", kEmitorWind | kEmitorNoSpin, 0},
      {"spring", kEmitorNoAir | kEmitorNoSpin, 0.5f},
      {"spin curve", kEmitorNoAir, 0},
  };
  struct Layout {
    uint32_t ring, tail;
  };
  // In the second layout the run starts at slot 6 and 6 + 11 = 17 wraps to a head of 3 in a ring
  // of 14.
  const Layout layouts[] = {{16, 0}, {14, 6}};
  for (const Layout& layout : layouts) {
    for (const Case& c : cases) {
      auto e = PlainEmitor(16);
      e->birthRate = 0;
      // A rising curve gives each age its own value, so a wrong sample cannot go unnoticed.
      e->rotSpeedTable = std::make_unique<CurveTable>();
      for (uint32_t i = 0; i < e->rotSpeedTable->size(); ++i)
        (*e->rotSpeedTable)[i] = 0.1f * static_cast<float>(i);
      std::unique_ptr<ParticleEmitorState> states[2] = {e->AcquireState(true),
                                                        e->AcquireState(true)};
      for (auto& s : states) {
        s->flags = c.flags;
        s->spring = c.spring;
        s->ClearParticles();
        s->maxNum = static_cast<int32_t>(layout.ring);
        for (uint32_t k = 0; k < 11; ++k) {
          const uint32_t i = (layout.tail + k) % layout.ring;
          const float f = static_cast<float>(k);
          // The values differ from slot to slot, so lanes that get mixed up show in the
          // comparison.
          s->SetParticle(i, {{f, -f, 2 * f},
                             0.1f + 0.01f * f,
                             {1 + f, 2 - f, 0.5f * f},
                             f,
                             1 - 0.1f * f,
                             0.2f * f,
                             3 - f,
                             0});
          // The third one reaches 0.99 + 0.12 * 0.25 = 1.02 and dies; the oldest of the others
          // ends near 0.55.
          s->Ages()[i] = k == 2 ? 0.99f : 0.05f * f;
        }
        s->tail = layout.tail;
        s->head = (layout.tail + 11) % layout.ring;
        s->alive = 11;
      }
      // Sends the second state through the trace for each particle, while the first keeps to
      // blocks. No floor is set, so the traces hit nothing.
      states[1]->flags |= kEmitorCollide;
      Bounds boxes[2] = {EmptyBox(), EmptyBox()};
      for (int k = 0; k < 2; ++k) {
        ParticleStepInput input = Step(0.25f, &world);
        input.wind = &wind;
        input.trace = &trace;
        input.transform.position = {1, 2, 3};
        states[k]->Simulate(*e, input, boxes[k]);
      }
      // Proves that the second state really was traced; the list is then cleared so that the next
      // case has to prove it again.
      EXPECT_FALSE(world.traces.empty()) << c.name;
      EXPECT_EQ(states[0]->alive, 10u) << c.name;
      EXPECT_EQ(states[1]->alive, 10u) << c.name;
      world.traces.clear();
      EXPECT_EQ(states[0]->tail, states[1]->tail) << c.name;
      // All 16 slots are compared, also the dead one and those outside the run or past a ring of
      // 14, so a block that writes into a lane it should leave alone is caught.
      for (uint32_t f = 0; f < kParticleFieldCount; ++f)
        for (uint32_t i = 0; i < 16; ++i)
          EXPECT_EQ(states[0]->Field(ParticleField{f})[i], states[1]->Field(ParticleField{f})[i])
              << c.name << " field " << f << " slot " << i << " ring " << layout.ring;
      for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(boxes[0].mins[a], boxes[1].mins[a]) << c.name;
        EXPECT_EQ(boxes[0].maxs[a], boxes[1].maxs[a]) << c.name;
      }
    }
  }
}

TEST(ParticleEmitorCollisions, OnlyStepsLongerThanAboutSixMillimetresAreTraced) {
  TraceWorld world;
  MTrace trace;
  auto e = PlainEmitor();
  e->birthRate = 0;
  struct Case {
    float speed;
    bool traced;
  };
  // dt 0.1: 0.05 m/s steps 5 mm, 0.06 m/s steps 6 mm.
  for (const Case& c : {Case{0.05f, false}, Case{0.06f, true}}) {
    auto s = e->AcquireState(true);
    s->flags |= kEmitorCollide;
    PlaceOne(*s, 0.1f, {c.speed, 0, 0});
    world.traces.clear();
    Bounds box = EmptyBox();
    ParticleStepInput input = Step(0.1f, &world);
    input.trace = &trace;
    s->Simulate(*e, input, box);
    // The list is cleared before the step, so a single entry is enough to show that this particle
    // was traced.
    EXPECT_EQ(!world.traces.empty(), c.traced) << c.speed;
    // The short step is not dropped: without a trace the particle still moves its full 5 mm.
    EXPECT_NEAR(s->GetParticle(0).position[0], c.speed * 0.1f, 1e-7f);
  }
}

TEST(ParticleEmitorCollisions, AHitStopsAtTheSurfaceBouncesAndShortensTheLife) {
  TraceWorld world;
  world.hasFloor = true;
  world.floorY = -1;
  MTrace trace;
  auto e = PlainEmitor();
  e->birthRate = 0;
  e->restitution = 0.5f;
  e->lifetimeShortening = 0.5f;
  auto s = e->AcquireState(true);
  s->flags |= kEmitorCollide;
  // Falls 4 * 0.5 = 2 units, from 0 towards -2, and meets the floor at -1 halfway.
  PlaceOne(*s, 0.4f, {0, -4, 0});
  Bounds box = EmptyBox();
  ParticleStepInput input = Step(0.5f, &world);
  input.trace = &trace;
  s->Simulate(*e, input, box);
  const Particle p = s->GetParticle(0);
  EXPECT_FLOAT_EQ(p.position[1], -1);
  // The velocity into the surface is taken off 1 + restitution times: -4 + 1.5 * 4 = 2, half the
  // speed and upwards.
  EXPECT_FLOAT_EQ(p.velocity[1], 2) << "-4 less 1.5 x -4";
  // The step ages it by 0.4 * 0.5 = 0.2, then the hit takes half of the remaining 0.8, which makes
  // 0.6.
  EXPECT_FLOAT_EQ(s->Ages()[0], 0.2f + 0.8f * 0.5f);
}

}  // namespace particle_emitor_state_test
}  // namespace zrn
