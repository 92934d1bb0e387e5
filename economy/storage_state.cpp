#include "economy/storage_state.h"

#include "world/missing_step.h"

namespace {
MissingStepNotice categoriesNotice("Save the economy's storage categories");
MissingStepNotice coreNotice("Save the economy's core file");
MissingStepNotice baseNotice("Save the economy's base file");
}  // namespace

void WRStorage::SaveCategories(int32_t) {
  categoriesNotice.Report();
}

void WRStorage::SaveCoreFile() {
  coreNotice.Report();
}

void WRStorage::SaveBaseFile(const EconomyBaseFileToken&) {
  baseNotice.Report();
}
