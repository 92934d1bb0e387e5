#pragma once
// One evaluation context of an interpreter: the local variables of the code
// being evaluated and its error state. Contexts are opened and closed in
// pairs for every evaluation, so they come from a fixed-size block
// allocator rather than the general heap.

#include <cstddef>
#include <cstdint>

#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "exprscript/eval_error.h"
#include "exprscript/source_doc.h"

class GameVarSpace;

class GameEvaluator final : public RefCount {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

  // Takes the next serial number of the process-wide counter as its handle.
  explicit GameEvaluator(GameVarSpace* localVariables);
  // As newly made (with the next handle): contexts are opened and closed
  // for every frame, so closed ones are kept and opened again.
  void Restart(GameVarSpace* variables);
  // Drops the pending error and its text.
  void ClearError();

  GameVarSpace* localVariables;
  uint32_t handle;
  // While set, evaluation computes result types and reports type errors
  // instead of running command handlers.
  bool checkOnly = false;
  // The evaluation's own copy of the privileged flag of scripts
  // (VMContext::privilegedContext); a context opened while another is
  // current takes that one's.
  bool privilegedContext = false;
  EvalError errorCode = EvalOK;
  RString errorText;
  // Where the pending error was found.
  SourceDocPos errorPosition;
};
