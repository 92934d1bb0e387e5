/*
 * Runs scripts made of text lines and labels a few lines at a time, so that a script can wait
 * without holding up its caller. Loading cuts the text into lines, sorts each by its first
 * character into wait, condition and statement texts and compiles them. A step resumes at
 * currentLine_ and goes on until a line must wait, the line limit is reached or the lines run out.
 * Commands reach the script being stepped through runningScript. InstallLineScripts has to come
 * before the first named script, because the constructor already uses the installed file search.
 */
#include "bindings/commands/handlers/line_script.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include <strings.h>

#include "banks/bank_registry.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/init_functions.h"
#include "core/profiler/profiler.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value_archive.h"
#include "exprscript/source_doc.h"
#include "missions/mission_location.h"
#include "missions/start_scripts.h"
#include "world/world.h"

namespace {

// Set by RunningScope for the length of one Step. Simulate and SimulateStep refuse to begin a step
// while it is set, so the lines of two scripts never interleave.
LineScript* runningScript = nullptr;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

const char* SkipBlanks(const char* text) {
  while (IsBlank(*text)) ++text;
  return text;
}

// Both ends are cut, so "#  loop  " gives the label name "loop". The cast to unsigned char is
// needed because isspace is undefined for negative char values.
RString Trimmed(const char* text) {
  text = SkipBlanks(text);
  size_t length = std::strlen(text);
  while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1]))) --length;
  return RString(std::string(text, length).c_str());
}

// One expression or a statement list; an empty text stays empty code. The
// compiler's error stays in a context of its own and goes to the report.
void CompileText(GameState& state, GameDataNamespace* space, const RString& text, bool statements,
                 GameInstructionList& code, const char* scriptName, int index) {
  // Cleared before the test for empty text, so that compiling a line again never leaves old
  // instructions behind.
  code.Clear();
  if (text.IsEmpty()) return;
  GameVarSpace scope(nullptr, false);
  const uint32_t handle = state.BeginContext(&scope);
  const SourceDoc doc(text, RString(scriptName));
  SourceDocPos position(doc);
  if (statements) {
    state.CompileStatements(doc, position, code, false, space);
  } else {
    state.CompileExpression(doc, position, code, space);
  }
  if (state.GetLastErrorCode() != EvalOK) {
    // index counts the entries of lines_, not the lines of the file. Comments, labels and blank
    // lines add no entry and a '~' line adds two, so the reported number can differ from the one
    // an editor shows.
    LstF("Script %s, line %d: %s (%s)", scriptName, index + 1, state.GetLastErrorText().CStr(),
         text.CStr());
  }
  state.EndContext(handle);
}

bool FileFound(const RString& path) {
  return !path.IsEmpty() && FileExists(path.CStr());
}

// The parts of a name joined with backslashes, the separator the banks
// and the mission folders use.
RString Joined(const std::string& folder, const char* name) {
  return RString((folder + name).c_str());
}

// What an archive array of serializable elements reads or writes: "items"
// and one member class "Item%d" per element.
template <class T>
LSError SerializeElements(ParamArchive& archive, const char* name, AutoArray<T>& array) {
  ParamArchive child;
  if (archive.IsSaving()) {
    if (!archive.OpenSubclass(name, child)) return archive.OnError(LSStructure, name);
    int32_t items = array.Size();
    LSError result = child.SerializeInt("items", items, 0);
    for (int i = 0; result == LSOK && i < array.Size(); ++i) {
      result = child.SerializeObject(ItemName(i).text, array[i], 0);
    }
    archive.CloseSubclass(child);
    return result;
  }
  // A missing class is no error and loads as an empty array. The array gets its size in the first
  // pass alone; later passes visit the elements that pass made.
  if (!archive.OpenSubclass(name, child)) {
    if (archive.GetPass() == 1) array.Clear();
    return LSOK;
  }
  int32_t items = 0;
  LSError result = child.SerializeInt("items", items, 0);
  if (result == LSOK && archive.GetPass() == 1) {
    // A damaged count must not size the array beyond what is there.
    if (items < 0 || items > child.GetEntryCount()) {
      // With "items" at 5000 and three entries in the class, loading stops here with a structure
      // error and the array keeps its size.
      result = child.OnError(LSStructure, "items");
    } else {
      array.Resize(items);
    }
  }
  for (int i = 0; result == LSOK && i < array.Size(); ++i) {
    result = child.SerializeObject(ItemName(i).text, array[i], 0);
  }
  archive.CloseSubclass(child);
  return result;
}

