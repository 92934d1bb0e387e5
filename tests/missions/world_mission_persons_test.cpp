// The World's persons seam: diary records take the World's date, and a
// person's identity is the one the installed factory gave it.

#include <gtest/gtest.h>

#include <memory>

#include "config/param_entry_ptr.h"
#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "entities/person_identity.h"
#include "missions/tasks/diary.h"
#include "missions/tasks/identity.h"
#include "missions/world_mission_persons.h"
#include "objects/object.h"
#include "world/game_globals.h"

namespace world_mission_persons_test {

// Exercises WorldMissionPersons from two sides: a diary record added while it is installed takes
// its date from the dateClock in the game globals, and the identity and name it reports for an
// object are those the person carries. Persons get their identity from the factory installed when
// they are constructed, so the factory goes in before the first person is made. Both tests change
// process-wide state, so each keeps the previous value and puts it back as its last step.
TEST(WorldMissionPersons, RecordsAreDatedByTheWorldsDateClock) {
  WorldMissionPersons persons;
  MissionPersons* const before = InstallMissionPersons(&persons);
  const Clock saved = TheGameGlobals().dateClock;
  // 1 July 2008 at noon.
  constexpr int64_t kTicksPerSecond = 50;
  // 182 days of the leap year 2008 (29 in February) plus twelve hours are 15768000 seconds, or
  // 788400000 ticks. The int64_t constant makes the last product 64-bit.
  TheGameGlobals().dateClock.SetTicks(((31 + 29 + 31 + 30 + 31 + 30) * 86400 + 12 * 3600) * kTicksPerSecond, 2008);
  DiaryPage page(RString("Notes"), RString(""), RString(""));
  const DiaryRecord& record = *page.AddRecord(RString(""), RString("x"), nullptr, TSNone, nullptr, nullptr, true);
  // The record holds a tm, which counts years from 1900 and months from zero, so 108 is 2008 and 6
  // is July.
  EXPECT_EQ(record.date.tm_year, 108);
  EXPECT_EQ(record.date.tm_mon, 6);
  EXPECT_EQ(record.date.tm_hour, 12);
  TheGameGlobals().dateClock = saved;
  InstallMissionPersons(before);
}

TEST(WorldMissionPersons, APersonsIdentityIsTheOneItCarries) {
  const PersonIdentityFactory before = InstallPersonIdentityFactory(&MakeMissionIdentity);
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<Person> adam(new Person(nullptr, type.Get(), CreationRecord{}));
  const Ref<Person> eve(new Person(nullptr, type.Get(), CreationRecord{}));
  adam->Info()._name = RString("Adam");
  const WorldMissionPersons persons;

  Identity* const identity = persons.IdentityOf(adam.Get());
  ASSERT_NE(identity, nullptr);
  EXPECT_EQ(static_cast<SerializeClass*>(identity), adam->GetIdentity());
  EXPECT_NE(persons.IdentityOf(eve.Get()), identity);
  EXPECT_STREQ(persons.PersonName(adam.Get()).CStr(), "Adam");

  // What is no person, or a person made without a factory, has none.
  const Ref<Object> stone(new Object(nullptr, CreationRecord{}, false));
  EXPECT_EQ(persons.IdentityOf(stone.Get()), nullptr);
  EXPECT_EQ(persons.IdentityOf(nullptr), nullptr);
  EXPECT_STREQ(persons.PersonName(stone.Get()).CStr(), "");
  InstallPersonIdentityFactory(nullptr);
  const Ref<Person> bare(new Person(nullptr, type.Get(), CreationRecord{}));
  EXPECT_EQ(persons.IdentityOf(bare.Get()), nullptr);
  InstallPersonIdentityFactory(before);
}

}  // namespace world_mission_persons_test
