#include "widgets/widgets_start_up.h"

#include "src/system/engine_start_up.h"
#include "widgets/widget_manager.h"

namespace zrn {

void InstallWidgetManager() {
  SetStandardModuleFactory(StandardModule::kWidgetManager, &IWidgetManager::CreateModule);
}

}  // namespace zrn