// A text with the default a saved file leaves out.
LSError SerializeText(ParamArchive& archive, const char* name, RString& text, const char* byDefault) {
  if (archive.IsLoading() && archive.GetPass() == 1 && !archive.Exists(name)) {
    text = byDefault;
    return LSOK;
  }
  return archive.SerializeString(name, text, 0);
}

LSError SerializeIntDefault(ParamArchive& archive, const char* name, int32_t& value,
                            int32_t byDefault) {
  if (archive.IsLoading() && archive.GetPass() == 1 && !archive.Exists(name)) {
    value = byDefault;
    return LSOK;
  }
  return archive.SerializeInt(name, value, 0);
}

RString& ScriptsFolderText() {
  static RString folder("scripts\\");
  return folder;
}

}  // namespace

// Lines and labels.

void ScriptLine::Compile(GameState& state, GameDataNamespace* space, const char* scriptName,
                         int index) {
  // The first three texts must each be one expression, whose value steers the line; the statement
  // may be a list of several.
  CompileText(state, space, waitUntil, false, waitUntilCode, scriptName, index);
  CompileText(state, space, suspendUntil, false, suspendUntilCode, scriptName, index);
  CompileText(state, space, condition, false, conditionCode, scriptName, index);
  CompileText(state, space, statement, true, statementCode, scriptName, index);
}

// A line restored from defaults alone holds nothing up: "true" ends the wait at once, "0" is not
// later than a clock at zero or above, and the condition holds. Just the texts are stored;
// LineScript::Serialize compiles them after loading.
LSError ScriptLine::Serialize(ParamArchive& archive) {
  LSError result = SerializeText(archive, "waitUntil", waitUntil, "true");
  if (result == LSOK) result = SerializeText(archive, "suspendUntil", suspendUntil, "0");
  if (result == LSOK) result = SerializeText(archive, "condition", condition, "true");
  if (result == LSOK) result = SerializeText(archive, "statement", statement, "");
  return result;
}

LSError ScriptLabel::Serialize(ParamArchive& archive) {
  LSError result = archive.SerializeString("name", name, 0);
  if (result == LSOK) result = SerializeIntDefault(archive, "line", line, 0);
  return result;
}

// The script.

LineScript::LineScript(const char* name, GameValue argument, GameDataNamespace* space,
                       int32_t maxLines)
    : argument_(std::move(argument)),
      baseTime_(GlobalGameTime),
      namespace_(space != nullptr ? space : GlobalGameState().CurrentNamespace()),
      maxLines_(maxLines),
      name_(name != nullptr ? name : "") {
  // The file is read before the first real step; a name that finds no
  // file gives a script without lines.
  if (TheScriptFileSearch().FindScriptFile(name_.CStr()).IsEmpty()) loaded_ = true;
}

// Counts as loaded from the start, so that Simulate does not look for a file under an empty name.
// Serialize fills in the name, lines and state.
LineScript::LineScript() : namespace_(GlobalGameState().CurrentNamespace()), loaded_(true) {}

LineScript::~LineScript() {
  // Keeps Running() from handing out a pointer to a destroyed script.
  if (runningScript == this) runningScript = nullptr;
}

