#pragma once
// The models' view of the drawing engine answered by the process's engine:
// what the two share (whether the drawing thread runs, the release of a
// vertex buffer) comes from the one Engine, so there is one answer; the
// rest are the server's answers of ModelEngineLink itself.

#include "models/model_engine_link.h"

class EngineModelLink final : public ModelEngineLink {
 public:
  bool IsDrawThreadActive() override;
  void ReleaseVertexBuffer(EngineVertexBuffer* buffer) override;
};

// Installs one process-wide EngineModelLink as the models' engine link.
EngineModelLink& InstallEngineModelLink();
