#include "vehicles/crew_person.h"

#include "entities/entity_type_links.h"
#include "objects/object_damage.h"
#include "vehicles/transport/transport.h"

namespace crew_person {
namespace {

// Borrowed and not deleted here: an installed object must stay alive until another one, or null,
// replaces it.
CrewPerson* gInstalled = nullptr;

}  // namespace
}  // namespace crew_person

void CrewPerson::ReportStandIn() {
  ReportAbsentOnce("Crew moves of persons", "seats taken at once, no move played");
}

void CrewPerson::SwitchAction(Person&, const RString&) { ReportStandIn(); }

void CrewPerson::PlayGetInAction(Person&, Transport&, const RString&, const RString&, int32_t) {
  ReportStandIn();
}

void CrewPerson::SwitchMove(Person&, const RString&) { ReportStandIn(); }

void CrewPerson::OnVehicleEntered(Person&, Transport&) { ReportStandIn(); }

void CrewPerson::StartGetOut(Person& person, Transport& vehicle, bool) {
  ReportStandIn();
  // The eject flag is not used, so ejecting and a plain get-out end at the same point.
  vehicle.GetOutOfPosition(person, vehicle.GetGetOutPointForUnit(person).StandingTransform(), true);
}

// A rider got in through the calls above, which said so: the step of every
// frame says nothing more (and takes no lock).
void CrewPerson::SimulateAsCrew(Person&, float, int32_t, float) {}

void CrewPerson::ApplyCrewHit(Person& person, Object* source, float amount, const RString&) {
  ReportStandIn();
  // A person who allows no damage takes none, though the report is still made.
  if (!person.AllowsDamage()) return;
  DoDamageResult result;
  result.damage = amount;
  person.ApplyDoDamage(result, source, nullptr, HitContext{});
}

CrewPerson& CurrentCrewPerson() {
  static CrewPerson standIn;
  return crew_person::gInstalled != nullptr ? *crew_person::gInstalled : standIn;
}

CrewPerson* InstallCrewPerson(CrewPerson* person) {
  CrewPerson* const previous = crew_person::gInstalled;
  crew_person::gInstalled = person;
  return previous;
}
