#include "economy/storage_state.h"

#include "world/missing_step.h"

namespace {
MissingStepNotice categoriesNotice("Save the economy's storage categories");
}  // namespace

bool WRStorage::SaveCategories(int32_t) {
  categoriesNotice.Report();
  return true;
}
