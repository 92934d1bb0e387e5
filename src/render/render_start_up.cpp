#include "src/render/render_start_up.h"

#include "src/render/zrn_renderer.h"
#include "src/system/engine_start_up.h"

namespace zrn {
namespace {

Module* CreateRenderer(Engine& /*engine*/) {
  return new IRenderer();
}

}  // namespace

void InstallRenderer() {
  SetStandardModuleFactory(StandardModule::kRenderer, &CreateRenderer);
}

}  // namespace zrn
