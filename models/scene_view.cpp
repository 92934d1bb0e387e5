/*
 * Holds one process-wide view pointer, which it does not own; the release store pairs with the
 * acquire loads, so a reader also sees what was written to the view before it was installed.
 */
#include "models/scene_view.h"

#include <atomic>

#include "models/model_stand_ins.h"

namespace {
std::atomic<const SceneView*> gSceneView{nullptr};
}  // namespace

const SceneView* InstalledSceneView() {
  const SceneView* view = gSceneView.load(std::memory_order_acquire);
  if (view == nullptr) ReportModelStandIn("Draw models in software");
  return view;
}

void InstallSceneView(const SceneView* view) {
  gSceneView.store(view, std::memory_order_release);
}

float ViewPixelAreaFactor() {
  const SceneView* view = gSceneView.load(std::memory_order_acquire);
  return view != nullptr ? view->PixelAreaFactor() : 1.0f;
}
