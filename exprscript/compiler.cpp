// The expression compiler: a recursive-descent parser that reads the text
// through a cursor and appends instructions in postfix order as soon as a
// construct is recognised. There is no token list and no syntax tree.

#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "banks/stringtable/stringtable_set.h"
#include "core/diagnostics.h"
#include "core/nesting_level.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/stack_reserve.h"

namespace {

// Operators have priorities 0 to 13; this depth reads a single operand.
constexpr int kOperandDepth = 14;
// Error messages never exceed this, terminator included.
constexpr size_t kMessageBufferSize = 1024;

bool IsLetter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool EndsStatement(char c) {
  return c == ';' || c == 0;
}

RString FormatMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

RString FormatMessage(const char* format, ...) {
  char buffer[kMessageBufferSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return buffer;
}


// Two characters first, then the first one alone.
template <typename Lookup>
auto FindBySymbol(const SourceDocPos& position, Lookup lookup) -> decltype(lookup("")) {
  const RString symbol = position.ReadSymbol(2);
  if (symbol.IsEmpty()) return nullptr;
  if (auto* found = lookup(symbol.CStr())) return found;
  if (symbol.GetLength() < 2) return nullptr;
  const char first[2] = {symbol.CStr()[0], 0};
  return lookup(first);
}

void DropTrailingStatementStarts(GameInstructionList& output) {
  int size = output.Size();
  while (size > 0 && dynamic_cast<const GameInstructionNewExpression*>(output[size - 1].Get())) {
    --size;
  }
  output.Resize(size);
  output.Realloc(size);
}

// The values of the count constants from first on.
GameArrayType LiteralElements(const GameInstructionList& output, int first, int count) {
  GameArrayType elements;
  elements.Realloc(count);
  for (int i = 0; i < count; ++i) {
    elements.Add(static_cast<const GameInstructionConst&>(*output[first + i]).Value());
  }
  return elements;
}

// An instruction that pushes a value and takes none: an element's whole
// code when it is its last instruction.
bool IsWholeValue(const GameInstruction& instruction) {
  return dynamic_cast<const GameInstructionConst*>(&instruction) != nullptr ||
         dynamic_cast<const GameInstructionVariable*>(&instruction) != nullptr ||
         dynamic_cast<const GameInstructionArrayLiteral*>(&instruction) != nullptr;
}

// When the code ends with a literal of two that is made of its elements'
// own instructions, they leave just the two on the stack for the operator.
// When the second is one instruction and the first a constant, the
// operator holds the first, and the constant's place does nothing.
void LeavePairElements(GameInstructionList& output, GameInstructionOperator& instruction) {
  const auto* const array =
      dynamic_cast<const GameInstructionArray*>(output[output.Size() - 1].Get());
  if (array == nullptr || array->Count() != 2) return;
  output.Resize(output.Size() - 1);
  const int size = output.Size();
  const auto* const first =
      size >= 2 && IsWholeValue(*output[size - 1])
          ? dynamic_cast<const GameInstructionConst*>(output[size - 2].Get())
          : nullptr;
  if (first == nullptr) {
    instruction.TakeElementPair();
    return;
  }
  instruction.HoldFirstElement(first->Value());
  output[size - 2] = new GameInstructionHeldElement(first->Position());
}

// Whether the code ends with a literal of two constants, which the
// operator then holds: the literal's one instruction becomes two places
// that do nothing, one for each element.
bool HoldConstantPair(GameInstructionList& output, GameInstructionOperator& instruction) {
  const Ref<GameInstruction> last = output[output.Size() - 1];
  const auto* const literal = dynamic_cast<const GameInstructionArrayLiteral*>(last.Get());
  if (literal == nullptr || literal->Elements().Size() != 2) return false;
  instruction.HoldElementPair(literal->Elements()[0], literal->Elements()[1]);
  output.Resize(output.Size() - 1);
  for (int i = 0; i < 2; ++i) {
    output.Add(Ref<GameInstruction>(new GameInstructionHeldElement(literal->Position())));
  }
  return true;
}

// An operator whose rows take a literal's two elements themselves, right
// after a literal of two (its right operand, the code being postfix): the
// literal leaves its elements on the stack for the operator, which makes
// the array itself when a row needs it. A literal of two constants is held
// by the operator itself.
void AddOperator(GameInstructionList& output, const SourceDocPos& position,
                 const GameOperators* entry) {
  const Ref<GameInstructionOperator> instruction = new GameInstructionOperator(position, entry);
  if (!output.Empty() && GameInstructionOperator::TakesElementPairs(*entry) &&
      !HoldConstantPair(output, *instruction)) {
    LeavePairElements(output, *instruction);
  }
  output.Add(Ref<GameInstruction>(instruction.Get()));
}

}  // namespace

// Everything an entry point sets up and restores: the namespace made
// current for the call, the cleared error and the emptied output.
class GameState::CompileScope {
 public:
  CompileScope(GameState& state, const SourceDoc& doc, GameDataNamespace* space,
               GameInstructionList& output)
      : state_(state), previous_(state.currentNamespace_) {
    if (space == nullptr) {
      if (state.useDefaultNamespace_) {
        space = &DefaultNamespace();
      } else {
        ErrF("Global namespace not passed during: %.200s", doc.content.CStr());
      }
    }
    state.currentNamespace_ = space;
    state.SetError(EvalOK);
    output.Clear();
  }
  ~CompileScope() { state_.currentNamespace_ = std::move(previous_); }
  CompileScope(const CompileScope&) = delete;
  CompileScope& operator=(const CompileScope&) = delete;

