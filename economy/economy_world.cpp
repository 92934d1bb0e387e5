/*
 * Supplies the base behaviour of IEconomyWorld and holds the pointer that decides which world the
 * economy talks to. Callers go through TheEconomyWorld, which answers the installed world or a
 * plain IEconomyWorld. Since the methods are virtual, an installed world that overrides only some
 * of them falls back to the empty answers here for the rest. Most of these report a notice first,
 * and related questions share one.
 */
#include "economy/economy_world.h"

#include "world/missing_step.h"

namespace {

IEconomyWorld* installedWorld = nullptr;

MissingStepNotice sizeNotice("Give the economy the world size");
MissingStepNotice entitiesNotice("Walk the world's entities for the economy");
MissingStepNotice landscapeNotice("Walk the landscape's objects for the economy");
MissingStepNotice cellsNotice("Walk the object grid cells for the economy");
MissingStepNotice typeBankNotice("Find an entity type for the economy");
MissingStepNotice factsNotice("Tell the economy of an entity");
MissingStepNotice contentsWalkNotice("Walk an entity's contents for the economy");
MissingStepNotice kindNotice("Test an object's class for the economy");
MissingStepNotice playersNotice("List the players for the economy");
MissingStepNotice variableNotice("Set a person's variable for the economy");
MissingStepNotice missionNotice("Name the mission for the economy");
MissingStepNotice restoreDateNotice("Set the world clock from the economy's base file");
MissingStepNotice listContentNotice("List the world's content for the economy");
MissingStepNotice noticesNotice("Keep the world's entity notices");
MissingStepNotice creationNotice("Create an entity for the economy");
MissingStepNotice groundNotice("Give the economy the ground under a position");
MissingStepNotice characterPositionNotice("Give the economy a player's character position");
MissingStepNotice crewNotice("List a vehicle's crew for the economy");

}  // namespace

// 0 stands for no world, so a caller has to rule it out before dividing by the size.
float IEconomyWorld::TerrainWorldSize() const {
  sizeNotice.Report();
  return 0.0f;
}

// The visitor is not called, so a caller sees the same result as from a world without entities.
void IEconomyWorld::VisitEntities(EconomyEntityVisitor&) {
  entitiesNotice.Report();
}

void IEconomyWorld::CleanupLifetimesInStrip(float, float) { entitiesNotice.Report(); }

void IEconomyWorld::CensusInStrip(float, float, float) { entitiesNotice.Report(); }

void IEconomyWorld::ForEachEconomyDebugEntity() { entitiesNotice.Report(); }

void IEconomyWorld::ApplyEconomyDebugCommand() { entitiesNotice.Report(); }

// Goes through the virtual Facts, so a world that overrides only Facts also answers positions. It
// builds the whole facts record, name string included, for one vector.
Vector3 IEconomyWorld::Position(const Entity& entity) const { return Facts(entity).position; }

void IEconomyWorld::VisitLandscapeObjects(EconomyEntityVisitor&) {
  landscapeNotice.Report();
}

// The default range runs from 0 to -1 on both axes, so a loop from first to last inclusive makes
// no pass.
EconomyCellRange IEconomyWorld::CellsCovering(const Vector3&, float) const {
  cellsNotice.Report();
  return {};
}

void IEconomyWorld::VisitCellObjects(int32_t, int32_t, EconomyEntityVisitor&) {
  cellsNotice.Report();
}

// Needs no notice: VisitCellObjects above loads no lists, so there is nothing to release.
void IEconomyWorld::ReleaseCellObjects() {}

bool IEconomyWorld::HasEntityType(std::string_view) const {
  typeBankNotice.Report();
  return false;
}

EconomyEntityFacts IEconomyWorld::Facts(const Entity&) const {
  factsNotice.Report();
  return {};
}

std::string_view IEconomyWorld::StatisticsTypeName(const Entity&) const {
  contentsWalkNotice.Report();
  return {};
}

void IEconomyWorld::VisitContents(Entity&, EconomyContentVisitor&) {
  contentsWalkNotice.Report();
}

// False for every class makes EconomyTracker::TallyObject return at its first test, so nothing is
// tallied.
bool IEconomyWorld::IsKindOf(const Entity&, EconomyEntityClass) const {
  kindNotice.Report();
  return false;
}

// False sends the tracker down its local player path: it asks LocalCharacterPosition instead of
// reading its records, and FinishTally reports one player.
bool IEconomyWorld::IsServer() const {
  playersNotice.Report();
  return false;
}

std::vector<EconomyNetworkPlayer> IEconomyWorld::Players() const {
  playersNotice.Report();
  return {};
}

void IEconomyWorld::SetPersonVariable(Entity&, const char*, bool) {
  variableNotice.Report();
}

std::string IEconomyWorld::MissionName() const {
  missionNotice.Report();
  return {};
}

std::string IEconomyWorld::WorldName() const {
  missionNotice.Report();
  return {};
}

// Neither the user pointer nor the callback is kept, so the callback will not be called from here.
void IEconomyWorld::AddEntityNotice(void*, EntityNotice) {
  noticesNotice.Report();
}

void IEconomyWorld::RemoveEntityNotice(void*) {
  noticesNotice.Report();
}

void IEconomyWorld::AddEntityFlagNotice(void*, EntityFlagNotice) {
  noticesNotice.Report();
}

void IEconomyWorld::RemoveEntityFlagNotice(void*) {
  noticesNotice.Report();
}

IEconomyWorld& TheEconomyWorld() {
  static IEconomyWorld standIn;
  return installedWorld != nullptr ? *installedWorld : standIn;
}

IEconomyWorld* InstallEconomyWorld(IEconomyWorld* world) {
  IEconomyWorld* const previous = installedWorld;
  installedWorld = world;
  return previous;
}

// Gives all zeros without a notice. Month 0 and day 0 are no real date, so the answer can be told
// from a set clock.
EconomyWorldDate IEconomyWorld::WorldDate() const {
  return {};
}

void IEconomyWorld::RestoreWorldDate(const std::string&) {
  restoreDateNotice.Report();
}

void IEconomyWorld::ListContent() {
  listContentNotice.Report();
}

// Null is the answer for a failed creation, so callers must test it before use.
Entity* IEconomyWorld::CreateVehicle(const EconomyCreation&) {
  creationNotice.Report();
  return nullptr;
}

void IEconomyWorld::DeleteObject(Entity&) {
  creationNotice.Report();
}

// Together with GroundHeight this describes dry, flat ground at height 0.
bool IEconomyWorld::IsWater(float, float) const {
  groundNotice.Report();
  return false;
}

float IEconomyWorld::GroundHeight(float, float) const {
  groundNotice.Report();
  return 0.0f;
}

// The position is left untouched, so only the result tells whether it may be read.
// RefreshPlayerPositions skips the player on false.
bool IEconomyWorld::ControlledCharacterPosition(int32_t, Vector3&) const {
  characterPositionNotice.Report();
  return false;
}

// With this answer the tracker's local position stays at the origin, which it treats as unknown.
bool IEconomyWorld::LocalCharacterPosition(Vector3&) const {
  characterPositionNotice.Report();
  return false;
}

std::vector<Entity*> IEconomyWorld::HumanCrew(Entity&) {
  crewNotice.Report();
  return {};
}
