/*
 * Checks what PersonTargetLooks reads from an entity: a stance, taken from a person's sight
 * posture, and a visibility factor, which is 1 in the cases tried here. A person whose posture the
 * test sets is compared with a plain entity of the same type, which has no posture and therefore
 * stands.
 */
#include "persistence/ai_gameplay/person_target_looks.h"

#include <gtest/gtest.h>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/person.h"

namespace {

class PosedPerson final : public Person {
 public:
  explicit PosedPerson(EntityAIType* type) : Person(nullptr, type, CreationRecord{}) {}
  int32_t SightPosture() const override { return posture; }
  int32_t posture = 0;
};

TEST(PersonTargetLooksTest, APersonsPostureGivesItsStanceAndAnythingElseStands) {
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<PosedPerson> person(new PosedPerson(type.Get()));
  const PersonTargetLooks looks;
  // 7 is outside the known postures 0 to 2 and must fall back to standing.
  const struct {
    int32_t posture;
    zrn::AIStance stance;
  } cases[] = {{0, zrn::AIStance::kStand}, {1, zrn::AIStance::kCrouch}, {2, zrn::AIStance::kProne},
               {7, zrn::AIStance::kStand}};
  for (const auto& c : cases) {
    person->posture = c.posture;
    EXPECT_EQ(looks.Stance(*person), c.stance) << c.posture;
  }
  const Ref<EntityAI> crate(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  EXPECT_EQ(looks.Stance(*crate), zrn::AIStance::kStand);
}

TEST(PersonTargetLooksTest, OnlyAPlayerIsSeenByWhatItWearsAndNakedItIsSeenAsIs) {
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<PosedPerson> person(new PosedPerson(type.Get()));
  const PersonTargetLooks looks;
  EXPECT_EQ(looks.VisibilityFactor(*person), 1.0f);
  // The player id makes IsPlayer true, so the factor now depends on clothes and must still be 1
  // with none worn.
  person->SetRemotePlayer(3);
  ASSERT_TRUE(person->IsPlayer());
  EXPECT_EQ(looks.VisibilityFactor(*person), 1.0f) << "nothing worn";
  const Ref<EntityAI> crate(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  EXPECT_EQ(looks.VisibilityFactor(*crate), 1.0f);
}

}  // namespace
