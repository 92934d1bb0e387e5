// The side observers see an entity under, and the unit's inverse ability.
#include <gtest/gtest.h>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "entities/vehicle_type_bank.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace {

using entities_test::EntityTest;

// Loads two classes that differ just in their side, 0 and 4, and asks entities on them how they
// appear to an observer and how able their unit is. A Person has a Brain whose captive and skill
// fields the tests set directly; a plain EntityAI shows the answer without one.
constexpr const char* kSidesConfig = R"(class CfgVehicles {
  class Civil { scope = 2; simulation = "scripted"; model = ""; side = 0; accuracy = 2; };
  class Ambient { scope = 2; simulation = "scripted"; model = ""; side = 4; accuracy = 2; };
};)";

class SideTest : public EntityTest {
 protected:
  SideTest() { entities_test::ParseConfig(config_, kSidesConfig); }
  // The types are held by references local to the tests, so those are gone before the bank's cache
  // is released.
  ~SideTest() override { GVehicleTypeBank().ReleaseCache(); }
  Ref<EntityAIType> Type(const char* name) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(name);
    Ref<EntityAIType> type(new EntityAIType(entry));
    type->Load(entry, nullptr);
    return type;
  }
  ParamFile config_;
};

TEST_F(SideTest, ACaptiveIsSeenAsCaptiveOnlyBelowFullAccuracyAndNeverForSideFour) {
  struct Case {
    const char* type;
    int32_t captive;
    float accuracy;
    int32_t seen;
  };
  // The limit lies at 1.5: a captive Civil shows its own side 0 from there on and side 3 at 1.49.
  // Without captivity 1.0 gives 0 too, so low accuracy alone changes nothing. Ambient stays 4 on
  // both sides of the limit.
  const Case cases[] = {
      {"Civil", 1, 1.5f, 0}, {"Civil", 1, 1.49f, 3}, {"Civil", 0, 1.0f, 0},
      {"Ambient", 1, 1.0f, 4}, {"Ambient", 1, 2.0f, 4},
  };
  for (const Case& c : cases) {
    const Ref<EntityAIType> type = Type(c.type);
    const Ref<Person> person(new Person(nullptr, type.Get(), CreationRecord{}));
    ASSERT_NE(person->Brain(), nullptr);
    person->Brain()->captive = c.captive;
    EXPECT_EQ(person->SideAtAccuracy(c.accuracy), c.seen) << c.type << " at " << c.accuracy;
  }
  // A plain entity has no unit to be captive.
  const Ref<EntityAIType> civil = Type("Civil");
  const Ref<EntityAI> plain(new EntityAI(nullptr, civil.Get(), CreationRecord{}));
  // 0.5 is far below the limit, where a captive person of this type would show 3.
  EXPECT_EQ(plain->SideAtAccuracy(0.5f), 0);
}

TEST_F(SideTest, TheInverseAbilityIsFiveWithoutAUnit) {
  const Ref<EntityAIType> civil = Type("Civil");
  const Ref<EntityAI> plain(new EntityAI(nullptr, civil.Get(), CreationRecord{}));
  EXPECT_FLOAT_EQ(plain->GetInvAbility(0), 5.0f);
  const Ref<Person> person(new Person(nullptr, civil.Get(), CreationRecord{}));
  person->Brain()->skill = 0.5f;
  // The inverse is 1 / skill, so 0.5 gives 2.
  EXPECT_FLOAT_EQ(person->GetInvAbility(0), 2.0f);
  // A skill of 0 gives a finite inverse.
  person->Brain()->skill = 0.0f;
  // A plain 1 / 0 would be infinite here.
  EXPECT_TRUE(std::isfinite(person->GetInvAbility(0)));
}

}  // namespace
