/*
 * Turns the configuration text of one state machine into a table of states with compiled code and
 * links that point to states by index. Load and FromText parse the text and pass it to ReadFrom,
 * which reads the states first and their links in a second pass, because a link may name a state
 * further down. Once the links are sorted, each state gets a compact plan in the same order. A
 * failure that goes through Refuse empties the whole table, so no half-read description is left
 * for the machines.
 */
#include "unitai/fsm/fsm_scripted_type.h"

#include <string>
#include <string_view>
#include <strings.h>
#include <utility>

#include "banks/streams/input_stream.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "config/param_preprocess.h"
#include "core/diagnostics.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/source_doc.h"

namespace {

constexpr const char* kBadLinkText = "Incompatible game FSMs in between Save and later Load.";

// A member the format requires: a missing one is reported with its path and
// reads as empty.
ParamEntryPtr Required(const ParamClass& owner, const char* key) {
  ParamEntryPtr entry = owner.FindEntry(key);
  if (!entry) ErrF("No entry '%s'.", owner.GetContext(key).CStr());
  return entry;
}

// Only a missing entry is reported; a class found under the key reads as empty text without a
// message.
RString RequiredText(const ParamClass& owner, const char* key) {
  const ParamEntryPtr entry = Required(owner, key);
  return entry && !entry->IsClass() ? entry->GetValueString() : RString();
}

RString OptionalText(const ParamClass& owner, const char* key) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry && !entry->IsClass() ? entry->GetValueString() : RString();
}

int32_t OptionalItemNo(const ParamClass& owner) {
  const ParamEntryPtr entry = owner.FindEntry("itemno");
  return entry && !entry->IsClass() ? entry->GetInt() : -1;
}

// The word true or false alone, blanks around it allowed, in any case.
FSMScriptedCode::Constant ConstantOf(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return FSMScriptedCode::Constant::kNone;
  // For " True\n" the first non-blank is at 1 and the last at 4, so 4 - 1 + 1 = 4 characters,
  // "True", remain.
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  const auto is = [text](std::string_view word) {
    // The sizes are compared first because strncasecmp looks at no more than the length of the
    // word: "trueish" would otherwise match "true".
    return text.size() == word.size() && strncasecmp(text.data(), word.data(), word.size()) == 0;
  };
  if (is("true")) return FSMScriptedCode::Constant::kTrue;
  if (is("false")) return FSMScriptedCode::Constant::kFalse;
  return FSMScriptedCode::Constant::kNone;
}

// Compiles the text in the load's own namespace; code that does not compile
// keeps its text and no instructions, and the interpreter's error is told.
void Compile(FSMScriptedCode& code, RString text, GameDataNamespace& space, const char* where, const RString& file) {
  code.text = std::move(text);
  code.compiled.Clear();
  code.runs = false;
  // Machines run the code under the file's name, as positions and errors show it.
  code.source = SourceDoc(code.text, file, file);
  // Text made of blanks alone does not count as empty, so such a condition is planned as code and
  // not as one that holds.
  code.emptyText = code.text.IsEmpty();
  if (code.emptyText) return;
  GameState& state = GlobalGameState();
  const SourceDoc doc(code.text);
  SourceDocPos position(doc);
  state.CompileStatements(doc, position, code.compiled, false, &space);
  if (state.GetLastErrorCode() != EvalOK) {
    LstF("%s does not compile: %s", where, state.GetLastErrorText().CStr());
    code.compiled.Clear();
    // The error sits in the global interpreter state, so it is cleared once it has been logged and
    // does not outlive this load.
    state.SetError(EvalOK);
    return;
  }
  code.runs = code.compiled.Size() > 0;
  // Reached only after a successful compile, so text that fails to compile is not treated as a
  // constant.
  code.constant = ConstantOf(code.text.CStr());
}

