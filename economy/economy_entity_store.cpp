/*
 * Supplies the default answers for the economy's questions about an entity and keeps track of the
 * store in use. Callers go through TheEconomyEntityStore, which hands out the installed store or,
 * without one, a plain IEconomyEntityStore whose methods are the defaults below. Most of these
 * report a notice and return a neutral value such as null, false or zero; a few answer quietly. A
 * derived store that leaves a method out inherits the same default.
 */
#include "economy/economy_entity_store.h"

#include "economy/economy_world.h"
#include "world/missing_step.h"

namespace {

// Not owned: whoever installs a store keeps it alive until another one, or null, has been
// installed.
IEconomyEntityStore* installedStore = nullptr;

// Related methods share one notice, so Link and EnsureLink, for example, both report through
// linkNotice.
MissingStepNotice linkNotice("Keep an entity's economy link");
MissingStepNotice itemNotice("Give the economy an item's type, quantity and damage");
MissingStepNotice placeNotice("Place and publish an economy item");
MissingStepNotice spawnedCharacterNotice("Initialise a character the economy spawned");
MissingStepNotice zoneNotice("Give an infected's behaviour its zone");
MissingStepNotice contentsFillNotice("Fill an entity's attachments and cargo for the economy");
MissingStepNotice deleteNotice("Remove an entity for the economy");
MissingStepNotice payloadNotice("Store an entity's own record for the economy");
MissingStepNotice restoreNotice("Restore an entity's links, events and place for the economy");
MissingStepNotice houseNotice("Store a building's house state for the economy");

}  // namespace

EconomyLink* IEconomyEntityStore::Link(Entity&) {
  linkNotice.Report();
  return nullptr;
}

EconomyLink* IEconomyEntityStore::EnsureLink(Entity&) {
  linkNotice.Report();
  return nullptr;
}

// The empty result has present false, which tells a caller that the zero limits are not real ones.
EconomyItemType IEconomyEntityStore::ItemType(const Entity&) const {
  itemNotice.Report();
  return {};
}

bool IEconomyEntityStore::HasScriptVariables(const Entity&) const {
  itemNotice.Report();
  return false;
}

void IEconomyEntityStore::SetQuantity(Entity&, int32_t) {
  itemNotice.Report();
}

float IEconomyEntityStore::TotalDamage(const Entity&) const {
  itemNotice.Report();
  return 0.0f;
}

bool IEconomyEntityStore::IsRuined(const Entity&) const {
  itemNotice.Report();
  return false;
}

void IEconomyEntityStore::SetDamage(Entity&, float) {
  itemNotice.Report();
}

void IEconomyEntityStore::SetAmmoCount(Entity&, int32_t) {
  itemNotice.Report();
}

void IEconomyEntityStore::LoadTooltipResources(Entity&) {
  itemNotice.Report();
}

float IEconomyEntityStore::GroundOffsetY(const Entity&) const {
  placeNotice.Report();
  return 0.0f;
}

void IEconomyEntityStore::Place(Entity&, const EconomyItemPlacement&) {
  placeNotice.Report();
}

void IEconomyEntityStore::SetUpAsLoot(Entity&) {
  placeNotice.Report();
}

void IEconomyEntityStore::DisableSimulation(Entity&) {
  placeNotice.Report();
}

void IEconomyEntityStore::Publish(Entity&, bool) {
  placeNotice.Report();
}

void IEconomyEntityStore::InitialiseCharacter(Entity&, void*) {
  spawnedCharacterNotice.Report();
}

void IEconomyEntityStore::AssignInfectedZone(Entity&, InfectedZone*) { zoneNotice.Report(); }

Entity* IEconomyEntityStore::Attach(Entity&, std::string_view) {
  contentsFillNotice.Report();
  return nullptr;
}

bool IEconomyEntityStore::HasCargo(const Entity&) const {
  contentsFillNotice.Report();
  return false;
}

