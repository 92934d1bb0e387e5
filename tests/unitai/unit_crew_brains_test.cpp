// The crewed vehicles' question of where a unit's task leads: the
// destination of its identity's current task, none without an identity,
// a current task or a destination.

#include "unitai/unit_crew_brains.h"

#include <gtest/gtest.h>

#include "missions/tasks/identity.h"
#include "missions/tasks/mission_persons.h"
#include "missions/tasks/task.h"
#include "tests/vehicles/vehicle_fixtures.h"

namespace unit_crew_brains_test {

// One person carries the identity.
class OnePersonsIdentity final : public MissionPersons {
 public:
  // Makes itself the source of identities for the length of a test and puts the earlier source
  // back when destroyed.
  OnePersonsIdentity() : previous_(InstallMissionPersons(this)) {}
  ~OnePersonsIdentity() override { InstallMissionPersons(previous_); }
  // The match is by address. While person is still null a null object would match as well, so the
  // tests set person first.
  Identity* IdentityOf(const Object* object) const override {
    return object == person ? &identity : nullptr;
  }

  const Object* person = nullptr;
  // Mutable because the const IdentityOf hands out a pointer through which the identity can be
  // changed.
  mutable Identity identity;

 private:
  MissionPersons* previous_;
};

class UnitCrewBrainsTest : public vehicles_test::VehicleTest {
 protected:
  UnitCrewBrainsTest() { UseVehicles(""); }
};

TEST_F(UnitCrewBrainsTest, ATaskDestinationIsTheCurrentTasksWhenItHasOne) {
  const Ref<Person> driver = MakePerson();
  const Ref<Person> stranger = MakePerson();
  OnePersonsIdentity persons;
  persons.person = driver.Get();
  UnitCrewBrains brains;
  // The checks build up one condition at a time on the same person: an identity alone, then a
  // current task, then a destination. Each empty answer thus has a single cause.
  EXPECT_FALSE(brains.TaskDestination(*driver)) << "no current task";
  const Ref<SimpleTask> task(new SimpleTask(driver.Get(), nullptr, RString("reach")));
  persons.identity.AddTask(task.Get());
  // Adding the task and making it current are separate steps.
  persons.identity.SetCurrentTask(task.Get());
  EXPECT_FALSE(brains.TaskDestination(*driver)) << "a task without a destination";
  task->SetDestination(Vector3(10.0f, 0.0f, -20.0f));
  const std::optional<Vector3> destination = brains.TaskDestination(*driver);
  ASSERT_TRUE(destination);
  EXPECT_EQ(destination->x, 10.0f);
  EXPECT_EQ(destination->z, -20.0f);
  // The driver's task now has a destination, so the empty answer for the stranger shows that the
  // lookup goes by person.
  EXPECT_FALSE(brains.TaskDestination(*stranger)) << "no identity";
}

}  // namespace unit_crew_brains_test
