#include "economy/class_hierarchy.h"

#include "world/missing_step.h"

namespace {

MissingStepNotice hierarchyTickNotice("Age the economy's type records");
MissingStepNotice hierarchyRegisterNotice("Register an economy class's type record");
MissingStepNotice findNotice("Find an economy type record");
MissingStepNotice countNotice("Count an object by its economy type");
MissingStepNotice totalsNotice("Report the economy's type totals");
MissingStepNotice statisticsNotice("Sync the economy's statistics");
MissingStepNotice typesFileNotice("Save the economy's types file");

}  // namespace

void WRClassHierarchy::Tick(float) {
  hierarchyTickNotice.Report();
}

void WRClassHierarchy::Register(WRClass&) {
  hierarchyRegisterNotice.Report();
}

WRStatItem* WRClassHierarchy::FindType(std::string_view) {
  findNotice.Report();
  return nullptr;
}

void WRClassHierarchy::ResetCounts() {
  countNotice.Report();
}

void WRClassHierarchy::ReportTotals() {
  totalsNotice.Report();
}

void WRClassHierarchy::StatisticsSync() {
  statisticsNotice.Report();
}

void WRClassHierarchy::SaveTypesFile() {
  typesFileNotice.Report();
}
