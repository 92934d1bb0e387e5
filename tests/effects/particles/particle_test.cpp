// One particle's life: death and its script, the timer script, the
// frame-sequence phase, sampling over the life, motion under gravity and
// the guards for a weightless particle and a too short timer.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/particles/particle.h"
#include "tests/entities/entity_support.h"

namespace particle_test {
namespace {

// Records the scripts a particle hands on, with their argument.
class RecordingParticleScripts final : public ParticleScripts {
 public:
  // Installs itself for the lifetime of the object and remembers what was there, so the destructor
  // can put it back.
  RecordingParticleScripts() : previous_(InstallParticleScripts(this)) {}
  ~RecordingParticleScripts() override { InstallParticleScripts(previous_ == this ? nullptr : previous_); }
  // The ground is flat at height 2 everywhere, which makes heights above the surface easy to work
  // out.
  float SurfaceHeight(float, float) const override { return 2.0f; }

  std::vector<std::string> scheduled;
  std::vector<std::string> lines;
  // Both hooks append here, so entries follow the order of the calls, whichever kind of script
  // ran.
  std::vector<Vector3> arguments;

 protected:
  // The two hooks receive names that have already been checked and sorted by ending; a rejected
  // name reaches neither, so both lists stay empty for it.
  void Schedule(const RString& name, const Vector3& at) override {
    scheduled.emplace_back(name.CStr());
    arguments.push_back(at);
  }
  void RunLineScript(const RString& name, const Vector3& at) override {
    lines.emplace_back(name.CStr());
    arguments.push_back(at);
  }

 private:
  ParticleScripts* previous_;
};

class ParticleTest : public entities_test::EntityTest {
 protected:
  ParticleTest() { source_.type = new CParticleType(); }

  // Reads source_.type at the moment of the call, so a test has to fill in the type first. The
  // given lifetime and position replace the type's.
  Ref<CParticle> Make(float lifeTime, const Vector3& position = {}) {
    ParticleInit init = ParticleInit::FromType(*source_.type);
    init.lifeTime = lifeTime;
    init.position = position;
    return new CParticle(source_, init, 1.0f, type_.Get());
  }