void LineScript::Load() {
  if (loaded_) return;
  // Set before the first exit, so that a file that is gone, unreadable or too large is reported
  // once and not opened again at every step. The script then has no lines and ends.
  loaded_ = true;
  const RString path = TheScriptFileSearch().FindScriptFile(name_.CStr());
  if (path.IsEmpty()) return;
  QIFStreamB stream;
  stream.AutoOpenToReadOnce(path.CStr());
  if (stream.IsFail()) {
    LstF("Script %s cannot be opened", name_.CStr());
    return;
  }
  const uint64_t size = stream.GetDataSize();
  if (size > kMaxFileBytes) {
    LstF("Script %s: %llu bytes is more than a line script may have (%llu): not run", path.CStr(),
         static_cast<unsigned long long>(size), static_cast<unsigned long long>(kMaxFileBytes));
    return;
  }
  std::string text(static_cast<size_t>(size), '\0');
  // Read may deliver fewer bytes than the stated size. Cutting the text to what came keeps the
  // buffer's zero bytes from being parsed.
  text.resize(static_cast<size_t>(stream.Read(text.data(), size)));
  LoadText(text);
}

void LineScript::LoadText(std::string_view text) {
  loaded_ = true;
  lines_.Clear();
  labels_.Clear();
  // The lines are cut first, so that a file of too many is refused before
  // any of them is compiled.
  std::vector<std::string_view> cut;
  // Each round takes one line and then passes a whole run of CR and LF, so "a\r\n\r\nb" gives the
  // two parts "a" and "b" and the empty line does not count towards kMaxFileLines. A line of
  // blanks alone does give an empty part and counts; ParseLine drops it.
  size_t position = 0;
  while (position < text.size()) {
    while (position < text.size() && IsBlank(text[position])) ++position;
    const size_t start = position;
    while (position < text.size() && text[position] != '\r' && text[position] != '\n') ++position;
    // What exceeds kMaxLineLength is dropped without a message. position has already passed it, so
    // the tail does not become a line of its own.
    const size_t length = std::min<size_t>(position - start, kMaxLineLength);
    while (position < text.size() && (text[position] == '\r' || text[position] == '\n')) ++position;
    if (cut.size() >= static_cast<size_t>(kMaxFileLines)) {
      LstF("Script %s: more than %d lines: not run", name_.CStr(), kMaxFileLines);
      return;
    }
    cut.push_back(text.substr(start, length));
  }
  std::string line;
  for (const std::string_view part : cut) {
    // The part is a view without a terminator, while ParseLine reads a C string, hence the copy.
    line.assign(part);
    ParseLine(line.c_str());
  }
}

void LineScript::AddLine(ScriptLine line) {
  // Compiled before it is added, so lines_.Size() is the index the line is about to get.
  line.Compile(GlobalGameState(), Space(), name_.CStr(), lines_.Size());
  lines_.Add(std::move(line));
}

void LineScript::ParseLine(const char* text) {
  const char* const start = SkipBlanks(text);
  // On an empty text rest stays on the terminator instead of pointing past it.
  const char* const rest = start + (*start != 0 ? 1 : 0);
  switch (*start) {
    case 0:
    case ';':
      return;
    case '#': {
      ScriptLabel label;
      label.name = Trimmed(rest);
      // A label takes no entry in lines_; it holds the index of the next line to be added. A label
      // at the end of the file gets lines_.Size(), and jumping there ends the script.
      label.line = lines_.Size();
      labels_.Add(std::move(label));
      return;
    }
    case '@': {
      ScriptLine line;
      line.waitUntil = rest;
      return AddLine(std::move(line));
    }
    case '&': {
      ScriptLine line;
      line.suspendUntil = rest;
      return AddLine(std::move(line));
    }
    case '~': {
      ScriptLine delay;
      // "~5" becomes two lines. The first stores the deadline, "__waituntil = _time+(5)", which is
      // 17 when _time is 12; the second suspends until that value. They must stay apart, because a
      // suspending line is evaluated again on waking: with "_time+(5)" in it, the deadline would
      // move on each time and never be reached. The parentheses make the whole rest of the line
      // the addend.
      delay.statement = RString(("__waituntil = _time+(" + std::string(rest) + ")").c_str());
      AddLine(std::move(delay));
      ScriptLine wait;
      wait.suspendUntil = "__waituntil";
      return AddLine(std::move(wait));
    }
    case '?': {
      // The first colon splits the line, so a condition cannot contain one, not even inside a
      // string. Later colons stay in the statement.
      const char* const colon = std::strchr(rest, ':');
      if (colon == nullptr) {
        LstF("Only one field in line \"%s\".", text);
        return;
      }
      ScriptLine line;
      line.condition = RString(std::string(rest, static_cast<size_t>(colon - rest)).c_str());
      line.statement = SkipBlanks(colon + 1);
      return AddLine(std::move(line));
    }
    default: {
      ScriptLine line;
      line.statement = start;
      return AddLine(std::move(line));
    }
  }
}

