// The server's face of particle source entities for the script commands
// "particleAttachObject" and "particleDetachObject": it reaches only
// particle source entities, and attaching and detaching move the source to
// and from the object. The server's particle models come through the
// sprite loader.

#include "server/particle_links.h"

#include <gtest/gtest.h>

#include "effects/particles/particle_source_entity.h"
#include "effects/particles/particle_source_base.h"
#include "effects/smoke/sprite_shape.h"
#include "bindings/commands/handlers/world_object_classes.h"
#include "models/lod_shape.h"
#include "tests/entities/entity_support.h"
#include "tests/entities/type_model_fixtures.h"

namespace particle_links_test {
namespace {

class ParticleLinksTest : public entities_test::EntityTest {
 protected:
  ParticleLinksTest() {
    source_->type = new CParticleType();
    source_->CurrentState().SetPosition(Vector3(1, 2, 3));
    carrier_->CurrentState().SetPosition(Vector3(40, 5, 60));
  }
  const Ref<EntityType> type_ = new entities_test::CountedType();
  const Ref<CParticleSource> source_ = new CParticleSource(type_.Get(), CreationRecord{});
  const Ref<entities_test::ProbeEntity> carrier_ = entities_test::MakeProbe();
};

TEST_F(ParticleLinksTest, AttachingMovesTheSourceOntoTheObjectAndDetachingBack) {
  ScriptParticleSource* const face = ParticleSourceFaceOf(*source_);
  ASSERT_NE(face, nullptr);
  face->AttachTo(*carrier_, Vector3(0, 1.5f, 0));
  EXPECT_EQ(source_->type->object.Get(), carrier_.Get());
  EXPECT_EQ(source_->GetSourcePosition(source_.Get()), Vector3(40, 5, 60));
  EXPECT_EQ(source_->type->position, Vector3(0, 1.5f, 0));
  // The object moves: so does the source.
  carrier_->CurrentState().SetPosition(Vector3(41, 5, 60));
  EXPECT_EQ(source_->GetSourcePosition(source_.Get()), Vector3(41, 5, 60));

  ParticleSourceFaceOf(*source_)->Detach();
  EXPECT_EQ(source_->type->object.Get(), nullptr);
  EXPECT_EQ(source_->GetSourcePosition(source_.Get()), Vector3(1, 2, 3));
}

TEST_F(ParticleLinksTest, AnObjectThatIsNoParticleSourceHasNoFace) {
  EXPECT_EQ(ParticleSourceFaceOf(*carrier_), nullptr);
}

TEST_F(ParticleLinksTest, EachSourceIsReachedThroughItsOwnFace) {
  const Ref<CParticleSource> other = new CParticleSource(type_.Get(), CreationRecord{});
  other->type = new CParticleType();
  ParticleSourceFaceOf(*source_)->AttachTo(*carrier_, Vector3());
  ParticleSourceFaceOf(*other)->Detach();
  EXPECT_EQ(source_->type->object.Get(), carrier_.Get());
}

constexpr const char* kCrateModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}], "texture": "data\\crate.paa"}]})";

class ParticleModelsTest : public entities_test::TypeModelTest {
 protected:
  ParticleModelsTest() { InstallServerParticleLinks(); }
  ~ParticleModelsTest() override { InstallParticleEmissionScene(nullptr); }
};

// A crate is no single quad: as a billboard it is refused with the line
// that says so; as a space object it is the model.
TEST_F(ParticleModelsTest, ABillboardsModelMustBeASingleQuad) {
  LODShape* const crate = EnterModel("test\\particle_crate", kCrateModel, 0);
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(TheParticleEmissionScene().RequestShape("test\\particle_crate.p3d", false).Get(), crate);
  EnterModel("test\\particle_crate", kCrateModel, kSpriteShapeFlag);
  EXPECT_EQ(TheParticleEmissionScene().RequestShape("test\\particle_crate.p3d", true).Get(), nullptr);
  EXPECT_TRUE(Reported("cannot be used as a sprite - it has not just 4 vertices"));
  EXPECT_EQ(TheParticleEmissionScene().RequestShape("", false).Get(), nullptr);
}

}  // namespace
}  // namespace particle_links_test
