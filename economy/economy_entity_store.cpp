#include "economy/economy_entity_store.h"

#include "world/missing_step.h"

namespace {

IEconomyEntityStore* installedStore = nullptr;

MissingStepNotice linkNotice("Keep an entity's economy link");
MissingStepNotice itemNotice("Give the economy an item's type, quantity and damage");
MissingStepNotice placeNotice("Place and publish an economy item");
MissingStepNotice characterNotice("Initialise a character the economy spawned");
MissingStepNotice zoneNotice("Give an infected's behaviour its zone");
MissingStepNotice contentsNotice("Fill an entity's attachments and cargo for the economy");
MissingStepNotice deleteNotice("Remove an entity for the economy");

}  // namespace

EconomyLink* IEconomyEntityStore::Link(Entity&) {
  linkNotice.Report();
  return nullptr;
}

EconomyLink* IEconomyEntityStore::EnsureLink(Entity&) {
  linkNotice.Report();
  return nullptr;
}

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
  characterNotice.Report();
}

void IEconomyEntityStore::AssignInfectedZone(Entity&, InfectedZone*) { zoneNotice.Report(); }

Entity* IEconomyEntityStore::Attach(Entity&, std::string_view) {
  contentsNotice.Report();
  return nullptr;
}

bool IEconomyEntityStore::HasCargo(const Entity&) const {
  contentsNotice.Report();
  return false;
}

Entity* IEconomyEntityStore::CreateInCargo(Entity&, std::string_view) {
  contentsNotice.Report();
  return nullptr;
}

void IEconomyEntityStore::DeleteWithContents(Entity&) {
  deleteNotice.Report();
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
