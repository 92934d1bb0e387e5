#pragma once
// The configuration conditions of entity types (may this item be attached,
// put into cargo, taken into the hands ...): an expression text compiled
// once when the type loads and evaluated as a Bool with `_this` the entity
// asking. An empty text allows; a text that does not compile tests
// nothing, so it allows as well.

#include "core/strings/rstring.h"
#include "exprscript/game_instruction.h"

class Object;

struct TypeCondition {
  RString text;
  GameInstructionList code;

  // Stores the text and compiles it in a new local variable space below
  // the current one, with a namespace of its own.
  void Compile(const RString& source);
  bool IsEmpty() const { return text.IsEmpty(); }
};

// The condition with `_this` the object, in the World's script namespace;
// the class name and label only serve its error reports.
bool EvaluateTypeCondition(Object* object, const TypeCondition& condition, const char* className,
                           const char* label);
// The same with a second local variable of the given name set to the
// other object (`_parent` for an attachment).
bool EvaluateTypeConditionWith(Object* object, const char* variable, Object* other, const TypeCondition& condition,
                               const char* className, const char* label);
