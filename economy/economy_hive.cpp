#include "economy/economy_hive.h"

#include "world/missing_step.h"

namespace {

IEconomyHive* installedHive = nullptr;

MissingStepNotice modeNotice("Choose the economy's data mode");
MissingStepNotice readyNotice("Open the storage back end");
MissingStepNotice syncNotice("Sync with the storage back end");
// Reading and exporting report through this one notice object, as storing alive and storing dead
// share the next.
MissingStepNotice typesNotice("Read and export the economy's types");
MissingStepNotice storeNotice("Store a character");
MissingStepNotice loadNotice("Load a character");
MissingStepNotice eventsNotice("Tick the storage's events");

}  // namespace

bool IEconomyHive::SeparateData() const {
  modeNotice.Report();
  return false;
}

bool IEconomyHive::IsReady() const {
  readyNotice.Report();
  return false;
}

bool IEconomyHive::Sync() {
  syncNotice.Report();
  return false;
}

bool IEconomyHive::ReadTypes() {
  typesNotice.Report();
  return false;
}

bool IEconomyHive::ExportTypes() {
  typesNotice.Report();
  return false;
}

bool IEconomyHive::StoreCharacterAlive(Entity&) {
  storeNotice.Report();
  return false;
}

bool IEconomyHive::StoreCharacterDead(Entity&) {
  storeNotice.Report();
  return false;
}

bool IEconomyHive::RequestCharacter(const std::string&) {
  loadNotice.Report();
  return false;
}

void IEconomyHive::TickEvents(float) {
  eventsNotice.Report();
}

bool IEconomyHive::AddEvent(int32_t, const std::string&, float) {
  eventsNotice.Report();
  return false;
}

IEconomyHive& TheEconomyHive() {
  static IEconomyHive standIn;
  // Chosen at each call, so a reference kept across an install still names the earlier hive.
  return installedHive != nullptr ? *installedHive : standIn;
}

IEconomyHive* InstallEconomyHive(IEconomyHive* hive) {
  IEconomyHive* const previous = installedHive;
  installedHive = hive;
  return previous;
}