GameDataNamespace* LineScript::Space() const {
  // The link can be null by the time it is needed, so callers go through here instead of using
  // namespace_ directly.
  return namespace_.Get() != nullptr ? namespace_.Get() : GlobalGameState().CurrentNamespace();
}

void LineScript::DropDeadChildren() {
  // Runs backwards, so that a deletion does not shift the elements still to be looked at.
  for (int i = children_.Size() - 1; i >= 0; --i) {
    if (children_[i].IsNull()) children_.Delete(i);
  }
}

bool LineScript::HasChildren() const {
  for (int i = 0; i < children_.Size(); ++i) {
    if (!children_[i].IsNull()) return true;
  }
  return false;
}

void LineScript::AddChild(LineScript* child) {
  // The link does not keep the child alive. It turns null when the child is gone, which is how
  // HasChildren and DropDeadChildren tell.
  if (child != nullptr) children_.Add(LLink<LineScript>(child));
}

LineScript* LineScript::Running() {
  return runningScript;
}

LineScript::RunningScope::RunningScope(LineScript* script) : previous_(runningScript) {
  runningScript = script;
}

LineScript::RunningScope::~RunningScope() {
  runningScript = previous_;
}

void LineScript::ReadTimeVariable() {
  // While the stamp matches, the bound variables are still the right ones and index 0 is "_time",
  // by the order of kNames in Step. Otherwise the variable is looked up by name. A value that is
  // not a number leaves time_ as it was.
  if (bound_.count == 2 && bound_.stamp == variables_.Stamp()) {
    const GameValue& value = bound_.variables[0]->value;
    if (value.GetType() == GameScalar) time_ = value.GetScalar();
    return;
  }
  GameValue value;
  if (variables_.VarGet("_time", value) && value.GetType() == GameScalar) time_ = value.GetScalar();
}

// Returns true when the script can be dropped: its lines are used up and no child is alive. False
// covers a wait, lines still to run, and a call made while another script is in its step.
bool LineScript::Simulate() {
  if (!loaded_) Load();
  if (currentLine_ >= lines_.Size()) {
    DropDeadChildren();
    return children_.Size() == 0;
  }
  if (runningScript != nullptr) return false;
  time_ = GlobalGameTime.Diff(baseTime_);
  if (time_ < suspendedUntil_) return false;
  const bool finished = Step();
  // Lets a script set its own clock. With the game time at 100 and baseTime_ at 70, _time is 30;
  // if a line sets _time to 0, baseTime_ becomes 100, and one second later the script sees 1.
  baseTime_ = GlobalGameTime.SubSeconds(time_);
  return finished;
}

bool LineScript::SimulateStep(float seconds) {
  if (!loaded_) Load();
  if (currentLine_ >= lines_.Size()) {
    DropDeadChildren();
    return children_.Size() == 0;
  }
  if (runningScript != nullptr) return false;
  bool finished = false;
  if (time_ >= suspendedUntil_) finished = Step();
  // This clock runs on the given seconds, not on GlobalGameTime. It must advance during a
  // suspension too, or suspendedUntil_ would never be reached. From 0, with a wait until 1 and
  // steps of 0.4, the fourth call finds 1.2 and resumes.
  time_ += seconds;
  return finished;
}

bool LineScript::Step() {
  // Keeps the script alive while its own lines run (exit from a child's
  // owner may drop the World's reference).
  const Ref<LineScript> keep(this);
  GameState& state = GlobalGameState();
  // Declared after keep and so destroyed before it: runningScript is restored while the script
  // still exists.
  const RunningScope running(this);
  // variables_ belongs to the script, not to the context, so locals set in one step are there in
  // the next.
  const uint32_t handle = state.BeginContext(&variables_);
  // The script's two own locals, found again only when its variables
  // changed since the last step.
  static const char* const kNames[] = {"_time", "_this"};
  const GameValue values[] = {GameValue(time_), argument_};
  variables_.BindNames(kNames, values, 2, false, bound_);
  const bool finished = SimulateBody();
  ReadTimeVariable();
  state.EndContext(handle);
  return finished;
}