  // Declared before source_, and members are destroyed in reverse order, so the recorder stays
  // installed until the source is gone.
  RecordingParticleScripts scripts_;
  const Ref<EntityType> type_ = new entities_test::CountedType();
  CParticleSourceBase source_;
};

TEST_F(ParticleTest, ALifeOfZeroDiesInTheFirstPositiveStepAndRunsItsScriptOnce) {
  source_.type->beforeDestroyScript = "gone.sqf";
  const Ref<CParticle> particle = Make(0.0f, {10, 5, 20});
  // A step of zero length must not end a particle, even one whose lifetime is zero; time has to
  // pass first.
  particle->Simulate(0.0f, 1);
  EXPECT_FALSE(particle->IsDeleted());
  particle->Simulate(0.01f, 1);
  EXPECT_TRUE(particle->IsDeleted());
  ASSERT_EQ(scripts_.scheduled, std::vector<std::string>{"gone.sqf"});
  // x, z, and the height above the surface.
  EXPECT_EQ(scripts_.arguments[0], Vector3(10, 20, 3));
}

// The ending picks the path without regard to case: "sqf" is scheduled, another ending runs as a
// line script. Names that start with a slash or contain ".." are rejected, also when the ".." sits
// in the middle of the path.
TEST_F(ParticleTest, ScriptNamesOtherThanSqfRunAsLineScriptsAndUnsafeNamesNotAtAll) {
  struct Case {
    const char* name;
    bool scheduled;
    bool line;
  } const cases[] = {
      {"gone.SQF", true, false}, {"gone.sqs", false, true}, {"..\\gone.sqf", false, false},
      {"/etc/gone.sqf", false, false}, {"a/../../gone.sqs", false, false},
  };
  for (const Case& c : cases) {
    scripts_.scheduled.clear();
    scripts_.lines.clear();
    // A new type for each row keeps the script name of one case from reaching the next.
    source_.type = new CParticleType();
    source_.type->beforeDestroyScript = c.name;
    Make(0.0f)->Simulate(1.0f, 1);
    EXPECT_EQ(scripts_.scheduled.size(), c.scheduled ? 1u : 0u) << c.name;
    EXPECT_EQ(scripts_.lines.size(), c.line ? 1u : 0u) << c.name;
  }
}

TEST_F(ParticleTest, OneLongStepRunsEveryTimerThatFellDue) {
  source_.type->timerPeriod = 0.5f;
  source_.type->onTimerScript = "tick.sqf";
  const Ref<CParticle> particle = Make(100.0f);
  // With a period of 0.5 the timer is due at 0.5, 1.0 and 1.5, so one step of 1.6 runs it three
  // times. The next step ends at 2.1 and passes 2.0, which adds one more.
  particle->Simulate(1.6f, 1);
  EXPECT_EQ(scripts_.scheduled.size(), 3u);
  particle->Simulate(0.5f, 1);  // due at 2.0 s
  EXPECT_EQ(scripts_.scheduled.size(), 4u);
}

TEST_F(ParticleTest, ATooShortTimerNeverRunsAndWarnsOncePerParticle) {
  source_.type->timerPeriod = 0.0005f;
  source_.type->onTimerScript = "tick.sqf";
  const Ref<CParticle> particle = Make(100.0f);
  // At this period each step of 0.1 s would call for 200 runs. The timer is refused instead, and
  // the warning must not repeat over the 20 steps.
  for (int step = 0; step < 20; ++step) particle->Simulate(0.1f, 1);
  EXPECT_TRUE(scripts_.scheduled.empty());
  EXPECT_EQ(LoggedCount("Warning: Script tick.sqf not executed, param 'timePeriod' value is to small(0.0005)"), 1);
}

TEST_F(ParticleTest, TheFrameSequencePhaseWrapsOrStopsAsTheTableSays) {
  struct Case {
    bool loops;
    float firstSpeed;
    float step;
    float startPhase;
    float phase;
  } const cases[] = {
      {true, 1.0f, 2.0f, 0.0f, 0.0f},       // exactly 2.0 continues from 0
      {true, 1.0f, 1.0f, 0.0f, 1.0f},       // exactly 1.0 stays for the step
      {true, 1.0f, 1.25f, 0.0f, 0.25f},
      {false, 1.0f, 3.0f, 0.0f, 1.0f},      // no loop: held at the end
      {false, 1000.0f, 0.0f, 1.0f, 1.0f},   // fast and not looping: starts at the end
      {true, 1000.0f, 0.0f, 0.0f, 0.0f},
  };
  // Rows with a step of 0 test only the phase set by the constructor; the others also move the
  // particle on by one step.
  for (const Case& c : cases) {
    source_.type = new CParticleType();
    source_.type->animationSpeed.Add(c.firstSpeed);
    source_.frameSequence = {1, 0, 4, c.loops ? 1 : 0};
    const Ref<CParticle> particle = Make(100.0f);
    EXPECT_EQ(particle->AnimationPhase(), c.startPhase) << c.firstSpeed;
    if (c.step > 0.0f) {
      particle->Simulate(c.step, 1);
      EXPECT_FLOAT_EQ(particle->AnimationPhase(), c.phase) << c.loops << " " << c.step;
    }
  }
}

// Time runs from 0 to 1 over the whole array. At 0.75 with three colours the place is 0.75 * 2 =
// 1.5, halfway between the second and third, so red is (0.2 + 0.4) / 2 = 0.3.
TEST(ParticleSamplingTest, ArraysAreSampledBetweenNeighboursOverTheLife) {
  AutoArray<Color> colors;
  colors.Add(Color(0, 0, 0, 0));
  colors.Add(Color(0.2f, 0.4f, 0.6f, 0.8f));
  colors.Add(Color(0.4f, 0.8f, 1.0f, 0.0f));
  const Color at = SampleParticleColors(colors, 0.75f, Color());
  EXPECT_FLOAT_EQ(at.r, 0.3f);
  EXPECT_FLOAT_EQ(at.g, 0.6f);
  EXPECT_FLOAT_EQ(at.b, 0.8f);
  EXPECT_FLOAT_EQ(at.a, 0.4f);
  AutoArray<float> sizes;
  // An empty array gives the fallback passed as the last argument; a single element holds for the
  // whole life.
  EXPECT_EQ(SampleParticleArray(sizes, 0.5f, 1.0f), 1.0f);
  sizes.Add(2.0f);
  EXPECT_EQ(SampleParticleArray(sizes, 0.9f, 1.0f), 2.0f);
  sizes.Add(4.0f);
  EXPECT_FLOAT_EQ(SampleParticleArray(sizes, 0.25f, 1.0f), 2.5f);
  // At the very end the last element is returned, with no neighbour read beyond it.
  EXPECT_FLOAT_EQ(SampleParticleArray(sizes, 1.0f, 1.0f), 4.0f);
}

TEST_F(ParticleTest, ParticlesFallAndAWeightlessOneHasNoBuoyancyButMoves) {
  source_.type->weight = 0.0f;
  source_.type->volume = 1.0f;
  const Ref<CParticle> particle = Make(100.0f, {0, 100, 0});
  particle->Simulate(0.5f, 1);
  // A weight of zero leaves plain gravity: -9.8066 * 0.5 is about -4.9. The finite check below
  // catches an infinity or NaN that a division by the weight would spread into the position.
  EXPECT_FLOAT_EQ(particle->MoveVelocity().y, -9.8066f * 0.5f);
  EXPECT_TRUE(std::isfinite(particle->Position().y));
  EXPECT_LT(particle->Position().y, 100.0f);

  // With weight the buoyancy of its volume lifts it.
  source_.type = new CParticleType();
  source_.type->weight = 1.0f;
  source_.type->volume = 1.0f;
  const Ref<CParticle> floating = Make(100.0f, {0, 100, 0});
  floating->Simulate(0.5f, 1);
  // Weight 1 and volume 1 leave a net lift of 1.275 - 1 = 0.275 of gravity, so the speed after
  // half a second is about 1.35 upward.
  EXPECT_NEAR(floating->MoveVelocity().y, (1.275f - 1.0f) * 9.8066f * 0.5f, 1e-4f);
}

TEST_F(ParticleTest, DragSlowsWithoutReversingAndTheColourIsClampedButNotItsAlpha) {
  // Drag this strong would take away more than the whole speed in one step. The speed must stop at
  // exactly 0 and not turn negative.
  source_.type->rubbing = 1000.0f;
  source_.type->weight = 1.0f;
  // Red 2 and green -1 lie outside 0 to 1 and come back as 1 and 0, while the alpha of 3 passes
  // through unchanged.
  source_.type->color.Add(Color(2.0f, -1.0f, 0.5f, 3.0f));
  // Built by hand because Make has no parameter for a starting velocity.
  ParticleInit init = ParticleInit::FromType(*source_.type);
  init.lifeTime = 10.0f;
  init.moveVelocity = {50, 0, 0};
  const Ref<CParticle> particle = new CParticle(source_, init, 1.0f, type_.Get());
  particle->Simulate(0.1f, 1);
  EXPECT_EQ(particle->MoveVelocity().x, 0.0f);
  EXPECT_EQ(particle->GetColor(), Color(1.0f, 0.0f, 0.5f, 3.0f));
  EXPECT_FALSE(particle->IsAnimated(0, false));  // a sprite
}

}  // namespace
}  // namespace particle_test