Entity* IEconomyEntityStore::CreateInCargo(Entity&, std::string_view) {
  contentsFillNotice.Report();
  return nullptr;
}

void IEconomyEntityStore::DeleteWithContents(Entity&) {
  deleteNotice.Report();
}

// Fills in the position alone, from the World's facts about the entity; everything else keeps the
// defaults of EconomyTransform. No notice is reported, as this is a usable answer.
EconomyTransform IEconomyEntityStore::Transform(const Entity& entity) const {
  EconomyTransform transform;
  transform.position = TheEconomyWorld().Facts(entity).position;
  return transform;
}

void IEconomyEntityStore::SetTransform(Entity&, const EconomyTransform&) { restoreNotice.Report(); }

// Null is an ordinary answer here, an entity without a parent, so nothing is reported.
Entity* IEconomyEntityStore::HierarchyParent(const Entity&) const { return nullptr; }

int32_t IEconomyEntityStore::AttachedState(const Entity&) const { return 0; }

// True although nothing is written: false would tell the caller that the record failed.
// ReadPayload likewise takes nothing from its stream, so the two stay in step.
bool IEconomyEntityStore::WritePayload(Entity&, ValuePackWriter&) {
  payloadNotice.Report();
  return true;
}

bool IEconomyEntityStore::ReadPayload(Entity&, StoredObjectStream&) {
  payloadNotice.Report();
  return true;
}

// The id is left untouched, so a caller must look at the result before using it.
bool IEconomyEntityStore::PersistentId(const Entity&, int32_t&) const {
  restoreNotice.Report();
  return false;
}

// True with no positions added means a payload that holds no file offsets; false would mean a
// damaged one.
bool IEconomyEntityStore::PayloadFileOffsets(std::span<const uint8_t>, size_t, std::vector<size_t>&, int32_t) const {
  return true;
}

bool IEconomyEntityStore::PayloadIdentity(std::span<const uint8_t>, std::string&, int32_t&) const {
  return false;
}

void IEconomyEntityStore::RaiseRestoreEvent(Entity&) { restoreNotice.Report(); }

void IEconomyEntityStore::CallScriptMethod(Entity&, const char*) { restoreNotice.Report(); }

// Quietly false, so a caller that asks first does not get as far as UpdateNavMesh and its notice.
bool IEconomyEntityStore::AffectsNavMesh(const Entity&) const { return false; }

void IEconomyEntityStore::UpdateNavMesh(Entity&) { restoreNotice.Report(); }

Entity* IEconomyEntityStore::CreateItem(std::string_view) {
  restoreNotice.Report();
  return nullptr;
}

bool IEconomyEntityStore::PlaceInParent(Entity&, Entity&, int32_t, int32_t, int32_t, int32_t) {
  restoreNotice.Report();
  return false;
}

void IEconomyEntityStore::AnnounceInventoryPlace(Entity&) { restoreNotice.Report(); }

int64_t IEconomyEntityStore::StaticObjectId(const Entity&) const {
  houseNotice.Report();
  return 0;
}

Entity* IEconomyEntityStore::FindStaticObject(int64_t) {
  houseNotice.Report();
  return nullptr;
}

// Succeeds with nothing written, and ReadHouseState with nothing read, as the payload pair does.
bool IEconomyEntityStore::WriteHouseState(Entity&, ValuePackWriter&) {
  houseNotice.Report();
  return true;
}

bool IEconomyEntityStore::ReadHouseState(Entity&, StoredObjectStream&) {
  houseNotice.Report();
  return true;
}

IEconomyEntityStore& TheEconomyEntityStore() {
  static IEconomyEntityStore standIn;
  return installedStore != nullptr ? *installedStore : standIn;
}

IEconomyEntityStore* InstallEconomyEntityStore(IEconomyEntityStore* store) {
  IEconomyEntityStore* const previous = installedStore;
  installedStore = store;
  return previous;
}
