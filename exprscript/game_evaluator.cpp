/*
 * Gives evaluation contexts their memory, their serial handles and their reset to a fresh state.
 * The constructor and Restart draw handles from one shared counter, so a reopened context carries
 * a new number.
 */
#include "exprscript/game_evaluator.h"

#include <atomic>
#include <new>

#include "exprscript/recycled_blocks.h"

namespace {

std::atomic<uint32_t> gNextContextHandle{0};

uint32_t NextContextHandle() {
  // Relaxed order is enough: only the number itself must be unique, and no other data is published
  // through it. The first handle is 0.
  return gNextContextHandle.fetch_add(1, std::memory_order_relaxed);
}

// Never destroyed: a context held by a static interpreter may be released
// during exit after this function's statics would have gone.
RecycledBlocks& ContextBlocks() {
  alignas(RecycledBlocks) static unsigned char storage[sizeof(RecycledBlocks)];
  static RecycledBlocks* const blocks =
      ::new (storage) RecycledBlocks(sizeof(GameEvaluator), "GameEvaluator");
  return *blocks;
}

}  // namespace

void* GameEvaluator::operator new(size_t size) {
  return ContextBlocks().Allocate(size);
}

void GameEvaluator::operator delete(void* p, size_t size) {
  ContextBlocks().Free(p, size);
}

GameEvaluator::GameEvaluator(GameVarSpace* localVariables)
    : localVariables(localVariables), handle(NextContextHandle()) {}

void GameEvaluator::Restart(GameVarSpace* variables) {
  localVariables = variables;
  handle = NextContextHandle();
  checkOnly = false;
  privilegedContext = false;
  ClearError();
}

void GameEvaluator::ClearError() {
  // The text is replaced only when an error is pending; the position is reset either way.
  if (errorCode != EvalOK || !errorText.IsEmpty()) {
    errorCode = EvalOK;
    errorText = RString();
  }
  errorPosition = SourceDocPos();
}
