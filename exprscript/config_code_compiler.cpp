/*
 * Compiles code texts found in configuration with the script compiler. A scope opens one
 * evaluation context with its own namespace and local variables, compiles any number of texts in
 * it, and closes the context when destroyed.
 */
#include "exprscript/config_code_compiler.h"

#include "core/diagnostics.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/source_doc.h"

namespace config_code_compiler {
namespace {

class GameStateCodeScope final : public ConfigCodeScope {
 public:
  explicit GameStateCodeScope(GameState& state)
      : state_(state),
        space_(new GameDataNamespace(&state, RString())),
        locals_(state.GetLocalVariables()),
        handle_(state.BeginContext(&locals_)) {}
  // The context was given the address of locals_, so it ends here, before the members are
  // destroyed.
  ~GameStateCodeScope() override { state_.EndContext(handle_); }
  GameStateCodeScope(const GameStateCodeScope&) = delete;
  GameStateCodeScope& operator=(const GameStateCodeScope&) = delete;

  void CompileText(const char* text, ConfigCode& code) override {
    const SourceDoc doc(RString(text != nullptr ? text : ""));
    SourceDocPos position(doc);
    // Not block mode: the text is read to its terminator. An empty text gives empty code and no
    // error.
    state_.CompileStatements(doc, position, code, false, space_.Get());
    if (state_.GetLastErrorCode() == EvalOK) return;
    LstF("Configured code does not compile (%s): %s", state_.GetLastErrorText().CStr(), text);
    // Drops the instructions appended before the error, so half-compiled code is never handed
    // back.
    code.Clear();
  }

 private:
  GameState& state_;
  Ref<GameDataNamespace> space_;
  // Must stay declared before handle_: members are initialised in this order, and BeginContext
  // takes this one's address.
  GameVarSpace locals_;
  uint32_t handle_;
};

}  // namespace
}  // namespace config_code_compiler

std::unique_ptr<ConfigCodeScope> GameStateConfigCodeCompiler::OpenScope() {
  return std::make_unique<config_code_compiler::GameStateCodeScope>(state_);
}

void InstallGlobalConfigCodeCompiler() {
  // Static, since the installed pointer is used after this function returns.
  static GameStateConfigCodeCompiler compiler(GlobalGameState());
  InstallConfigCodeCompiler(&compiler);
}
