// The particle source entity: on a server its step asks for nothing and
// makes nothing, with a camera near it emits, and its save holds the
// entity's entries and then the record's. The newer engine's source runs
// the effect it shows and goes once the effect has finished.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "effects/particles/particle_source_entity.h"
#include "models/lod_shape.h"
#include "src/base_world/entity_flags.h"
#include "src/base_world/visual_object.h"
#include "tests/entities/entity_support.h"

namespace particle_source_entity_test {
namespace {

class CountingScene final : public ParticleEmissionScene {
 public:
  CountingScene() : previous_(InstallParticleEmissionScene(this)) {}
  ~CountingScene() override { InstallParticleEmissionScene(previous_ == this ? nullptr : previous_); }
  bool IsCameraNear(const Vector3&) const override { return cameraNear; }
  Ref<LODShape> RequestShape(const RString&, bool) override {
    ++requests;
    return new LODShape();
  }
  void Emit(const CParticleSourceBase&, const ParticleInit&, float) override { ++made; }

  bool cameraNear = false;
  int requests = 0;
  int made = 0;

 private:
  ParticleEmissionScene* previous_;
};

class ParticleSourceEntityTest : public entities_test::EntityTest {
 protected:
  ParticleSourceEntityTest() {
    source_->type = new CParticleType();
    source_->interval = 0.1f;
  }
  CountingScene scene_;
  const Ref<EntityType> type_ = new entities_test::CountedType();
  const Ref<CParticleSource> source_ = new CParticleSource(type_.Get(), CreationRecord{});
};

TEST_F(ParticleSourceEntityTest, WithoutACameraNearTheStepNeitherAsksForAModelNorEmits) {
  source_->Simulate(1.0f, 0);
  EXPECT_EQ(scene_.requests, 0);
  EXPECT_EQ(scene_.made, 0);
  EXPECT_FALSE(source_->started);
  scene_.cameraNear = true;
  source_->Simulate(0.25f, 0);
  EXPECT_EQ(scene_.made, 3);
}

TEST_F(ParticleSourceEntityTest, TheSaveHoldsTheRecordAfterTheEntity) {
  source_->SetCircle(2.0f, {1, 3, 0});
  source_->type->lifeTime = 6.0f;
  ParamArchiveSave archive(2);
  ASSERT_EQ(source_->Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  EXPECT_TRUE(root.FindEntry("hasType"));
  const Ref<CParticleSource> loaded = new CParticleSource(type_.Get(), CreationRecord{});
  ASSERT_EQ(entities_test::LoadBack(root, *loaded), LSOK);
  EXPECT_EQ(loaded->interval, 0.1f);
  EXPECT_EQ(loaded->circleRadius, 2.0f);
  ASSERT_NE(loaded->type.Get(), nullptr);
  EXPECT_EQ(loaded->type->lifeTime, 6.0f);
}

// An effect that has run once its steps reach its length.
class TimedEffect final : public zrn::VisualObject {
 public:
  TimedEffect(float length, std::vector<float>& steps) : length_(length), steps_(steps) {}
  int32_t Animate(float amount, int32_t, float (*)[3]) override {
    steps_.push_back(amount);
    ran_ += amount;
    return ran_ >= length_ ? 1 : 0;
  }
  zrn::Bounds LocalBounds() const override { return {}; }
  uint32_t CameraMask() const override { return 0; }
  void SetCameraMask(uint32_t) override {}
  bool TraceLine(zrn::MTrace&) override { return false; }
  const char* ResourceName() const override { return "timed"; }

 private:
  float length_;
  float ran_ = 0.0f;
  std::vector<float>& steps_;
};

class TimedEffectResource final : public zrn::VisualResource {
 public:
  TimedEffectResource(float length, std::vector<float>& steps) : length_(length), steps_(steps) {}
  std::unique_ptr<zrn::VisualObject> CreateVisualObject(zrn::Entity&, const char*) override {
    return std::make_unique<TimedEffect>(length_, steps_);
  }

 private:
  float length_;
  std::vector<float>& steps_;
};

TEST_F(ParticleSourceEntityTest, TheNewerEnginesSourceRunsItsEffectAndGoesWhenItHasFinished) {
  const Ref<CParticleSourceZrn> zrnSource = new CParticleSourceZrn(type_.Get(), CreationRecord{});
  // Without an effect the step only brings the transforms up to date.
  zrnSource->Simulate(0.5f, 0);
  EXPECT_FALSE(zrnSource->IsMarkedDeleted());
  EXPECT_EQ(zrnSource->Flags() & zrn::EntityFlags::kDirty, 0u);

  std::vector<float> steps;
  TimedEffectResource resource(1.0f, steps);
  zrnSource->SetVisualObject(&resource, nullptr);
  zrnSource->Simulate(0.4f, 0);
  zrnSource->Simulate(0.4f, 0);
  EXPECT_FALSE(zrnSource->IsMarkedDeleted());
  zrnSource->Simulate(0.4f, 0);
  EXPECT_TRUE(zrnSource->IsMarkedDeleted());
  // Each step runs the effect by its time (attaching may run it by none).
  EXPECT_EQ(std::count(steps.begin(), steps.end(), 0.4f), 3);
}

}  // namespace
}  // namespace particle_source_entity_test
