#pragma once
// The older line-based script form (".sqs"): a text file whose every line
// is one step, with waits ("@" condition, "&" time, "~" delay), conditional
// lines ("?" condition ":" statement), labels ("#") and jumps (goto, exit).
// A LineScript holds one running script: its lines compiled once, its own
// local variables, its clock and the line to run next. The World steps it
// each frame; exec starts one from a script.
//
// Line-script files are outside input: a file of more than kMaxFileLines
// lines or kMaxFileBytes bytes is refused with one report line, and the
// script finishes at its first step; a saved script whose current line or
// labels point outside its lines finishes too.

#include <cstdint>
#include <string_view>

#include "config/serialize_class.h"
#include "core/containers/auto_array.h"
#include "core/links/llink.h"
#include "core/strings/rstring.h"
#include "core/time.h"
#include "exprscript/game_instruction.h"
#include "exprscript/game_value.h"
#include "exprscript/game_var_space.h"
#include "exprscript/script_file_search.h"
#include "world/world_scripts.h"

class GameDataNamespace;
class GameState;

// One step of a line script: four texts with their compiled code; an empty
// text has empty code and does not take part.
struct ScriptLine : public SerializeClass {
  RString waitUntil;     // an expression; the line waits until it holds
  RString suspendUntil;  // an expression; the line waits until the script's time reaches it
  RString condition;     // an expression; the statement runs only when it holds
  RString statement;     // a statement list
  GameInstructionList waitUntilCode;
  GameInstructionList suspendUntilCode;
  GameInstructionList conditionCode;
  GameInstructionList statementCode;

  // Compiles the four texts in the namespace; the errors go to the report
  // log naming the script and the line.
  void Compile(GameState& state, GameDataNamespace* space, const char* scriptName, int index);
  LSError Serialize(ParamArchive& archive) override;
};

// A jump target: the index of the line that follows the label.
struct ScriptLabel : public SerializeClass {
  RString name;
  int32_t line = 0;

  LSError Serialize(ParamArchive& archive) override;
};

class LineScript final : public Script, public SerializeClass {
 public:
  static constexpr int kMaxLineLength = 4095;
  static constexpr int kDefaultMaxLines = 100;
  static constexpr int kMaxFileLines = 100000;
  static constexpr uint64_t kMaxFileBytes = 16u << 20;

  // A script of the file with its _this, compiled and run in the namespace
  // (null: the interpreter's current one); max lines below 1 runs 100 lines
  // a step. A name the file search refuses or does not find gives a script
  // with no lines, which finishes at its first step.
  LineScript(const char* name, GameValue argument, GameDataNamespace* space, int32_t maxLines);
  // An empty script for a saved game to fill.
  LineScript();
  ~LineScript() override;
  SerializeClass* Archived() override { return this; }

  // Reads the file's lines, once.
  void Load();
  // Reads the lines from the text as Load does from the file's contents.
  void LoadText(std::string_view text);
  // One step on the game clock; true when finished.
  bool Simulate();
  // One step on a clock the caller advances by the seconds afterwards.
  bool SimulateStep(float seconds);
  bool IsFinished() const { return loaded_ && currentLine_ >= lines_.Size(); }
  // Runs the exit section of each child and then its own, and ends.
  void Terminate();
  LSError Serialize(ParamArchive& archive) override;

  // Jumps to the first label of that name (any case), or past the end.
  void GoTo(const char* label);
  void Exit() { currentLine_ = lines_.Size(); }
  // A script started by a line of this one; this one finishes after it.
  void AddChild(LineScript* child);

  const RString& Name() const { return name_; }
  int LineCount() const { return lines_.Size(); }
  const ScriptLine& Line(int index) const { return lines_[index]; }
  int LabelCount() const { return labels_.Size(); }
  const ScriptLabel& Label(int index) const { return labels_[index]; }
  int32_t CurrentLine() const { return currentLine_; }
  float ScriptTime() const { return time_; }

  // The line script whose lines run at the moment, or null.
  static LineScript* Running();

  // Makes a script the running one for the scope (no nesting of steps).
  class RunningScope {
   public:
    explicit RunningScope(LineScript* script);
    ~RunningScope();
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

   private:
    LineScript* previous_;
  };

 private:
  // The step's shared part after the time was set.
  bool Step();
  bool SimulateBody();
  void AddLine(ScriptLine line);
  void ParseLine(const char* text);
  // False when a saved script's lines and labels do not fit together.
  bool CheckLoaded() const;
  void DropDeadChildren();
  bool HasChildren() const;
  void ReadTimeVariable();
  GameDataNamespace* Space() const;
  int MaxLinesPerStep() const { return maxLines_ < 1 ? kDefaultMaxLines : maxLines_; }

  GameValue argument_;
  Time baseTime_;
  int32_t currentLine_ = 0;
  AutoArray<ScriptLine> lines_;
  AutoArray<ScriptLabel> labels_;
  GameVarSpace variables_{nullptr, true};
  // Where _time and _this were found in the variables.
  BoundNames bound_;
  Ref<GameDataNamespace> namespace_;
  float time_ = 0.0f;
  float suspendedUntil_ = 0.0f;
  int32_t maxLines_ = kDefaultMaxLines;
  RString name_;
  bool loaded_ = false;
  AutoArray<LLink<LineScript>> children_;
};

// The scripts folder, "scripts\" until the game configuration's root entry
// "scriptsPath" replaces it (empty without that entry).
const RString& ScriptsFolder();
void SetScriptsFolder(RString folder);
// Reads "scriptsPath" from the game configuration's root.
void ReadScriptsFolderFromConfig();

// The script search of the game: names from the data root ("\" first),
// the current mission's folder, the scripts folder, then the name itself;
// "Script %s not found" when none exists.
class GameScriptFileSearch final : public ScriptFileSearch {
 public:
  RString FindScriptFile(const char* name) override;
};

// The World's steps of line scripts (state machines stay with the base).
class LineScriptSteps : public WorldLineScripts {
 public:
  void Load(Script& script) override;
  bool Simulate(Script& script) override;
  void Terminate(Script& script) override;
  Ref<Script> NewEmpty() override { return Ref<Script>(new LineScript()); }
};

// Puts the game's script search, the World's line-script steps and the
// mission start's line-script runner in place, and reads the scripts
// folder from the configuration once the start-up list runs. The steps
// must outlive their use.
void InstallLineScripts(WorldLineScripts* steps);

// argument exec file: a new line script for the World (only on the
// server), a child of the line script running at the moment.
GameValue ExecLineScript(GameState* state, const GameValue& argument, const GameValue& file);
// goto label and exit, on the running line script; nothing without one.
GameValue GoToLabel(GameState* state, const GameValue& label);
GameValue ExitLineScript(GameState* state);
