/*
 * Keeps one process-wide pointer to the loader of pivot models and falls back to a built-in
 * loader, which yields no model, while that pointer is null.
 */
#include "modelanim/skeletal/skeleton_pivots.h"

#include <atomic>

#include "core/diagnostics.h"

namespace {

std::atomic<SkeletonPivotModels*> installedPivotModels{nullptr};
std::atomic<bool> standInReported{false};

}  // namespace

std::unique_ptr<SkeletonPivotModel> SkeletonPivotModels::Load(const char*) {
  // The exchange returns the previous flag, so one caller logs even when several threads load at
  // once.
  if (!standInReported.exchange(true)) LstF("Skeleton pivots models: nothing behind this step yet");
  return nullptr;
}

SkeletonPivotModels& GetSkeletonPivotModels() {
  static SkeletonPivotModels standIn;
  SkeletonPivotModels* const models = installedPivotModels.load(std::memory_order_acquire);
  return models != nullptr ? *models : standIn;
}

SkeletonPivotModels* InstallSkeletonPivotModels(SkeletonPivotModels* models) {
  return installedPivotModels.exchange(models, std::memory_order_acq_rel);
}
