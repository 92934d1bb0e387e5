// Shader loading batches: they nest, the outermost opening chooses where
// shader sources are read from, and the outermost closing ends the batch.
// No asynchronous compiler is ever made, so a closing has no jobs to wait
// for.

#include "src/render/zrn_renderer.h"
#include "src/system/engine_log.h"

namespace zrn {

void IRenderer::BeginShaderLoading() {
  if (shaderLoadingDepth_ == 0 && shaderSourceFolder_.empty()) {
    // Sources are read relative to the working folder: the build's own
    // source path is no drive path here.
    shaderSourceFolder_ = "system/shaders/";
    EngineLog(kLogInformation, kRenderLogChannel,
              "Using relative source directory for shader sources (%s)",
              shaderSourceFolder_.c_str());
  }
  ++shaderLoadingDepth_;
}

void IRenderer::EndShaderLoading() {
  // An unmatched closing does not drive the depth below zero.
  if (shaderLoadingDepth_ == 0) return;
  --shaderLoadingDepth_;
}

void IRenderer::ReloadShaders(const char*) {
  BeginShaderLoading();
  EndShaderLoading();
}

}  // namespace zrn
