#include "engine/engine_model_link.h"

#include "engine/engine.h"

bool EngineModelLink::IsDrawThreadActive() {
  const Engine* const engine = GetDrawingEngine();
  return engine != nullptr && engine->IsDrawThreadActive();
}

void EngineModelLink::ReleaseVertexBuffer(EngineVertexBuffer* buffer) {
  if (Engine* const engine = GetDrawingEngine()) engine->ReleaseVertexBuffer(buffer);
}

EngineModelLink& InstallEngineModelLink() {
  static EngineModelLink link;
  InstallModelEngineLink(&link);
  return link;
}
