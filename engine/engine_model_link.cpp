/*
 * Forwards the models' vertex buffer and mesh calls to the engine that GetDrawingEngine returns.
 * The engine is looked up afresh on each call and never cached here; when there is none, queries
 * answer false or null and the other calls do nothing.
 */
#include "engine/engine_model_link.h"

#include "engine/engine.h"
#include "models/shape_draw.h"

bool EngineModelLink::IsDrawThreadActive() {
  const Engine* const engine = GetDrawingEngine();
  return engine != nullptr && engine->IsDrawThreadActive();
}

void EngineModelLink::ReleaseVertexBuffer(EngineVertexBuffer* buffer) {
  if (Engine* const engine = GetDrawingEngine()) engine->ReleaseVertexBuffer(buffer);
}

bool EngineModelLink::AllowsVertexBuffers() {
  const Engine* const engine = GetDrawingEngine();
  return engine != nullptr && engine->AllowsVertexBuffers();
}

Ref<EngineVertexBuffer> EngineModelLink::CreateVertexBuffer(Shape& level, int32_t kind,
                                                            bool skinned) {
  Engine* const engine = GetDrawingEngine();
  return engine != nullptr ? engine->CreateVertexBuffer(level) : nullptr;
}

void EngineModelLink::RefreshVertexBuffer(Shape& level) {
  if (Engine* const engine = GetDrawingEngine()) engine->RefreshVertexBuffer(level);
}

bool EngineModelLink::BeginMeshSections(const ShapeDrawCall& call, const void* instancing,
                                        const Shape& level, int32_t bias) {
  Engine* const engine = GetDrawingEngine();
  if (engine == nullptr) return false;
  // This record lives on the stack and only borrows level's address, so it is valid just until the
  // call below returns.
  EngineLevelDraw draw;
  draw.shape = &level;
  return engine->BeginMeshSections(call.context, 0, level, 0, call.drawFlags, draw, bias);
}

void EngineModelLink::EndMesh(const ShapeDrawCall& call, const Shape& level) {
  if (Engine* const engine = GetDrawingEngine()) engine->EndMesh(call.context, level);
}

EngineModelLink& InstallEngineModelLink() {
  // Built on the first call; later calls install the same object again, so the pointer handed over
  // stays good until static destruction.
  static EngineModelLink link;
  InstallModelEngineLink(&link);
  return link;
}
