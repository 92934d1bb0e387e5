/*
 * Holds the hardware cursor and render interface in two process-wide atomics, either of which may
 * be null, and registers the factory for the engine's widget-manager slot.
 */
#include "widgets/widgets_start_up.h"

#include <atomic>

#include "src/system/engine_start_up.h"
#include "widgets/widget_manager.h"

namespace zrn {

namespace {
std::atomic<WidgetHardwareCursor*> gHardwareCursor{nullptr};
std::atomic<IWidgetRenderInterface*> gRenderInterface{nullptr};
}  // namespace

void InstallWidgetManager(WidgetHardwareCursor* cursor, IWidgetRenderInterface* renderInterface) {
  // Both pointers are stored before the factory is registered, so a manager made through it finds
  // them.
  gHardwareCursor.store(cursor);
  gRenderInterface.store(renderInterface);
  SetStandardModuleFactory(StandardModule::kWidgetManager, &IWidgetManager::CreateModule);
}

WidgetHardwareCursor* InstalledHardwareCursor() {
  return gHardwareCursor.load();
}

IWidgetRenderInterface* InstalledRenderInterface() {
  return gRenderInterface.load();
}

}  // namespace zrn
