/*
 * Evaluates text for callers outside the scripts, on the global interpreter but with variables and
 * a namespace held by the evaluator. Evaluate, the int and float forms built on it,
 * EvaluateMultipleFloat and VarSetFloat open a context on those variables for the one call.
 * EvaluateFloatInContext, EvaluateString and Execute run in whatever context is current, so the
 * caller brackets them with BeginContext and EndContext. The variables can also be written to a
 * binary stream and read back, as names with whole numbers.
 */
#include "exprscript/game_state_evaluator.h"

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "config/value_scan.h"
#include "core/containers/scoped_object_list.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"

namespace {

bool IsEmptyOrNil(const GameValue& value) {
  return value.IsNilOrEmpty();
}

// Opens a context on the evaluator's variables for one call.
class ScopedContext {
 public:
  explicit ScopedContext(GameVarSpace& variables)
      : handle_(GlobalGameState().BeginContext(&variables)) {}
  ~ScopedContext() { GlobalGameState().EndContext(handle_); }
  // A copy would close the same context a second time.
  ScopedContext(const ScopedContext&) = delete;
  ScopedContext& operator=(const ScopedContext&) = delete;

 private:
  const uint32_t handle_;
};

}  // namespace

GameStateEvaluator::GameStateEvaluator(GameVarSpace* parent, GameDataNamespace* space,
                                       bool serialize)
    : namespace_(space != nullptr ? space : &ParsingNamespace()), variables_(std::make_unique<GameVarSpace>(parent, serialize)) {}

GameStateEvaluator::~GameStateEvaluator() = default;

// The context closes before the result is looked at. Errors other than STACK OVERFLOW go with it,
// so an empty or nil value is the sign of failure left to the caller, along with a message in the
// innermost error list if one is open.
GameValue GameStateEvaluator::Evaluate(const char* text) {
  GameValue value;
  {
    ScopedContext context(*variables_);
    value = GlobalGameState().EvaluateExpression(text, nullptr, namespace_.Get(), nullptr, nullptr);
  }
  if (IsEmptyOrNil(value)) {
    if (ScopedObjectList* const list = ScopedObjectList::Innermost()) {
      list->Append(std::make_unique<ErrorInfoText>("Cannot evaluate value"));
    }
  }
  return value;
}

int32_t GameStateEvaluator::BeginContext() {
  // The cast keeps the bits: handle 4294967295 becomes -1 here, and the cast in EndContext turns
  // it back into the same number.
  return static_cast<int32_t>(GlobalGameState().BeginContext(variables_.get()));
}

void GameStateEvaluator::EndContext(int32_t handle) {
  GlobalGameState().EndContext(static_cast<uint32_t>(handle));
}

int32_t GameStateEvaluator::EvaluateInt(const char* text) {
  const GameValue value = Evaluate(text);
  // Nil gives 0, the same as a real zero; only the error list filled by Evaluate tells them apart.
  return value.IsNull() ? 0 : value.GetInt32();
}

float GameStateEvaluator::EvaluateFloat(const char* text) {
  const GameValue value = Evaluate(text);
  return value.IsNull() ? 0.0f : value.GetScalar();
}

// Text is not evaluated in a context with local variables while an error is pending, so without
// this one bad expression would make all later ones in the same context come out empty.
void GameStateEvaluator::ClearPendingError() const {
  GlobalGameState().SetError(EvalOK);
}

// Unlike EvaluateFloat, adds nothing to the error list when the result is nil.
float GameStateEvaluator::EvaluateFloatInContext(const char* text) {
  ClearPendingError();
  const GameValue value =
      GlobalGameState().EvaluateExpression(text, nullptr, namespace_.Get(), nullptr, nullptr);
  return value.IsNull() ? 0.0f : value.GetScalar();
}

float GameStateEvaluator::EvaluateMultipleFloat(const char* text) {
  GameValue value;
  {
    ScopedContext context(*variables_);
    value = GlobalGameState().EvaluateMultiple(text, nullptr, namespace_.Get(), nullptr, nullptr);
  }
  // Only a scalar counts; a Bool true gives 0, not 1.
  return !value.IsNull() && value.GetType() == GameScalar ? value.GetScalar() : 0.0f;
}

RString GameStateEvaluator::EvaluateString(const char* text) {
  ClearPendingError();
  const GameValue value =
      GlobalGameState().EvaluateExpression(text, nullptr, namespace_.Get(), nullptr, nullptr);
  if (!value.IsNull() && value.GetType() == GameString) return value.GetString();
  // Nil and empty results come this way too, so the caller gets their text, not an error.
  return value.GetText();
}

void GameStateEvaluator::Execute(const char* text) {
  ClearPendingError();
  GlobalGameState().Execute(text, nullptr, namespace_.Get());
}

void GameStateEvaluator::VarSetFloat(const char* name, float value, bool readOnly,
                                     bool forceLocal) {
  // Inside a parse the caller's context is already on these variables; on
  // its own the call still has to land in them.
  ScopedContext context(*variables_);
  GlobalGameState().VarSet(name, GameValue(value), readOnly, forceLocal, namespace_.Get());
}

void GameStateEvaluator::ClearVariables() {
  variables_->Clear();
}

// Writes the count, then a name and a number for each variable in bucket order. LoadVariables
// reads the same sequence, so the two must change together.
void GameStateEvaluator::SaveVariables(SerializeBinStream& stream) {
  const GameVarTable& table = variables_->Variables();
  int32_t count = table.Size();
  stream.Transfer(count);
  for (int b = 0; b < table.BucketCount(); ++b) {
    for (const GameVariable& variable : table.BucketAt(b)) {
      // Transfer calls serve loading as well and need something they can write to, hence the
      // copies of name and number.
      RString name = variable.name;
      stream.TransferString(name);
      const float scalar = variable.value.IsNull() ? 0.0f : variable.value.GetScalar();
      // Fractions are lost: 2.75 is stored as 3 and loads as 3.0. A nil is stored as 0 and comes
      // back as a number.
      int32_t rounded = RoundToInt32(scalar);
      stream.Transfer(rounded);
    }
  }
}

void GameStateEvaluator::LoadVariables(SerializeBinStream& stream) {
  variables_->Clear();
  int32_t count = 0;
  stream.Transfer(count);
  // If this is null, or the count is zero or negative, the loop never starts and the variables
  // stay empty.
  QIStream* const in = stream.GetLoadStream();
  // The count comes from a file: trust the data that is really there, not it.
  for (int32_t i = 0; i < count && in != nullptr && !in->IsFail(); ++i) {
    RString name;
    stream.TransferString(name);
    int32_t value = 0;
    stream.Transfer(value);
    // Checked before storing, so a half-read entry is dropped while the entries before it stay.
    if (in->IsFail() || name.IsEmpty()) break;
    const RString key = LowerCaseName(name.CStr());
    // Declares the name in this space first, so that the value lands here and not in a parent's
    // variable of the same name.
    variables_->VarLocal(key.CStr());
    variables_->VarSet(key.CStr(), GameValue(static_cast<float>(value)), true);
  }
}

// The caller owns the new evaluator. Any nonzero flag, -1 included, turns serialize on.
std::unique_ptr<Evaluator> GameStateEvaluatorFunctions::CreateEvaluator(GameVarSpace* parent,
                                                                        GameDataNamespace* space,
                                                                        int flag) const {
  return std::make_unique<GameStateEvaluator>(parent, space, flag != 0);
}

GameStateEvaluatorFunctions& TheGameStateEvaluatorFunctions() {
  // Made on the first call and kept until the program exits, so the reference can be held.
  static GameStateEvaluatorFunctions functions;
  return functions;
}