  // Offsets are 32-bit: a longer text cannot be compiled.
  bool Addressable(const SourceDoc& doc, const SourceDocPos& position) {
    // A block inside a text being compiled was measured with that text.
    if (state_.compileNesting_ > 0) return true;
    const size_t length = doc.content.GetLength();
    if (length <= kMaxSourceLength && position.content.GetLength() <= kMaxSourceLength) {
      return true;
    }
    state_.SetErrorText(EvalGen, &position,
                    FormatMessage("Source text of %zu bytes is longer than the %zu bytes a "
                                  "script may have",
                                  length, kMaxSourceLength));
    return false;
  }

 private:
  GameState& state_;
  Ref<GameDataNamespace> previous_;
};

void GameState::CompileExpression(const SourceDoc& doc, SourceDocPos& position,
                                  GameInstructionList& output, GameDataNamespace* space) {
  CompileScope scope(*this, doc, space, output);
  if (!scope.Addressable(doc, position)) return;
  if (position.Current() != 0) {
    PendingOperator pending;
    CompileBinary(doc, position, output, 0, pending);
  }
  DropTrailingStatementStarts(output);
}

void GameState::CompileStatements(const SourceDoc& doc, SourceDocPos& position,
                                  GameInstructionList& output, bool blockMode,
                                  GameDataNamespace* space) {
  CompileScope scope(*this, doc, space, output);
  if (!scope.Addressable(doc, position)) return;
  const char end = blockMode ? '}' : 0;
  while (position.Current() != end) {
    position.SkipWhiteSpace();
    if (blockMode && position.Current() == '}') break;

    const Ref<GameInstructionNewExpression> start = new GameInstructionNewExpression(position);
    output.Add(Ref<GameInstruction>(start.Get()));
    const int32_t begin = position.pos;
    if (FindAssignmentSign(position.Text()) >= 0) {
      if (!CompileAssignment(doc, position, output)) break;
    } else {
      PendingOperator pending;
      CompileBinary(doc, position, output, 0, pending);
      if (GetLastErrorCode() != EvalOK) break;
    }
    start->SetTextRange(begin, position.pos);

    position.SkipWhiteSpace();
    const char c = position.Current();
    if (c == end) break;
    if (c == ';' || (c == ',' && !CurrentContext().checkOnly)) {
      position.Advance();
      continue;
    }
    SetError(EvalSemicolon, position);
    break;
  }
  if (blockMode && position.Current() == '}') position.Advance();
  DropTrailingStatementStarts(output);
}

bool GameState::CompileAssignment(const SourceDoc& doc, SourceDocPos& position,
                                  GameInstructionList& output) {
  RString name = position.ReadIdentifier();
  if (name.IsEmpty()) {
    SetError(EvalBadVar, position);
    return false;
  }
  bool local = false;
  position.Advance(static_cast<int32_t>(name.GetLength()));
  position.SkipWhiteSpace();
  if (LowerCaseName(name.CStr()) == RString("local") && position.Current() == '_') {
    name = position.ReadIdentifier();
    position.Advance(static_cast<int32_t>(name.GetLength()));
    position.SkipWhiteSpace();
    local = true;
  }
  if (position.Current() != '=') {
    SetError(EvalEqu, position);
    return false;
  }
  const SourceDocPos sign = position;
  position.Advance();
  position.SkipWhiteSpace();
  // "a =" with nothing to assign would leave the value stack short when it
  // runs; it is refused like an operator without a right operand.
  if (EndsStatement(position.Current())) {
    SetError(EvalNum, position);
    return false;
  }
  name.Lower();
  PendingOperator pending;
  CompileBinary(doc, position, output, 0, pending);
  if (GetLastErrorCode() != EvalOK) return false;
  output.Add(Ref<GameInstruction>(new GameInstructionAssignment(sign, std::move(name), local)));
  return true;
}

[[gnu::noinline]] void GameState::ReadPendingOperator(SourceDocPos& position,
                                                      PendingOperator& pending) const {
  position.SkipWhiteSpace();
  pending = PendingOperator();
  const GameOperators* entry = nullptr;
  const char c = position.Current();
  if (IsLetter(c) || c == '_') {
    entry = FindOperator(LowerCaseName(position.ReadIdentifier().CStr()).CStr());
  } else {
    if (position.ReadSymbol(2).IsEmpty()) return;
    entry = FindBySymbol(position, [this](const char* key) { return FindOperator(key); });
  }
  pending.kind =
      entry != nullptr ? PendingOperator::Kind::Operator : PendingOperator::Kind::NoOperator;
  pending.entry = entry;
}

// Equivalent to one recursive level per priority: an operator waits on the
// open-operator stack until one of no higher priority follows, so equal
// priorities associate to the left and higher ones bind tighter. The
// recursive functions keep their frames small and leave the work to
// helpers, so that a nesting level costs little stack.
void GameState::CompileBinary(const SourceDoc& doc, SourceDocPos& position,
                              GameInstructionList& output, int depth, PendingOperator& pending) {
  if (EndsStatement(position.Current())) return;
  const int base = openOperators_.Size();
  for (;;) {
    CompileOperand(doc, position, output);
    if (GetLastErrorCode() != EvalOK) break;
    ReadPendingOperator(position, pending);
    if (depth >= kOperandDepth || !OpenPendingOperator(position, output, depth, base, pending)) {
      break;
    }
  }
  CloseOpenOperators(output, base);
}

[[gnu::noinline]] bool GameState::OpenPendingOperator(SourceDocPos& position,
                                                      GameInstructionList& output, int depth,
                                                      int base, PendingOperator& pending) {
  if (pending.kind != PendingOperator::Kind::Operator) return false;
  const GameOperators* const entry = pending.entry;
  if (entry->priority < depth || entry->priority >= kOperandDepth) return false;
  while (openOperators_.Size() > base &&
         openOperators_[openOperators_.Size() - 1].entry->priority >= entry->priority) {
    OpenOperator& top = openOperators_[openOperators_.Size() - 1];
    AddOperator(output, top.position, top.entry);
    openOperators_.Resize(openOperators_.Size() - 1);
  }
  openOperators_.Add(OpenOperator{entry, position});
  position.Advance(static_cast<int32_t>(entry->key.GetLength()));
  pending = PendingOperator();
  if (EndsStatement(position.Current())) {
    SetError(EvalNum, position);
    return false;
  }
  return true;
}

[[gnu::noinline]] void GameState::CloseOpenOperators(GameInstructionList& output, int base) {
  if (GetLastErrorCode() == EvalOK) {
    for (int i = openOperators_.Size() - 1; i >= base; --i) {
      AddOperator(output, openOperators_[i].position, openOperators_[i].entry);
    }
  }
  openOperators_.Resize(base);
}

void GameState::CompileOperand(const SourceDoc& doc, SourceDocPos& position,
                               GameInstructionList& output) {
  const NestingLevel level(compileNesting_);
  const GameFunctions* function = nullptr;
  if (!BeginOperand(position, function)) return;
  if (function != nullptr) {
    // Made before its operand so that it carries the command's position.
    Ref<GameInstruction> call = new GameInstructionFunction(position, function);
    position.Advance(static_cast<int32_t>(function->key.GetLength()));
    CompileOperand(doc, position, output);
    if (GetLastErrorCode() == EvalOK) output.Add(std::move(call));
    return;
  }
  switch (position.Current()) {
    case '(': {
      position.Advance();
      PendingOperator pending;
      CompileBinary(doc, position, output, 0, pending);
      if (GetLastErrorCode() == EvalOK) CloseParentheses(position);
      return;
    }
    case '[': {
      // Arrays and code blocks take more stack per level than parentheses,
      // so they count for more of the limit.
      const NestingLevel array(compileNesting_);
      CompileArray(doc, position, output);
      return;
    }
    case '{': {
      const NestingLevel block(compileNesting_), frames(compileNesting_), more(compileNesting_);
      if (compileNesting_ > kMaxCompileNesting) {
        SetErrorText(EvalGen, &position,
                 FormatMessage("Expression nested deeper than %d levels", kMaxCompileNesting));
        return;
      }
      CompileCodeBlock(position, output);
      return;
    }
    default:
      CompileSimpleOperand(position, output);
      return;
  }
}

[[gnu::noinline]] bool GameState::BeginOperand(SourceDocPos& position,
                                               const GameFunctions*& function) {
  position.SkipWhiteSpace();
  if (compileNesting_ > kMaxCompileNesting) {
    SetErrorText(EvalGen, &position,
             FormatMessage("Expression nested deeper than %d levels", kMaxCompileNesting));
    return false;
  }
  if (ScriptStackRunsShort()) {
    SetErrorText(EvalStackOverflow, &position,
                 FormatMessage("Expression nested too deeply for the stack left (%d levels)",
                               compileNesting_));
    return false;
  }
  const char c = position.Current();
  if (IsLetter(c)) {
    const RString name = LowerCaseName(position.ReadIdentifier().CStr());
    GameDataNamespace* const space = CurrentNamespace();
    if (space == nullptr) {
      SetError(EvalNamespace, position);
      return false;
    }
    GameValue ignored;
    if (!space->VarGet(name.CStr(), ignored)) function = FindFunction(name.CStr());
  } else if (c != '_') {
    function = FindBySymbol(position, [this](const char* key) { return FindFunction(key); });
  }
  return true;
}

[[gnu::noinline]] void GameState::CloseParentheses(SourceDocPos& position) {
  position.SkipWhiteSpace();
  if (position.Current() != ')') {
    SetError(EvalCloseB, position);
    return;
  }
  position.Advance();
}

void GameState::CompileArray(const SourceDoc& doc, SourceDocPos& position,
                             GameInstructionList& output) {
  const Ref<GameInstructionArray> array = new GameInstructionArray(position, 0);
  position.Advance();
  position.SkipWhiteSpace();
  const int first = output.Size();
  int count = 0;
  bool constantElements = true;
  if (position.Current() != ']') {
    for (;;) {
      PendingOperator pending;
      const int before = output.Size();
      CompileBinary(doc, position, output, 0, pending);
      if (GetLastErrorCode() != EvalOK) return;
      constantElements = constantElements && output.Size() == before + 1 &&
                         output[before]->GetKind() == GameInstruction::Kind::kConst;
      ++count;
      if (!NextArrayElement(position)) break;
    }
  }
  if (!CloseArray(position)) return;
  if (constantElements) {
    GameArrayType elements = LiteralElements(output, first, count);
    output.Resize(first);
    output.Add(Ref<GameInstruction>(new GameInstructionArrayLiteral(array->Position(), std::move(elements))));
    return;
  }
  array->SetCount(count);
  output.Add(Ref<GameInstruction>(array.Get()));
}

[[gnu::noinline]] bool GameState::NextArrayElement(SourceDocPos& position) {
  position.SkipWhiteSpace();
  if (position.Current() != ',') return false;
  position.Advance();
  return true;
}

[[gnu::noinline]] bool GameState::CloseArray(SourceDocPos& position) {
  if (position.Current() != ']') {
    SetError(EvalCloseBrackets, position);
    return false;
  }
  position.Advance();
  return true;
}

[[gnu::noinline]] void GameState::CompileSimpleOperand(SourceDocPos& position,
                                                       GameInstructionList& output) {
  const char c = position.Current();
  if (IsLetter(c) || c == '_') {
    const SourceDocPos start = position;
    RString name = position.ReadIdentifier();
    position.Advance(static_cast<int32_t>(name.GetLength()));
    name.Lower();
    output.Add(Ref<GameInstruction>(new GameInstructionVariable(start, std::move(name))));
    return;
  }
  switch (c) {
    case ')':
      SetError(EvalUnexpectedCloseB, position);
      return;
    case ']':
      SetError(EvalOpenBrackets, position);
      return;
    case '}':
      SetError(EvalOpenBraces, position);
      return;
    default:
      CompileConstant(position, output);
      return;
  }
}

[[gnu::noinline]] void GameState::CompileCodeBlock(SourceDocPos& position,
                                                   GameInstructionList& output) {
  const SourceDocPos start = position;
  position.Advance();
  const Ref<GameDataCode> code = new GameDataCode(*this, position, CurrentNamespace());
  if (GetLastErrorCode() != EvalOK) return;
  if (!code->IsCompiled()) {
    // The block's own error went with its context.
    SetError(EvalHandled, position);
    return;
  }
  output.Add(Ref<GameInstruction>(new GameInstructionConst(start, GameValue(code.Get()))));
}

[[gnu::noinline]] void GameState::CompileConstant(SourceDocPos& position,
                                                  GameInstructionList& output) {
  const SourceDocPos start = position;
  const char c = position.Current();
  if (c == '"' || c == '\'') {
    RString text;
    if (!position.ReadString(text)) {
      const EvalError code = c == '"' ? EvalQuote : EvalSingleQuote;
      SetError(code, start);
      return;
    }
    output.Add(Ref<GameInstruction>(new GameInstructionConst(start, GameValue(text))));
    return;
  }
  float value = 0.0f;
  if (!position.ReadNumber(value)) {
    SetError(EvalNum, start);
    return;
  }
  output.Add(Ref<GameInstruction>(new GameInstructionConst(start, GameValue(value))));
}
