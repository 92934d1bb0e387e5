#pragma once
// The evaluator through which configuration values and loaders evaluate
// expressions. The expression engine installs its own factory; until then the
// default factory hands out an evaluator that knows no language: numbers come
// out as 0 and texts as they went in.

#include <cstdint>
#include <memory>

#include "core/strings/rstring.h"

// Types of the expression engine, only passed through here.
class GameVarSpace;
class GameDataNamespace;
class SerializeBinStream;

class Evaluator {
 public:
  virtual ~Evaluator() = default;

  // Opens an evaluation context over the evaluator's variables; the handle
  // goes back to EndContext.
  virtual int32_t BeginContext() = 0;
  virtual void EndContext(int32_t handle) = 0;
  virtual int32_t EvaluateInt(const char* text) = 0;
  virtual float EvaluateFloat(const char* text) = 0;
  // The same inside a context the caller opened with BeginContext; the
  // neutral evaluator answers 0.
  virtual float EvaluateFloatInContext(const char* text) { return 0.0f; }
  // The value of the last of several statements, 0 when there is none.
  virtual float EvaluateMultipleFloat(const char* text) = 0;
  virtual RString EvaluateString(const char* text) = 0;
  virtual void Execute(const char* text) = 0;
  virtual void VarSetFloat(const char* name, float value, bool readOnly, bool forceLocal) = 0;
  // Forgets every variable the evaluator keeps; the neutral one keeps none.
  virtual void ClearVariables() {}
  // The variables stored after a binarized tree: a 32-bit count, then per
  // variable its zero-terminated name and the nearest 32-bit integer to its
  // value. An evaluator that keeps no variables writes the count 0 and reads
  // the count alone.
  virtual void SaveVariables(SerializeBinStream& stream);
  virtual void LoadVariables(SerializeBinStream& stream);
};

class EvaluatorFunctions {
 public:
  virtual ~EvaluatorFunctions() = default;
  // A new evaluator over the optional parent variable space and namespace;
  // the configuration loaders pass 1 as the flag.
  virtual std::unique_ptr<Evaluator> CreateEvaluator(GameVarSpace* parent, GameDataNamespace* space,
                                                     int flag) const;
};

// The installed factory; never null. Installing null restores the default.
EvaluatorFunctions& EvaluatorFactory();
// Returns the factory that was installed before.
EvaluatorFunctions* InstallEvaluatorFactory(EvaluatorFunctions* factory);
