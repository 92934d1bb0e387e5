// The emission step on a test scene: how many particles fall due, where
// the first step puts them, the camera gate, the per-step cap and the
// speed limit.

#include <gtest/gtest.h>

#include <vector>

#include "effects/particles/particle_source_base.h"
#include "models/lod_shape.h"
#include "tests/entities/entity_support.h"

namespace particle_emission_test {
namespace {

// A camera stand-in near or away, a ready model, and the particles made.
class RecordingParticleScene final : public ParticleEmissionScene {
 public:
  RecordingParticleScene() : previous_(InstallParticleEmissionScene(this)) {}
  ~RecordingParticleScene() override { InstallParticleEmissionScene(previous_ == this ? nullptr : previous_); }

  bool IsCameraNear(const Vector3&) const override { return cameraNear; }
  float LodCoefficient(const Vector3&) const override { return lodCoef; }
  Ref<LODShape> RequestShape(const RString&, bool spriteCheck) override {
    // Requests are counted before the model's readiness is looked at, so a refused request counts
    // too.
    ++shapeRequests;
    return modelReady ? Ref<LODShape>(new LODShape()) : Ref<LODShape>();
  }
  void Emit(const CParticleSourceBase&, const ParticleInit& init, float coef) override {
    made.push_back(init);
    // Runs parallel to made: coefs[i] is the coefficient passed along with made[i].
    coefs.push_back(coef);
  }

  bool cameraNear = true;
  bool modelReady = true;
  float lodCoef = 1.0f;
  int shapeRequests = 0;
  std::vector<ParticleInit> made;
  std::vector<float> coefs;

 private:
  ParticleEmissionScene* previous_;
};

class ParticleEmissionTest : public entities_test::EntityTest {
 protected:
  ParticleEmissionTest() {
    source_.type = new CParticleType();
    // One unit above the carrier, which stands unrotated at (10, 0, 20), so the emission point is
    // (10, 1, 20).
    source_.type->position = {0, 1, 0};
    source_.interval = 0.1f;
    Matrix4 placed = kIdentityMatrix4;
    placed.position = {10, 0, 20};
    carrier_->SetTransform(placed);
  }

