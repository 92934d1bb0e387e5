#include "widgets/widgets_start_up.h"

#include <atomic>

#include "src/system/engine_start_up.h"
#include "widgets/widget_manager.h"

namespace zrn {

namespace {
std::atomic<WidgetHardwareCursor*> gHardwareCursor{nullptr};
}  // namespace

void InstallWidgetManager(WidgetHardwareCursor* cursor) {
  gHardwareCursor.store(cursor);
  SetStandardModuleFactory(StandardModule::kWidgetManager, &IWidgetManager::CreateModule);
}

WidgetHardwareCursor* InstalledHardwareCursor() {
  return gHardwareCursor.load();
}

}  // namespace zrn
