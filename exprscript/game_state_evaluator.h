#pragma once
// The evaluator that configuration values, __EVAL, __EXEC and the variables
// stored after a binarized tree use once the expression language is
// installed: every operation runs on the global interpreter, over a variable
// space of the evaluator's own.

#include <memory>

#include "config/evaluator.h"
#include "core/ref_count.h"
#include "exprscript/game_value.h"

class GameDataNamespace;
class GameVarSpace;

class GameStateEvaluator final : public Evaluator {
 public:
  // The parent space and the namespace may be null (the "parsing" namespace
  // then serves global names, since the game's interpreter refuses
  // evaluations without one once its tables are in); serialize marks the own space as saved.
  GameStateEvaluator(GameVarSpace* parent, GameDataNamespace* space, bool serialize);
  ~GameStateEvaluator() override;

  // One expression in a context of its own. A value that is empty or nil
  // puts "Cannot evaluate value" into the innermost open ScopedObjectList.
  GameValue Evaluate(const char* text);

  int32_t BeginContext() override;
  void EndContext(int32_t handle) override;
  int32_t EvaluateInt(const char* text) override;
  float EvaluateFloat(const char* text) override;
  float EvaluateFloatInContext(const char* text) override;
  float EvaluateMultipleFloat(const char* text) override;
  RString EvaluateString(const char* text) override;
  void Execute(const char* text) override;
  void VarSetFloat(const char* name, float value, bool readOnly, bool forceLocal) override;
  void ClearVariables() override;
  // A 32-bit count, then per variable its name and the nearest integer to
  // its value. Loading replaces every variable by read-only scalars.
  void SaveVariables(SerializeBinStream& stream) override;
  void LoadVariables(SerializeBinStream& stream) override;

  GameVarSpace& Variables() const { return *variables_; }

 private:
  // Config texts are evaluated one after another in the caller's context; an
  // error left by an earlier text must not silence the later ones.
  void ClearPendingError() const;

  Ref<GameDataNamespace> namespace_;
  std::unique_ptr<GameVarSpace> variables_;
};

class GameStateEvaluatorFunctions final : public EvaluatorFunctions {
 public:
  std::unique_ptr<Evaluator> CreateEvaluator(GameVarSpace* parent, GameDataNamespace* space,
                                             int flag) const override;
};

// The process-wide factory that InstallEvaluatorFactory is given.
GameStateEvaluatorFunctions& TheGameStateEvaluatorFunctions();