  // Declared first, so the scene is installed before the source and the carrier exist and is
  // removed after they are gone.
  RecordingParticleScene scene_;
  CParticleSourceBase source_;
  Ref<entities_test::ProbeEntity> carrier_ = entities_test::MakeProbe();
};

TEST_F(ParticleEmissionTest, AQuarterSecondAtATenthMakesThreeAtTheEmissionPoint) {
  source_.Simulate(carrier_.Get(), 0.25f);
  ASSERT_EQ(scene_.made.size(), 3u);
  // Particles fall due at 0, 0.1 and 0.2 seconds. The next would come at 0.3, which is 0.05 after
  // the end of this step, and that remainder is carried over.
  EXPECT_NEAR(source_.nextTime, 0.05f, 1e-6f);
  EXPECT_TRUE(source_.started);
  // The first step puts every particle at the current point (fraction 1).
  for (const ParticleInit& init : scene_.made) EXPECT_EQ(init.position, Vector3(10, 1, 20));
  // The point is kept as the start of the path along which the next step spreads its particles.
  EXPECT_EQ(source_.previousPosition, Vector3(10, 1, 20));
}

TEST_F(ParticleEmissionTest, LaterStepsSpreadParticlesAlongThePathFromThePreviousPoint) {
  source_.Simulate(carrier_.Get(), 0.1f);
  // The first step only sets the previous point; its particle is thrown away so that the indices
  // below belong to the second step.
  scene_.made.clear();
  Matrix4 moved = kIdentityMatrix4;
  moved.position = {14, 0, 20};
  carrier_->SetTransform(moved);
  source_.Simulate(carrier_.Get(), 0.2f);
  ASSERT_EQ(scene_.made.size(), 2u);
  // The carrier went from x = 10 to 14 and two particles are due, so they lie at half and at the
  // whole of the way: 12 and 14.
  EXPECT_NEAR(scene_.made[0].position.x, 12.0f, 1e-4f);
  EXPECT_NEAR(scene_.made[1].position.x, 14.0f, 1e-4f);
}

TEST_F(ParticleEmissionTest, FarSourcesEmitWithTheSquareOfTheDetailCoefficient) {
  scene_.lodCoef = 7.0f;  // at most 3
  source_.Simulate(carrier_.Get(), 0.01f);
  ASSERT_EQ(scene_.made.size(), 1u);
  // The coefficient 7 is cut to 3, and Emit receives that 3 itself, not its square.
  EXPECT_EQ(scene_.coefs[0], 3.0f);
  // The interval is stretched by 3 * 3, from 0.1 to 0.9. The first particle is due at once, and
  // the step's 0.01 seconds are already taken off the wait for the next.
  EXPECT_NEAR(source_.nextTime, 0.9f - 0.01f, 1e-5f);
}

TEST_F(ParticleEmissionTest, NothingIsMadeWithoutACameraNearOrWithoutAModel) {
  scene_.cameraNear = false;
  source_.Simulate(carrier_.Get(), 1.0f);
  EXPECT_TRUE(scene_.made.empty());
  // The model is asked for even with the camera away.
  EXPECT_EQ(scene_.shapeRequests, 1);
  // With the camera away the emission clock stands still, so no backlog builds up that would burst
  // out when the camera returns.
  EXPECT_EQ(source_.nextTime, 0.0f);

  CParticleSourceBase waiting;
  waiting.type = new CParticleType();
  waiting.interval = 0.1f;
  scene_.cameraNear = true;
  scene_.modelReady = false;
  waiting.Simulate(carrier_.Get(), 0.25f);
  EXPECT_TRUE(scene_.made.empty());
  EXPECT_TRUE(waiting.started);  // the due particles are lost
}

TEST_F(ParticleEmissionTest, TheStandInSceneOfTheServerNeverEmits) {
  const ParticleEmissionScene* const test = InstallParticleEmissionScene(nullptr);
  source_.Simulate(carrier_.Get(), 1.0f);
  InstallParticleEmissionScene(const_cast<ParticleEmissionScene*>(test));
  EXPECT_TRUE(scene_.made.empty());
  // Unlike a step that only lacks its model, this one stops before the source counts as started.
  EXPECT_FALSE(source_.started);
}

TEST_F(ParticleEmissionTest, OneStepMakesAtMostAThousandAndForgetsTheRest) {
  source_.interval = 0.001f;
  source_.Simulate(carrier_.Get(), 100.0f);
  EXPECT_EQ(scene_.made.size(), 1000u);
  // 100 seconds at 0.001 make 100000 particles due. The 99000 above the cap are dropped, and the
  // clock starts again from 0 instead of carrying the debt into later steps.
  EXPECT_EQ(source_.nextTime, 0.0f);
}

TEST_F(ParticleEmissionTest, StoppedByNoIntervalNoTypeAnAttachedObjectGoneOrTooFast) {
  CParticleSourceBase silent = source_;
  silent.interval = 0.0f;
  silent.Simulate(carrier_.Get(), 1.0f);
  CParticleSourceBase untyped = source_;
  untyped.type = nullptr;
  untyped.Simulate(carrier_.Get(), 1.0f);
  CParticleSourceBase orphan;
  orphan.interval = 0.1f;
  orphan.type = new CParticleType();
  // Attaching null is not the same as never attaching: the source now counts as bound to an object
  // that is gone, and it stays silent although a carrier is passed in.
  orphan.AttachObject(nullptr, {});
  orphan.Simulate(carrier_.Get(), 1.0f);
  EXPECT_TRUE(scene_.made.empty());

  // The speed limit is exclusive: 10000 stops the emission, 9999 still passes.
  source_.type->moveVelocity = {10000.0f, 0, 0};
  source_.Simulate(carrier_.Get(), 0.25f);
  EXPECT_TRUE(scene_.made.empty());
  source_.type->moveVelocity = {9999.0f, 0, 0};
  source_.Simulate(carrier_.Get(), 0.1f);
  // Only the particle of this step appears; the three that the refused step would have made are
  // not caught up.
  EXPECT_EQ(scene_.made.size(), 1u);
}

}  // namespace
}  // namespace particle_emission_test
