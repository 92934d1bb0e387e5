#include "engine/engine.h"

#include <atomic>

namespace {

std::atomic<Engine*> processEngine{nullptr};

}  // namespace

Engine* GetDrawingEngine() {
  return processEngine.load(std::memory_order_acquire);
}

Engine* InstallDrawingEngine(Engine* engine) {
  return processEngine.exchange(engine, std::memory_order_acq_rel);
}