bool LineScript::SimulateBody() {
  const ProfilerScope scope("scrpt", "Script::SimulateBody");
  GameState& state = GlobalGameState();
  GameDataNamespace* const space = Space();
  const char* const name = name_.CStr();
  const int maxLines = MaxLinesPerStep();
  int run = 0;
  while (currentLine_ >= 0 && currentLine_ < lines_.Size()) {
    // The lines stay as they are while the script runs: only loading
    // changes them.
    const ScriptLine& line = lines_[currentLine_];
    if (!line.suspendUntil.IsEmpty()) {
      const GameValue until = state.Evaluate(line.suspendUntil.CStr(), line.suspendUntilCode, false,
                                             false, space, name, name);
      // A result that is not a number counts as 0, so a faulty expression does not suspend a
      // script whose clock is above zero.
      suspendedUntil_ = until.GetType() == GameScalar ? until.GetScalar() : 0.0f;
      // This break and the next leave currentLine_ on the line, so its expressions are evaluated
      // afresh in a later step. Here suspendedUntil_ also lets Simulate return early until the
      // time has come.
      if (suspendedUntil_ > time_) break;
    }
    if (!line.waitUntil.IsEmpty() &&
        !state.EvaluateBool(line.waitUntil.CStr(), line.waitUntilCode, false, false, space, name,
                            name)) {
      break;
    }
    // Advanced before the statement runs, because GoTo sets currentLine_ from inside it. Advancing
    // afterwards would skip the first line behind the label.
    ++currentLine_;
    const bool holds = line.condition.IsEmpty() ||
                       state.EvaluateBool(line.condition.CStr(), line.conditionCode, false, false,
                                          space, name, name);
    if (holds && !line.statement.IsEmpty()) {
      state.ExecuteCompiled(line.statement.CStr(), line.statementCode, false, false, space, name,
                            name);
      // The statement may have assigned _time, and the next line's suspension is compared with
      // time_ within this same step.
      ReadTimeVariable();
    }
    // Without this limit a line that keeps jumping back to its own label would never give control
    // back. The next step goes on where this one stopped.
    if (++run >= maxLines) break;
  }
  // A script whose lines are done still counts as unfinished while a child lives; Simulate then
  // answers from the children alone.
  return (currentLine_ < 0 || currentLine_ >= lines_.Size()) && !HasChildren();
}

void LineScript::GoTo(const char* label) {
  for (int i = 0; i < labels_.Size(); ++i) {
    // Case does not matter, and of labels with the same name the first in the file wins.
    if (strcasecmp(labels_[i].name.CStr(), label) == 0) {
      currentLine_ = labels_[i].line;
      return;
    }
  }
  // An unknown label ends the script, since this index lies behind the last line.
  currentLine_ = lines_.Size();
}

void LineScript::Terminate() {
  // Ending the children or running the exit lines may drop the last outside reference; this one
  // lasts until the members below have been used.
  const Ref<LineScript> keep(this);
  for (int i = 0; i < children_.Size(); ++i) {
    if (LineScript* const child = children_[i].Get()) child->Terminate();
  }
  for (int i = 0; i < labels_.Size(); ++i) {
    if (strcasecmp(labels_[i].name.CStr(), "exit") == 0) {
      maxLines_ = std::numeric_limits<int32_t>::max();
      currentLine_ = labels_[i].line;
      // One call, so the lines behind "exit" get a single step, subject to the same checks as any
      // other. maxLines_ is raised first so that the line limit does not cut them short. Whatever
      // follows a line that waits is dropped by the assignment at the end.
      Simulate();
      break;
    }
  }
  currentLine_ = lines_.Size();
}

