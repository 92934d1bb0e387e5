#pragma once
// The models' view of the drawing engine answered by the process's engine:
// what the two share (whether the drawing thread runs, the making, refresh
// and release of a vertex buffer, the beginning and end of a mesh) comes
// from the one Engine, so there is one answer; the rest are the server's
// answers of ModelEngineLink itself.

#include "models/model_engine_link.h"

class EngineModelLink final : public ModelEngineLink {
 public:
  bool IsDrawThreadActive() override;
  void ReleaseVertexBuffer(EngineVertexBuffer* buffer) override;
  bool AllowsVertexBuffers() override;
  Ref<EngineVertexBuffer> CreateVertexBuffer(Shape& level, int32_t kind, bool skinned) override;
  void RefreshVertexBuffer(Shape& level) override;
  bool BeginMeshSections(const ShapeDrawCall& call, const void* instancing, const Shape& level,
                         int32_t bias) override;
  void EndMesh(const ShapeDrawCall& call, const Shape& level) override;
};

// Installs one process-wide EngineModelLink as the models' engine link.
EngineModelLink& InstallEngineModelLink();