// Descending priority by repeatedly moving the first-found lowest link to
// the end, as the machines of older saves were ordered: links of equal
// priority come out in reverse file order.
void SortLinksByPriority(std::vector<FSMScriptedLink>& links) {
  // Each pass swaps the lowest link with the last one of the unsorted part, which also carries
  // that last link forward and so affects the order of equals. Priorities A1, B2, C2 become C2,
  // B2, A1 after the first pass and B2, C2, A1 after the second. A library sort, even a stable
  // one, could order equal links differently and change which link a machine takes.
  for (size_t end = links.size(); end > 1; --end) {
    size_t lowest = 0;
    for (size_t i = 1; i < end; ++i) {
      // The strict comparison keeps the first of several equally low links.
      if (links[i].priority < links[lowest].priority) lowest = i;
    }
    if (lowest != end - 1) std::swap(links[lowest], links[end - 1]);
  }
}

// Condenses a link into its plan entry. A condition that is neither empty nor a constant keeps the
// default kCode, and so does one that failed to compile.
FSMScriptedLinkStep StepOf(const FSMScriptedLink& link) {
  using Condition = FSMScriptedLinkStep::Condition;
  FSMScriptedLinkStep step;
  const FSMScriptedCode& condition = link.condition;
  if (condition.emptyText) {
    step.condition = Condition::kHolds;
  } else if (condition.constant == FSMScriptedCode::Constant::kTrue) {
    step.condition = Condition::kTrueWord;
  } else if (condition.constant == FSMScriptedCode::Constant::kFalse) {
    step.condition = Condition::kFalseWord;
  }
  step.runsPrecondition = link.precondition.runs;
  step.runsAction = link.action.runs;
  step.target = link.target;
  return step;
}

// Names are compared in any case, as FindState does, so the final list and the links agree on
// which state a name means.
bool IsFinal(const std::vector<RString>& finals, const RString& className) {
  for (const RString& name : finals) {
    if (strcasecmp(name.CStr(), className.CStr()) == 0) return true;
  }
  return false;
}

}  // namespace

FSMScriptedType::FSMScriptedType(RString fileName) : fileName_(std::move(fileName)) {
  if (!ConfigFileExists(fileName_.CStr())) {
    WarningMessageF("FSM '%s' cannot be loaded.", fileName_.CStr());
    // Counting as loaded makes a later Load return at once, without parsing or giving the warning
    // again.
    loaded_ = true;
    loadFailed_ = true;
  }
}

void FSMScriptedType::Load() {
  if (loaded_) return;
  // Set before parsing, so that a file that fails is not parsed again by the next call.
  loaded_ = true;
  ParamFile file;
  std::string syntaxError;
  file.ReturnSyntaxErrorsTo(&syntaxError);
  const LSError result = file.Parse(fileName_.CStr());
  // Detached right after the parse, because the string is declared after the file object and is
  // destroyed before it.
  file.ReturnSyntaxErrorsTo(nullptr);
  if (result != LSOK) {
    // The message is passed as an argument, as percent signs quoted from the file must not be read
    // as formats.
    if (!syntaxError.empty()) ErrF("%s", syntaxError.c_str());
    WarningMessageF("FSM '%s' cannot be loaded.", fileName_.CStr());
    Refuse("the file is not configuration text");
    return;
  }
  ReadFrom(file);
}

Ref<FSMScriptedType> FSMScriptedType::FromText(RString name, std::string_view text) {
  // The NoFile constructor skips the existence check, since the name need not belong to a file on
  // disk.
  Ref<FSMScriptedType> type = new FSMScriptedType(std::move(name), NoFile{});
  type->LoadText(text);
  return type;
}

void FSMScriptedType::LoadText(std::string_view text) {
  loaded_ = true;
  ParamFile file;
  std::string syntaxError;
  file.ReturnSyntaxErrorsTo(&syntaxError);
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  const LSError result = file.ParseStream(in);
  file.ReturnSyntaxErrorsTo(nullptr);
  file.SetName(fileName_.CStr());
  if (result != LSOK) {
    if (!syntaxError.empty()) ErrF("%s", syntaxError.c_str());
    Refuse("the text is not configuration text");
    return;
  }
  ReadFrom(file);
}

