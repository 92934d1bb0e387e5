#include "config/evaluator.h"

#include "banks/serialize_bin_stream.h"

namespace {

class DefaultEvaluator final : public Evaluator {
 public:
  int32_t BeginContext() override { return 0; }
  void EndContext(int32_t) override {}
  int32_t EvaluateInt(const char*) override { return 0; }
  float EvaluateFloat(const char*) override { return 0.0f; }
  float EvaluateMultipleFloat(const char*) override { return 0.0f; }
  RString EvaluateString(const char* text) override { return RString(text); }
  void Execute(const char*) override {}
  void VarSetFloat(const char*, float, bool, bool) override {}
};

EvaluatorFunctions& DefaultFactory() {
  static EvaluatorFunctions factory;
  return factory;
}

EvaluatorFunctions* gInstalled = nullptr;

}  // namespace

void Evaluator::SaveVariables(SerializeBinStream& stream) {
  int32_t count = 0;
  stream.Transfer(count);
}

void Evaluator::LoadVariables(SerializeBinStream& stream) {
  int32_t count = 0;
  stream.Transfer(count);
}

std::unique_ptr<Evaluator> EvaluatorFunctions::CreateEvaluator(GameVarSpace*, GameDataNamespace*,
                                                               int) const {
  return std::make_unique<DefaultEvaluator>();
}

EvaluatorFunctions& EvaluatorFactory() {
  return gInstalled != nullptr ? *gInstalled : DefaultFactory();
}

EvaluatorFunctions* InstallEvaluatorFactory(EvaluatorFunctions* factory) {
  EvaluatorFunctions* const previous = &EvaluatorFactory();
  gInstalled = factory;
  return previous;
}
