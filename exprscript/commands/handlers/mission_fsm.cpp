/*
 * Loads state-machine descriptions, runs machines over them and saves the machines. A machine
 * shares its description with others through the bank, and the installed reader fills a
 * description while it is being constructed. The reader therefore has to be installed before a
 * file is first asked for, since a description that failed stays in the bank and is handed out
 * again. An update starts the machine if needed and reports whether its state is final; nothing
 * here moves it from one state to the next. InstallMissionFSMs has to run before saved machines
 * can be made again by class name.
 */
#include "exprscript/commands/handlers/mission_fsm.h"

#include <limits>
#include <mutex>
#include <strings.h>
#include <vector>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"

namespace {

// Not owned: replacing a reader deletes nothing, so an installed one must live until it is
// replaced.
FSMScriptedTypeReader* installedReader = nullptr;

std::unique_ptr<FSM> CreateMissionFSM() {
  return std::make_unique<FSMScriptedMission>();
}

// The descriptions loaded so far; never emptied.
std::vector<Ref<FSMScriptedType>>& Bank() {
  static std::vector<Ref<FSMScriptedType>> bank;
  return bank;
}

}  // namespace

// Descriptions and their reader.

FSMScriptedType::FSMScriptedType(RString fileName) : fileName_(std::move(fileName)) {
  if (!TheFSMScriptedTypeReader().Read(fileName_.CStr(), *this)) {
    WarningMessageF("FSM '%s' cannot be loaded.", fileName_.CStr());
    // A reader may have set states before it answered false; clearing them keeps a half-read
    // description from running.
    states_.Clear();
    initialState_ = FSM::kNoState;
    loadFailed_ = true;
  }
}

bool FSMScriptedTypeReader::Read(const char* fileName, FSMScriptedType&) {
  static std::once_flag noted;
  std::call_once(noted, [] {
    LstF("State-machine files: nothing behind this step yet, every machine ends at once");
  });
  return false;
}

void FSMScriptedTypeReader::SetStates(FSMScriptedType& type, AutoArray<FSMScriptedState> states,
                                      int32_t initialState, RString machineName) {
  type.states_ = std::move(states);
  // Checks against the stored list, as the parameter has been moved from. With three states, 0 to
  // 2 are kept, while -1 or 3 becomes kNoState.
  type.initialState_ = initialState >= 0 && initialState < type.states_.Size() ? initialState
                                                                               : FSM::kNoState;
  type.machineName_ = std::move(machineName);
}

FSMScriptedTypeReader& TheFSMScriptedTypeReader() {
  static FSMScriptedTypeReader standIn;
  return installedReader != nullptr ? *installedReader : standIn;
}

FSMScriptedTypeReader* InstallFSMScriptedTypeReader(FSMScriptedTypeReader* reader) {
  FSMScriptedTypeReader* const previous = installedReader;
  installedReader = reader;
  return previous;
}

Ref<FSMScriptedType> FSMTypeBank::New(const char* fileName) {
  if (FSMScriptedType* const found = Find(fileName)) return found;
  Ref<FSMScriptedType> type = new FSMScriptedType(RString(fileName));
  Bank().push_back(type);
  return type;
}

FSMScriptedType* FSMTypeBank::Find(const char* fileName) {
  for (const Ref<FSMScriptedType>& type : Bank()) {
    // Names differing only in case share one description. The plain pointer stays valid because
    // the bank keeps its reference.
    if (strcasecmp(type->FileName().CStr(), fileName) == 0) return type.Get();
  }
  return nullptr;
}

// The machine.

FSMScriptedMission::FSMScriptedMission(Ref<FSMScriptedType> type, GameDataNamespace* space)
    : type_(std::move(type)), namespace_(space) {}

FSMScriptedMission::FSMScriptedMission() = default;

FSMScriptedMission::~FSMScriptedMission() = default;

const char* FSMScriptedMission::GetName() const {
  return type_ ? type_->MachineName().CStr() : "";
}