// Returns the first match, so of two states whose names differ only in case the later one cannot
// be reached by name. The not-found value differs from kNoState (-1), which is a valid link target
// meaning the end.
int32_t FSMScriptedType::FindState(const char* className) const {
  for (size_t i = 0; i < states_.size(); ++i) {
    if (strcasecmp(states_[i].className.CStr(), className) == 0) return static_cast<int32_t>(i);
  }
  return kStateNotFound;
}

// Destroys every state read so far, so a reference to a state or link is dead after this call and
// the readers must return at once.
void FSMScriptedType::Refuse(const char* why) {
  LstF("FSM '%s' refused: %s; its machines end at once", fileName_.CStr(), why);
  states_.clear();
  initialState_ = kNoState;
  loadFailed_ = true;
}

void FSMScriptedType::ReadFrom(const ParamFile& file) {
  const ParamEntryPtr machine = file.FindEntry("FSM");
  if (!machine || !machine->IsClass()) {
    ErrF("No entry '%s'.", file.GetContext("FSM").CStr());
    Refuse("it has no class FSM");
    return;
  }
  const ParamClass& fsm = *machine->GetClassInterface();
  machineName_ = RequiredText(fsm, "fsmName");
  const ParamEntryPtr states = Required(fsm, "States");
  if (!states || !states->IsClass()) {
    Refuse("it has no class States");
    return;
  }
  // Code compiles in a namespace of the load's own, so that nothing it
  // defines while compiling reaches the mission.
  const Ref<GameDataNamespace> space = new GameDataNamespace(&GlobalGameState(), "fsm load");
  // The refusal has already been logged; going on would look for the initial state in an empty
  // table and report a second, misleading error.
  if (!ReadStates(fsm, *states->GetClassInterface(), *space)) return;

  const RString initName = RequiredText(fsm, "initState");
  initialState_ = FindState(initName.CStr());
  if (initialState_ == kStateNotFound) {
    ErrF("Wrong init state");
    // A wrong initial state does not refuse the file: the machine starts in the first state of the
    // file, or has no state when the file lists none.
    initialState_ = states_.empty() ? kNoState : 0;
  }
}

bool FSMScriptedType::ReadStates(const ParamClass& fsm, const ParamClass& states,
                                 GameDataNamespace& space) {
  for (int i = 0; i < states.GetEntryCount(); ++i) {
    const ParamEntryPtr entry = states.GetEntryByIndex(i);
    if (!entry->IsClass()) continue;
    // Tested before adding, so exactly kMaxStates states are accepted and the next one refuses the
    // file.
    if (states_.size() >= static_cast<size_t>(kMaxStates)) {
      ErrF("%s: more than %d states", states.GetContext().CStr(), kMaxStates);
      Refuse("too many states");
      return false;
    }
    if (entry->GetName().GetLength() > kMaxStateNameBytes) {
      ErrF("%s: a state name is longer than %zu bytes", entry->GetContext().CStr(), kMaxStateNameBytes);
      Refuse("a state name is too long");
      return false;
    }
    const ParamClass& stateClass = *entry->GetClassInterface();
    // The reference holds only until the next state is added, as the vector may move its elements
    // when it grows.
    FSMScriptedState& state = states_.emplace_back();
    state.className = entry->GetName();
    state.name = RequiredText(stateClass, "name");
    Compile(state.init, RequiredText(stateClass, "init"), space, stateClass.GetContext("init").CStr(), fileName_);
    Compile(state.precondition, OptionalText(stateClass, "precondition"), space,
            stateClass.GetContext("precondition").CStr(), fileName_);
    state.itemNo = OptionalItemNo(stateClass);
  }

  // A missing list is reported but not refused; the file then simply has no final states.
  std::vector<RString> finals;
  if (const ParamEntryPtr list = Required(fsm, "finalStates"); list && list->IsArray()) {
    for (int i = 0; i < list->GetSize(); ++i) finals.push_back(list->GetItem(i).GetValue());
  }

  // Counts class entries only, so this loop must skip exactly what the first one skipped. With a
  // plain value followed by classes A and B, i is 1 and 2 while index is 0 and 1.
  size_t index = 0;
  for (int i = 0; i < states.GetEntryCount(); ++i) {
    const ParamEntryPtr entry = states.GetEntryByIndex(i);
    if (!entry->IsClass()) continue;
    FSMScriptedState& state = states_[index++];
    if (IsFinal(finals, state.className)) {
      state.final = true;
      // A final state's own Links class is not read. Its single link has default, empty code, so
      // its plan entry is kHolds with target kNoState: it holds unconditionally and ends the
      // machine.
      FSMScriptedLink& end = state.links.emplace_back();
      end.priority = 1.0f;
      end.target = kNoState;
      continue;
    }
    if (!ReadLinks(*entry->GetClassInterface(), state, space)) return false;
  }
  // Must follow the sorting in ReadLinks: a plan entry and its link share an index, so reordering
  // the links afterwards would pair a condition with the wrong action.
  for (FSMScriptedState& state : states_) {
    state.plan.reserve(state.links.size());
    for (const FSMScriptedLink& link : state.links) state.plan.push_back(StepOf(link));
  }
  return true;
}

