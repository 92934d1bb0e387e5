#pragma once
// The shared description of one state-machine file: its states in file
// order, each with the code run on entering it and its links ordered by
// descending priority, every code compiled once for all machines of the
// file. A state-machine file is mission or mod data: a file that breaks
// the format is refused as a whole with an error naming it, and its
// machines end at their first update.

#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/links/llink.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "exprscript/game_instruction.h"
#include "exprscript/source_doc.h"

class ParamClass;
class ParamFile;
class GameDataNamespace;

// A code text of a state or link with its compiled instructions, and the
// source they run as (the text in the file it came from).
struct FSMScriptedCode {
  // Code that is the word true or false alone (a link's constant
  // condition): its answer needs no interpreter while no global variable
  // of that name hides the command in the machine's namespace.
  enum class Constant : uint8_t { kNone, kTrue, kFalse };
  Constant constant = Constant::kNone;
  // The text is empty (an empty condition is true).
  bool emptyText = true;
  // There are compiled instructions to run.
  bool runs = false;
  RString text;
  GameInstructionList compiled;
  SourceDoc source;
};

struct FSMScriptedLink {
  float priority = 0.0f;
  // The state the link leads to; kEnd for the link of a final state.
  int32_t target = -1;
  FSMScriptedCode condition;
  FSMScriptedCode action;
  FSMScriptedCode precondition;
  int32_t itemNo = -1;
};

// What checking one link needs, a few bytes per link, so that a step
// through a state's links reads one small array and touches a link's code
// only when it has something to run.
struct FSMScriptedLinkStep {
  enum class Condition : uint8_t {
    // No text: the link is taken.
    kHolds,
    // The word true or false alone: answered without the interpreter while
    // the machine's namespace does not hide the command.
    kTrueWord,
    kFalseWord,
    // Anything else runs in the interpreter.
    kCode,
  };
  Condition condition = Condition::kCode;
  bool runsPrecondition = false;
  bool runsAction = false;
  int32_t target = -1;
};

struct FSMScriptedState {
  // One step per link, in the order of links.
  std::vector<FSMScriptedLinkStep> plan;
  // The key links, the initial and final lists and saved games use.
  RString className;
  // The display name.
  RString name;
  FSMScriptedCode init;
  FSMScriptedCode precondition;
  int32_t itemNo = -1;
  // Highest priority first.
  std::vector<FSMScriptedLink> links;
  // Whether the state's only link ends the machine.
  bool final = false;
};

class FSMScriptedType : public RemoveLLinks {
 public:
  static constexpr int32_t kNoState = -1;
  static constexpr int32_t kStateNotFound = INT_MIN;
  // Bounds on what one file may describe.
  static constexpr int kMaxStates = 4096;
  static constexpr int kMaxLinksPerState = 64;
  static constexpr size_t kMaxStateNameBytes = 255;

  // Opens the file: one that does not exist is reported ("FSM '%s' cannot
  // be loaded.") and leaves the type empty and loaded for good. The
  // description itself is read by Load.
  explicit FSMScriptedType(RString fileName);

  // Reads the file once; later calls return at once.
  void Load();
  // A description read from configuration text instead of a file; the
  // name stands for the file in messages and saved games.
  static Ref<FSMScriptedType> FromText(RString name, std::string_view text);

  const RString& FileName() const { return fileName_; }
  const RString& MachineName() const { return machineName_; }
  int32_t InitialState() const { return initialState_; }
  bool Loaded() const { return loaded_; }
  // Loading was attempted and gave no usable description.
  bool LoadFailed() const { return loadFailed_; }
  const std::vector<FSMScriptedState>& States() const { return states_; }
  // The index of the state with the class name (any case), else
  // kStateNotFound.
  int32_t FindState(const char* className) const;

 private:
  struct NoFile {};
  FSMScriptedType(RString name, NoFile) : fileName_(std::move(name)) {}
  void LoadText(std::string_view text);
  void Refuse(const char* why);
  void ReadFrom(const ParamFile& file);
  bool ReadStates(const ParamClass& fsm, const ParamClass& states, GameDataNamespace& space);
  bool ReadLinks(const ParamClass& stateClass, FSMScriptedState& state, GameDataNamespace& space);

  RString fileName_;
  RString machineName_;
  std::vector<FSMScriptedState> states_;
  int32_t initialState_ = kNoState;
  bool loaded_ = false;
  bool loadFailed_ = false;
};
