#pragma once
// Turns a line typed into the engine console into an action of the
// scripts: printing or setting a global script variable, or calling a
// global script function. The first module of the script context that
// knows the first word runs the command.

#include <vector>

#include "src/system/engine_events.h"
#include "src/system/engine_script_context.h"

namespace zrn {

class Engine;

class ScriptConsoleHandler final : public EventHandler {
 public:
  static constexpr size_t kMaxValueText = 1024;

  ScriptConsoleHandler() = default;
  ScriptConsoleHandler(Engine* engine, EngineScriptContext* context)
      : engine_(engine), context_(context) {}

  void Set(Engine* engine, EngineScriptContext* context) {
    engine_ = engine;
    context_ = context;
  }

  // Non-zero when a module ran the command; other events pass unchanged.
  int32_t OnEvent(const Event& event) override;
  // True when the module accepted the command.
  bool RunCommand(const std::vector<ConsoleToken>& tokens, ScriptConsoleModule& module);

 private:
  Engine* engine_ = nullptr;
  EngineScriptContext* context_ = nullptr;
};

// The words of a console line, as the tokenizer cuts them.
std::vector<ConsoleToken> TokenizeConsoleLine(std::string_view line);

// The process-wide handler, filled by the game's script registration.
ScriptConsoleHandler& TheScriptConsoleHandler();

}  // namespace zrn