const char* FSMScriptedMission::GetStateName() const {
  const int32_t state = CurrentState();
  // A loaded game restores the index as it was saved while the description is read from its file
  // again, so the index may lie outside the present states.
  if (!type_ || state < 0 || state >= type_->States().Size()) return "";
  return type_->States()[state].name.CStr();
}

void FSMScriptedMission::SetTimeOut(float seconds) {
  // Stores a moment, not a countdown: 5 seconds set at time 100 gives 105, and at 103 TimeOutLeft
  // answers 2. Reaching the moment exactly counts as timed out.
  timeOut_ = GlobalGameTime.AddSeconds(seconds);
}

float FSMScriptedMission::TimeOutLeft() const {
  return timeOut_.Diff(GlobalGameTime);
}

bool FSMScriptedMission::TimedOut() const {
  return TimeOutLeft() <= 0.0f;
}

void FSMScriptedMission::Init() {
  initNeeded_ = false;
  SetCurrentState(type_ ? type_->InitialState() : kNoState);
}

bool FSMScriptedMission::Update(FSMContext*) {
  // The flag is saved with the machine, so one loaded in the middle of its run keeps its restored
  // state instead of starting again at the initial one.
  if (initNeeded_) Init();
  const int32_t state = CurrentState();
  // Without states (a description that failed to load) the machine ends.
  if (!type_ || state < 0 || state >= type_->States().Size()) return true;
  return type_->States()[state].final;
}

FSMClassRecord& FSMScriptedMission::ClassRecord() {
  // One record for the program: the factory list and GetClassName refer to the same object.
  static FSMClassRecord record{"FSMScriptedMission", &CreateMissionFSM, nullptr};
  return record;
}

const FSMClassRecord* FSMScriptedMission::GetClassName() const {
  return &ClassRecord();
}

LSError FSMScriptedMission::Serialize(ParamArchive& archive) {
  LSError result = FSM::Serialize(archive);
  // True in the first loading pass only. The namespace, the description and the current state are
  // set there and left alone by later passes.
  const bool creating = archive.IsLoading() && archive.GetPass() == 1;
  if (creating) namespace_ = GlobalGameState().CurrentNamespace();
  RString fileName = type_ ? type_->FileName() : RString();
  if (result == LSOK) result = archive.SerializeString("fileName", fileName, 0);
  // Needs the name read just above. A file that fails to load still yields a description, so the
  // machine loads and then ends at its next update.
  if (result == LSOK && creating) type_ = FSMTypeBank::New(fileName.CStr());
  int32_t state = CurrentState();
  if (result == LSOK) result = archive.SerializeInt("curState", state, 0);
  if (result == LSOK) result = archive.SerializeTime("timeOut", timeOut_, 0);
  if (result == LSOK) result = archive.SerializeBool("initNeeded", initNeeded_, 0);
  if (result == LSOK) result = archive.SerializeObject("Vars", variables_, 0);
  if (result == LSOK) result = archive.SerializeInt("id", id_, 1);
  if (creating && result == LSOK) {
    SetCurrentState(state);
    // Handles start at 1, so the default 0 of a machine that was never given one makes the load
    // fail.
    if (id_ < 1) {
      LstF("A saved state machine of %s has the handle %d: not loaded", fileName.CStr(), id_);
      return archive.OnError(LSStructure, "id");
    }
  }
  return result;
}

// The World's steps.

bool GameScriptSteps::Update(FSMScripted& machine) {
  // The two bases are unrelated, so the cast goes across through the complete object. A machine
  // that is no FSM is reported as finished.
  FSM* const fsm = dynamic_cast<FSM*>(&machine);
  return fsm == nullptr || fsm->Update(nullptr);
}

void InstallMissionFSMs() {
  static std::once_flag added;
  // The guard keeps repeated calls from adding the record to the list again.
  std::call_once(added, [] { FSMFactoryList().Add(FSMScriptedMission::ClassRecord()); });
}
