#pragma once
// A scheduled script: a script file (execVM, the mission's init script) or
// a code value (spawn) that runs alongside the game over many frames. It
// owns a machine that may suspend, the script's argument (bound to _this)
// and its namespace; the scheduler gives it a time slice per frame. Links
// to a script (LLink<ScriptVM>) read null once it is gone.

#include "banks/fileserver/requestable_object.h"
#include "banks/streams/load_save_error.h"
#include "config/serialize_class.h"
#include "core/strings/rstring.h"
#include "exprscript/eval_error.h"
#include "exprscript/game_value.h"
#include "exprscript/vm_context.h"

class GameDataCode;
class GameDataNamespace;
class GameState;
class ParamArchive;

class ScriptVM : public RequestableObject, public SerializeClass {
 public:
  // A file script with an argument; starts loading the file.
  ScriptVM(GameState& state, const char* file, GameValue argument, GameDataNamespace* space,
           bool findScript);
  // A file script without an argument (_this stays empty).
  ScriptVM(GameState& state, const char* file, GameDataNamespace* space, bool findScript);
  // A spawned script, prepared at once.
  ScriptVM(GameState& state, const GameDataCode& code, GameValue argument, GameDataNamespace* space,
           bool findScript);
  // An empty script to load a saved one into.
  explicit ScriptVM(GameState& state);
  ~ScriptVM() override;

  // Opens the file and asks the file server for its data; the script
  // prepares itself once the data is there. A file that cannot be opened
  // is reported and the script finishes on its first slice.
  void LoadFile();
  // Preprocesses and compiles the file into the outermost frame; runs once.
  void Prepare();
  // Runs one slice of at most about budgetSeconds (a slice ends after the
  // statement during which the budget ran out); true once the script has
  // finished and can be released.
  virtual bool Simulate(float budgetSeconds);
  // The script finishes at its next slice.
  void Terminate();
  // The name set by scriptName, else the file name, else "<spawn>".
  RString GetDebugName() const;

  bool IsLoaded() const { return loaded_; }
  VMContext& Context() { return context_; }
  const VMContext& Context() const { return context_; }
  const GameValue& Argument() const { return argument_; }
  // The error that stopped the script, EvalOK while none did.
  EvalError StoppedBy() const { return stoppedBy_; }

  // The running script's state: its machine, argument and flags.
  LSError Serialize(ParamArchive& archive) override;

  // The file server's answer to LoadFile's request.
  void RequestDone(RequestContext* context, bool failed) override;

 protected:
  GameState& Interpreter() const { return state_; }

 private:
  // The file to open: the name as given or as the mission search finds
  // it; empty when the name is refused.
  RString ResolvedFileName() const;
  // The script's namespace, the default one, or none (reported).
  GameDataNamespace* RunNamespace() const;
  void PushOutermostFrame(GameDataNamespace* space);
  // Reports the error that stopped the script and drops its frames.
  void ReportStop(EvalError code, const RString& text, const SourceDocPos& where);

  GameState& state_;
  VMContext context_;
  Ref<GameDataNamespace> namespace_;
  GameValue argument_;
  bool loaded_ = false;
  bool findScript_ = false;
  EvalError stoppedBy_ = EvalOK;
};
