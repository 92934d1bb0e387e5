/*
 * Supplies the memory and the debug texts of the instruction classes. Each class draws fixed-size
 * blocks from a store of its own, made on first use. The debug texts are built on each call from
 * what the instruction holds.
 */
#include "exprscript/game_instruction.h"

#include <cstdio>
#include <new>

#include "exprscript/game_functions.h"
#include "exprscript/recycled_blocks.h"

namespace {

// Never destroyed: instructions held by static code values may be released
// during exit.
template <typename Instruction>
RecycledBlocks& InstructionBlocks(const char* name) {
  // Each instantiation has its own statics, so every instruction class gets a separate store with
  // blocks of exactly its size. The alignment is required by the placement new below.
  alignas(RecycledBlocks) static unsigned char storage[sizeof(RecycledBlocks)];
  static RecycledBlocks* const blocks = ::new (storage) RecycledBlocks(sizeof(Instruction), name);
  return *blocks;
}

}  // namespace

// Both operators must name the same instantiation, so that a block returns to the store it came
// from.
#define VORN_INSTRUCTION_BLOCKS(Class)                      \
  void* Class::operator new(size_t size) {                  \
    return InstructionBlocks<Class>(#Class).Allocate(size); \
  }                                                         \
  void Class::operator delete(void* p, size_t size) {       \
    InstructionBlocks<Class>(#Class).Free(p, size);         \
  }

VORN_INSTRUCTION_BLOCKS(GameInstructionConst)
VORN_INSTRUCTION_BLOCKS(GameInstructionHeldElement)
VORN_INSTRUCTION_BLOCKS(GameInstructionVariable)
VORN_INSTRUCTION_BLOCKS(GameInstructionOperator)
VORN_INSTRUCTION_BLOCKS(GameInstructionFunction)
VORN_INSTRUCTION_BLOCKS(GameInstructionArray)
VORN_INSTRUCTION_BLOCKS(GameInstructionArrayLiteral)
VORN_INSTRUCTION_BLOCKS(GameInstructionAssignment)
VORN_INSTRUCTION_BLOCKS(GameInstructionNewExpression)

#undef VORN_INSTRUCTION_BLOCKS

RString GameInstructionConst::GetDebugText() const {
  return RString::Concat("const ", value_.GetText().CStr());
}

RString GameInstructionHeldElement::GetDebugText() const { return "element held by the operator"; }

RString GameInstructionVariable::GetDebugText() const {
  return RString::Concat("var ", name_.CStr());
}

// Shows the lower-case key of the operator's table entry, not the name as documented.
RString GameInstructionOperator::GetDebugText() const {
  return RString::Concat("operator ", entry_->key.CStr());
}

RString GameInstructionFunction::GetDebugText() const {
  return RString::Concat("function ", entry_->key.CStr());
}

RString GameInstructionArray::GetDebugText() const {
  char text[48];
  // The longest int takes 11 characters, so this text needs at most 26 bytes with its terminator.
  std::snprintf(text, sizeof text, "array (%d items)", count_);
  return text;
}

RString GameInstructionArrayLiteral::GetDebugText() const {
  char text[48];
  // At most 35 of the 48 bytes are used, even with an 11-character count.
  std::snprintf(text, sizeof text, "constant array (%d items)", elements_.Size());
  return text;
}

RString GameInstructionAssignment::GetDebugText() const {
  // A local assignment to _x reads "_x = ... (local)"; the assigned value is not shown.
  return RString::Concat(name_.CStr(), local_ ? " = ... (local)" : " = ...");
}
