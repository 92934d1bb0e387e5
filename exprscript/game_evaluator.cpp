#include "exprscript/game_evaluator.h"

#include <atomic>
#include <new>

#include "core/memory/fast_alloc.h"

namespace {

std::atomic<uint32_t> gNextContextHandle{0};

// Never destroyed: a context held by a static interpreter may be released
// during exit after this function's statics would have gone.
FastCAlloc& ContextBlocks() {
  alignas(FastCAlloc) static unsigned char storage[sizeof(FastCAlloc)];
  static FastCAlloc* const blocks =
      ::new (storage) FastCAlloc(sizeof(GameEvaluator), "GameEvaluator");
  return *blocks;
}

}  // namespace

void* GameEvaluator::operator new(size_t size) {
  void* const block = ContextBlocks().Alloc();
  if (block == nullptr) throw std::bad_alloc();
  (void)size;
  return block;
}

void GameEvaluator::operator delete(void* p, size_t) {
  ContextBlocks().Free(p);
}

GameEvaluator::GameEvaluator(GameVarSpace* localVariables)
    : localVariables(localVariables),
      handle(gNextContextHandle.fetch_add(1, std::memory_order_relaxed)) {}
