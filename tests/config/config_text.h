#pragma once
// Helpers of the configuration text tests: parsing a text as preprocessed
// input, writing an entry to a string, the fatal errors and report lines a
// parse produced, and a scripted evaluator that records what it was asked.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/load_save_error.h"
#include "config/evaluator.h"
#include "config/param_file.h"
#include "tests/support/recording_frame_functions.h"

namespace vorn::test {

// Parses the text as the preprocessor's output would be read.
LSError ParseConfigText(ParamFile& file, const std::string& text);

// The text the entry writes at the indentation level with the line end.
std::string SaveConfigText(const ParamEntry& entry, int indent = 0, const char* lineEnd = "\r\n");

// Records fatal errors, report lines and warning messages (the logs are turned on while it
// lives) of one parse.
class ParseMessages {
 public:
  ParseMessages();
  ~ParseMessages();
  ParseMessages(const ParseMessages&) = delete;
  ParseMessages& operator=(const ParseMessages&) = delete;

  std::vector<std::string> Errors() const { return recorder_.Texts(Slot::ErrorMessage); }
  std::vector<std::string> Lines() const { return recorder_.Texts(Slot::LstF); }
  std::vector<std::string> Warnings() const { return recorder_.Texts(Slot::Warning); }

 private:
  bool wasSilenced_;
  RecordingFrameFunctions recorder_;
};

// An evaluator whose numbers are scripted by text; it records variables set,
// texts executed and contexts opened.
struct EvaluatorLog {
  std::map<std::string, float> numbers;  // EvaluateMultipleFloat answers
  std::map<std::string, float> variables;
  std::vector<std::string> executed;
  std::vector<std::string> evaluatedStrings;
  int contextsOpen = 0;
  int contextsOpened = 0;
  // Run with each executed text, after it is recorded: script that acts on
  // the tree while it is being read.
  std::function<void(const char*)> onExecute;
};

// Installs a factory of evaluators that share one log, for its lifetime.
class ScriptedEvaluators : public EvaluatorFunctions {
 public:
  ScriptedEvaluators();
  ~ScriptedEvaluators() override;
  std::unique_ptr<Evaluator> CreateEvaluator(GameVarSpace* parent, GameDataNamespace* space,
                                             int flag) const override;
  EvaluatorLog& Log() { return *log_; }

 private:
  std::shared_ptr<EvaluatorLog> log_ = std::make_shared<EvaluatorLog>();
  EvaluatorFunctions* previous_;
};

}  // namespace vorn::test
