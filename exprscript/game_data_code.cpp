/*
 * Compiles script blocks into instruction lists and keeps their source text beside them. Both
 * compiling constructors open a FreshContext, compile, and read the error code before that context
 * closes, so a failed block leaves the caller's error state alone and ends up with no
 * instructions. Text, comparison and cloning then work from the stored members without compiling
 * again.
 */
#include "exprscript/game_data_code.h"

#include <cstring>
#include <new>

#include "exprscript/core_type_defaults.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/recycled_blocks.h"

namespace {

RecycledBlocks& CodeBlocks() {
  alignas(RecycledBlocks) static unsigned char storage[sizeof(RecycledBlocks)];
  static RecycledBlocks* const blocks =
      ::new (storage) RecycledBlocks(sizeof(GameDataCode), "GameDataCode");
  return *blocks;
}

// A fresh evaluation context whose local variables see the current ones;
// its error is dropped with it.
class FreshContext {
 public:
  // variables_ must be declared before handle_, because BeginContext receives its address. The
  // destructor body ends the context while variables_ still exists.
  explicit FreshContext(GameState& state)
      : state_(state),
        variables_(state.GetLocalVariables(), false),
        handle_(state.BeginContext(&variables_)) {}
  ~FreshContext() { state_.EndContext(handle_); }
  FreshContext(const FreshContext&) = delete;
  FreshContext& operator=(const FreshContext&) = delete;

 private:
  GameState& state_;
  GameVarSpace variables_;
  const uint32_t handle_;
};

}  // namespace

void* GameDataCode::operator new(size_t size) {
  return CodeBlocks().Allocate(size);
}

void GameDataCode::operator delete(void* p, size_t size) {
  CodeBlocks().Free(p, size);
}

GameDataCode::GameDataCode(GameState& state, RString text, GameDataNamespace* space)
    : text_(std::move(text)) {
  FreshContext context(state);
  const SourceDoc doc(text_);
  SourceDocPos position(doc);
  state.CompileStatements(doc, position, instructions_, false, space);
  // Has to be read before context is destroyed, since the error belongs to the fresh context.
  compiled_ = state.GetLastErrorCode() == EvalOK;
  // Code that did not compile runs nothing.
  if (!compiled_) instructions_.Clear();
}

GameDataCode::GameDataCode(GameState& state, SourceDocPos& position, GameDataNamespace* space) {
  const SourceDocPos blockStart = position;
  if (!position.ReadCodeBlock(text_)) {
    // Recorded before any fresh context is opened, so this error reaches the caller's context,
    // unlike errors inside the block. The cursor goes back to the block's start.
    state.SetError(EvalCloseBraces, blockStart);
    position = blockStart;
    return;
  }
  FreshContext context(state);
  // The document is the enclosing one, not the cut-out text, so positions in the block's
  // instructions refer to the whole source.
  const SourceDoc doc(blockStart.content, blockStart.sourceFile);
  SourceDocPos inside = blockStart;
  state.CompileStatements(doc, inside, instructions_, true, space);
  compiled_ = state.GetLastErrorCode() == EvalOK;
  if (!compiled_) instructions_.Clear();
}

Ref<GameData> GameDataCode::Clone() const {
  Ref<GameDataCode> copy = new GameDataCode();
  copy->text_ = text_;
  copy->instructions_ = instructions_;
  copy->compiled_ = compiled_;
  return Ref<GameData>(copy.Get());
}

RString GameDataCode::GetText() const {
  RString text;
  const size_t length = text_.GetLength();
  // Two extra characters for the braces: the three characters x=1 become the five of {x=1}.
  char* const buffer = text.CreateBuffer(length + 2);
  buffer[0] = '{';
  std::memcpy(buffer + 1, text_.CStr(), length);
  buffer[length + 1] = '}';
  return text;
}

// Compares source text alone, so blocks that differ just in spacing are unequal. The cast requires
// the caller to pass another code value.
bool GameDataCode::IsEqualTo(const GameData& other) const {
  return std::strcmp(text_.CStr(), static_cast<const GameDataCode&>(other).text_.CStr()) == 0;
}

GameData* CreateDefaultCode(ParamArchive*) {
  return new GameDataCode();
}
