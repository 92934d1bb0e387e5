#include "src/render/render_start_up.h"

#include "resources/resources_start_up.h"
#include "src/render/zrn_renderer.h"
#include "src/system/engine_start_up.h"

namespace zrn {
namespace {

Module* CreateRenderer(Engine& /*engine*/) {
  return new IRenderer();
}

TextureDevice* CurrentRendererDevice() {
  return CurrentRenderer();
}

}  // namespace

void InstallRenderer() {
  SetStandardModuleFactory(StandardModule::kRenderer, &CreateRenderer);
  // Textures reach the device through the renderer, which the engine makes
  // before the resource manager and destroys after it.
  SetTextureDeviceSource(&CurrentRendererDevice);
}

}  // namespace zrn
