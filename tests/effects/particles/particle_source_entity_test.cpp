// The particle source entity: on a server its step asks for nothing and
// makes nothing, with a camera near it emits, and its save holds the
// entity's entries and then the record's.

#include <gtest/gtest.h>

#include <memory>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "effects/particles/particle_source_entity.h"
#include "models/lod_shape.h"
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

}  // namespace
}  // namespace particle_source_entity_test