bool FSMScriptedType::ReadLinks(const ParamClass& stateClass, FSMScriptedState& state,
                                GameDataNamespace& space) {
  const ParamEntryPtr links = Required(stateClass, "Links");
  // A state without links is accepted; it is not final and has no way out through a link.
  if (!links || !links->IsClass()) return true;
  const ParamClass& linkClasses = *links->GetClassInterface();
  for (int i = 0; i < linkClasses.GetEntryCount(); ++i) {
    const ParamEntryPtr entry = linkClasses.GetEntryByIndex(i);
    if (!entry->IsClass()) continue;
    if (state.links.size() >= static_cast<size_t>(kMaxLinksPerState)) {
      ErrF("%s: more than %d links", linkClasses.GetContext().CStr(), kMaxLinksPerState);
      Refuse("a state has too many links");
      return false;
    }
    const ParamClass& linkClass = *entry->GetClassInterface();
    FSMScriptedLink& link = state.links.emplace_back();
    const ParamEntryPtr priority = Required(linkClass, "priority");
    link.priority = priority && !priority->IsClass() ? priority->GetFloat() : 0.0f;
    const RString condition = RequiredText(linkClass, "condition");
    const RString action = RequiredText(linkClass, "action");
    const RString precondition = OptionalText(linkClass, "precondition");
    link.itemNo = OptionalItemNo(linkClass);
    const RString to = RequiredText(linkClass, "to");
    // Every state is already in the table here, so links to later states and to the state itself
    // resolve. A missing "to" reads as empty text and is looked up like any other name.
    link.target = FindState(to.CStr());
    if (link.target == kStateNotFound) {
      // One bad mission or mod file must not end the server: the file is
      // refused and its machines end at their first update.
      ErrF("%s", kBadLinkText);
      LstF("%s leads to '%s', which is no state", linkClass.GetContext("to").CStr(), to.CStr());
      Refuse("a link leads to no state");
      return false;
    }
    // Compiled only once the target is known, so a link that gets the file refused costs no
    // compilation.
    Compile(link.condition, condition, space, linkClass.GetContext("condition").CStr(), fileName_);
    Compile(link.action, action, space, linkClass.GetContext("action").CStr(), fileName_);
    Compile(link.precondition, precondition, space, linkClass.GetContext("precondition").CStr(), fileName_);
  }
  state.links.shrink_to_fit();
  SortLinksByPriority(state.links);
  return true;
}
