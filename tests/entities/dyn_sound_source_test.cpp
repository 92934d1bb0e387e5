// The dynamic sound source: its type, its effect's name through a save, and
// the "dynamicsound" simulation that makes one without effect.

#include "entities/dyn_sound_source.h"

#include <gtest/gtest.h>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "entities/entity_creation.h"
#include "entities/entity_type_classes.h"
#include "tests/entities/entity_support.h"

namespace entities_test {
namespace {

TEST_F(EntityTest, ASoundSourceKeepsItsEffectThroughASaveAndAnOldSaveLoadsWithoutOne) {
  const Ref<DynSoundSource> saved(new DynSoundSource("birds"));
  EXPECT_STREQ(saved->GetEntityType()->GetClassName().CStr(), "#dynamicsound");
  EXPECT_EQ(saved->GetShape(), nullptr);
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  ASSERT_TRUE(root.FindEntry("name"));
  EXPECT_STREQ(root.FindEntry("name")->GetValueString().CStr(), "birds");

  const Ref<DynSoundSource> loaded(new DynSoundSource(""));
  ASSERT_EQ(LoadBack(root, *loaded), LSOK);
  EXPECT_STREQ(loaded->SoundName().CStr(), "birds");

  root.DeleteMember("name");
  const Ref<DynSoundSource> old(new DynSoundSource("sea"));
  ASSERT_EQ(LoadBack(root, *old), LSOK);
  EXPECT_TRUE(old->SoundName().IsEmpty());
}

TEST_F(EntityTest, TheDynamicSoundSimulationMakesASourceWithoutEffect) {
  for (EntityCreationTable* rows : {&PlainCreationRows(), &InternalCreationRows()}) {
    Object* made = nullptr;
    ASSERT_TRUE(rows->Create(*DynamicSoundType(), false, CreationRecord{}, made));
    const Ref<Object> held(made);
    const auto* const source = dynamic_cast<const DynSoundSource*>(made);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->SoundName().IsEmpty());
    EXPECT_EQ(source->GetEntityType(), DynamicSoundType());
  }
}

}  // namespace
}  // namespace entities_test