// lines_.Size() itself is valid, both for a script that has run out and for a label at the end.
// With 4 lines, 0 to 4 pass and 5 is refused. Indexes below zero are refused as well.
bool LineScript::CheckLoaded() const {
  if (currentLine_ < 0 || currentLine_ > lines_.Size()) return false;
  for (int i = 0; i < labels_.Size(); ++i) {
    if (labels_[i].line < 0 || labels_[i].line > lines_.Size()) return false;
  }
  return true;
}

LSError LineScript::Serialize(ParamArchive& archive) {
  GameState& state = GlobalGameState();
  // True in the first loading pass alone, where defaults are filled in and the lines compiled;
  // later passes return before that part.
  const bool creating = archive.IsLoading() && archive.GetPass() == 1;
  if (creating) namespace_ = state.CurrentNamespace();
  LSError result = LSOK;
  if (archive.GetArVersion() > 3) {
    result = SerializeValueMember(archive, "argument", argument_);
  } else if (creating) {
    // Older saves name an entity, which this server does not keep.
    argument_ = GameValue();
  }
  if (result == LSOK) result = archive.SerializeTime("baseTime", baseTime_, 0);
  if (result == LSOK) result = SerializeIntDefault(archive, "currentLine", currentLine_, 0);
  if (result == LSOK) result = SerializeElements(archive, "Lines", lines_);
  if (result == LSOK) result = SerializeElements(archive, "Labels", labels_);
  if (result == LSOK) result = archive.SerializeString("Name", name_, 0);
  if (result == LSOK) result = SerializeIntDefault(archive, "maxLinesAtOnce", maxLines_, -1);
  // Has to come before "time": when that entry is missing, the clock is taken from _time in these
  // variables.
  if (result == LSOK) result = archive.SerializeObject("Vars", variables_, 0);
  if (result == LSOK) {
    if (creating && !archive.Exists("time")) {
      time_ = 0.0f;
      ReadTimeVariable();
    } else {
      result = archive.SerializeFloat("time", time_, 0);
    }
  }
  if (result == LSOK) {
    if (creating && !archive.Exists("suspendedUntil")) {
      // The lowest float is before any clock value, so a script saved without this entry is not
      // suspended.
      suspendedUntil_ = std::numeric_limits<float>::lowest();
    } else {
      result = archive.SerializeFloat("suspendedUntil", suspendedUntil_, 0);
    }
  }
  if (!creating) return result;
  // Keeps Simulate from replacing the restored lines with those of the file.
  loaded_ = true;
  // Without lines and with currentLine_ at 0, the next Simulate finds the script at its end. When
  // just the indexes do not fit, result is still LSOK, so the caller sees no error for this
  // script.
  if (result != LSOK || !CheckLoaded()) {
    LstF("Script %s: the saved state does not fit its lines: the script ends", name_.CStr());
    lines_.Clear();
    labels_.Clear();
    currentLine_ = 0;
    return result;
  }
  // An archive holds the texts but no instructions, so the lines must be compiled before the first
  // step.
  for (int i = 0; i < lines_.Size(); ++i) lines_[i].Compile(state, Space(), name_.CStr(), i);
  return result;
}

// The scripts folder and the file search.

const RString& ScriptsFolder() {
  return ScriptsFolderText();
}

void SetScriptsFolder(RString folder) {
  ScriptsFolderText() = std::move(folder);
}

void ReadScriptsFolderFromConfig() {
  const ParamEntryPtr entry = GlobalConfig().FindEntry("scriptsPath");
  // Without the entry the folder becomes empty, not the built-in "scripts\\", and FindScriptFile
  // then skips that place.
  SetScriptsFolder(entry ? entry->GetValueString() : RString());
}

