/*
 * Creates the pipeline over the current renderer and registers it with the engine; it stays alive
 * only when AddModule answers true.
 */
#include "src/render/pipeline/pipeline_start_up.h"

#include "src/render/pipeline/default_pipeline.h"
#include "src/render/zrn_renderer.h"
#include "src/system/engine.h"
#include "src/system/engine_log.h"

namespace zrn {

bool CreateDefaultPipeline(Engine& engine, float viewDistance) {
  IRenderer* const renderer = CurrentRenderer();
  if (renderer == nullptr) {
    EngineLog(kLogError, kRenderLogChannel,
              "No renderer to create the default render pipeline over");
    return false;
  }
  auto* const pipeline = new DefaultPipeline(*renderer, StartUpPipelineDesc(viewDistance));
  if (engine.AddModule(pipeline)) return true;
  // A refused pipeline is released here, or it would leak.
  pipeline->Release();
  return false;
}

}  // namespace zrn
