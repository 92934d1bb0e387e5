// Shader loading batches: they nest, the outermost opening chooses where
// shader sources are read from, and the outermost closing ends the batch:
// its source files are closed and the compiler's jobs, when asynchronous
// compilation made one, are completed.

#include "src/render/zrn_renderer.h"
#include "src/system/engine_log.h"

namespace zrn {

void IRenderer::BeginShaderLoading() {
  if (shaderLoadingDepth_ == 0) {
    shaderSources_.ClearOpened();
    if (shaderSourceFolder_.empty()) {
      // Sources are read relative to the working folder: the build's own
      // source path is no drive path here.
      shaderSourceFolder_ = "system/shaders/";
      EngineLog(kLogInformation, kRenderLogChannel,
                "Using relative source directory for shader sources (%s)",
                shaderSourceFolder_.c_str());
    }
  }
  if (shaderLoadingDepth_ == 1 && asyncShaders_ && shaderCompiler_ == nullptr) {
    std::unique_ptr<ShaderThreadPump> pump = pumpMaker_ != nullptr ? pumpMaker_() : nullptr;
    shaderCompiler_ = std::make_unique<ShaderCompiler>(
        std::move(pump), reportScreen_ != nullptr ? *reportScreen_ : DebugTextScreen());
  }
  ++shaderLoadingDepth_;
}

void IRenderer::EndShaderLoading() {
  // An unmatched closing does not drive the depth below zero.
  if (shaderLoadingDepth_ == 0) return;
  if (--shaderLoadingDepth_ != 0) return;
  shaderSources_.Reset();
  if (shaderCompiler_ == nullptr) return;
  shaderCompiler_->WaitForAll(FrameCounter() > 1);
  shaderCompiler_.reset();
}

void IRenderer::ReloadShaders(const char*) {
  BeginShaderLoading();
  EndShaderLoading();
}

}  // namespace zrn