// A leading backslash means the rest is looked up as it stands and nowhere else. Other names are
// tried in the mission folder, then in the scripts folder, then as given, so a mission's file
// takes precedence over a shared one of the same name.
RString GameScriptFileSearch::FindScriptFile(const char* name) {
  if (name == nullptr) name = "";
  if (name[0] == '\\') {
    const char* const rest = name + 1;
    if (rest[0] == '\\' || rest[0] == '/' || std::strstr(rest, "..") != nullptr ||
        std::strchr(rest, ':') != nullptr) {
      LstF("Invalid path (only relative paths supported): '\\%s'", rest);
      return RString();
    }
    if (FileFound(RString(rest))) return RString(rest);
  } else {
    // The test for ".." looks at the whole name, so "a..b.sqs" is refused too.
    if (name[0] == '/' || std::strstr(name, "..") != nullptr ||
        std::strchr(name, ':') != nullptr) {
      LstF("Invalid path (only relative paths supported): '%s'", name);
      return RString();
    }
    const std::string mission = GetMissionDirectory();
    if (!mission.empty()) {
      const RString path = Joined(mission, name);
      if (FileFound(path)) return path;
    }
    if (!ScriptsFolder().IsEmpty()) {
      // The parts are joined as they are, so the configured folder must end with its separator.
      const RString path = Joined(ScriptsFolder().CStr(), name);
      if (FileFound(path)) return path;
    }
    if (FileFound(RString(name))) return RString(name);
  }
  WarningMessageF("Script %s not found", name);
  return RString();
}

// The World's steps.

void LineScriptSteps::Load(Script& script) {
  // The cast is unchecked: the World may hand over nothing but LineScript objects here, and the
  // same goes for the two methods below.
  static_cast<LineScript&>(script).Load();
}

bool LineScriptSteps::Simulate(Script& script) {
  return static_cast<LineScript&>(script).Simulate();
}

void LineScriptSteps::Terminate(Script& script) {
  static_cast<LineScript&>(script).Terminate();
}

namespace {

// The mission start's line scripts ("init.sqs" and the like): in the
// mission namespace, handed to the World and run once at once.
class MissionLineScriptRunner final : public MissionLineScripts {
 public:
  void Start(const char* name, const GameValue& argument, int32_t maxLines) override {
    World* const world = GetWorld();
    if (world == nullptr) return;
    GameDataNamespace* const space = world->MissionNamespace() != nullptr
                                         ? world->MissionNamespace()
                                         : GlobalGameState().CurrentNamespace();
    world->AddScript(new LineScript(name, argument, space, maxLines), true);
  }
};

}  // namespace

void InstallLineScripts(WorldLineScripts* steps) {
  // The objects installed here are static because pointers to them are kept beyond this call.
  // steps belongs to the caller and must live just as long.
  static GameScriptFileSearch search;
  InstallScriptFileSearch(&search);
  InstallWorldLineScripts(steps);
  static MissionLineScriptRunner missionScripts;
  InstallMissionLineScripts(&missionScripts);
  // After the configuration and the mods are read, like the game's tables.
  static InitFunctionRecord scriptsFolder(3, &ReadScriptsFolderFromConfig);
  RegisterInitFunction(scriptsFolder);
}

// The commands.

GameValue ExecLineScript(GameState* state, const GameValue& argument, const GameValue& file) {
  if (!CheckServerRole(*state, "exec")) return GameValue();
  const RString name = file.GetString();
  // The reference holds the script until the World has taken it. Without a World the script is
  // destroyed on return, and a parent's link to it turns null.
  Ref<LineScript> script = new LineScript(name.CStr(), argument, state->CurrentNamespace(), -1);
  // Started from a running line script, the new one becomes its child, and the parent is not
  // finished until the child is gone.
  if (LineScript* const parent = LineScript::Running()) parent->AddChild(script.Get());
  if (World* const world = GetWorld()) {
    world->AddScript(script.Get(), false);
  } else {
    LstF("exec %s: no World runs line scripts: not started", name.CStr());
  }
  return GameValue();
}

GameValue GoToLabel(GameState*, const GameValue& label) {
  // Just moves currentLine_, so the rest of the current statement still runs before the jump takes
  // effect. Outside a line script's step there is no running script and the command does nothing.
  if (LineScript* const script = LineScript::Running()) script->GoTo(label.GetString().CStr());
  return GameValue();
}

GameValue ExitLineScript(GameState*) {
  if (LineScript* const script = LineScript::Running()) script->Exit();
  return GameValue();
}
