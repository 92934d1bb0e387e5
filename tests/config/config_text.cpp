#include "tests/config/config_text.h"

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "core/diagnostics.h"

namespace vorn::test {

LSError ParseConfigText(ParamFile& file, const std::string& text) {
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  return file.ParseStream(in);
}

std::string SaveConfigText(const ParamEntry& entry, int indent, const char* lineEnd) {
  QOStrStream out;
  entry.SaveText(out, indent, lineEnd);
  return std::string(out.GetData(), static_cast<size_t>(out.GetTotal()));
}

ParseMessages::ParseMessages() : wasSilenced_(LogsSilenced()) {
  SetLogsSilenced(false);
}

ParseMessages::~ParseMessages() {
  SetLogsSilenced(wasSilenced_);
}

namespace {

class ScriptedEvaluator final : public Evaluator {
 public:
  explicit ScriptedEvaluator(std::shared_ptr<EvaluatorLog> log) : log_(std::move(log)) {}

  int32_t BeginContext() override {
    ++log_->contextsOpen;
    ++log_->contextsOpened;
    return 7;
  }
  void EndContext(int32_t handle) override {
    if (handle == 7) --log_->contextsOpen;
  }
  int32_t EvaluateInt(const char*) override { return 0; }
  float EvaluateFloat(const char* text) override { return EvaluateMultipleFloat(text); }
  float EvaluateMultipleFloat(const char* text) override {
    const auto found = log_->numbers.find(text);
    return found != log_->numbers.end() ? found->second : 0.0f;
  }
  RString EvaluateString(const char* text) override {
    log_->evaluatedStrings.emplace_back(text);
    const auto found = log_->numbers.find(text);
    if (found == log_->numbers.end()) return RString(text);
    return RString(std::to_string(static_cast<int>(found->second)).c_str());
  }
  void Execute(const char* text) override {
    log_->executed.emplace_back(text);
    if (log_->onExecute) log_->onExecute(text);
  }
  void VarSetFloat(const char* name, float value, bool, bool) override {
    log_->variables[name] = value;
  }

 private:
  std::shared_ptr<EvaluatorLog> log_;
};

}  // namespace

ScriptedEvaluators::ScriptedEvaluators() : previous_(InstallEvaluatorFactory(this)) {}

ScriptedEvaluators::~ScriptedEvaluators() {
  InstallEvaluatorFactory(previous_);
}

std::unique_ptr<Evaluator> ScriptedEvaluators::CreateEvaluator(GameVarSpace*, GameDataNamespace*,
                                                               int) const {
  return std::make_unique<ScriptedEvaluator>(log_);
}

}  // namespace vorn::test
