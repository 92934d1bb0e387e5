#pragma once
// The scripted state machines that mission scripts start (execFSM): each
// runs one shared description of a state-machine file, carries the number
// by which scripts address it, and is saved by its class name
// "FSMScriptedMission". The states, links and conditions of a description
// come from the state-machine file reader, a layer that does not exist
// yet: until it is installed every description fails to load ("FSM '%s'
// cannot be loaded."), has no initial state, and its machines finish at
// their first update.

#include <cstdint>
#include <memory>

#include "config/fsm.h"
#include "core/containers/auto_array.h"
#include "core/links/llink.h"
#include "core/strings/rstring.h"
#include "core/time.h"
#include "exprscript/commands/handlers/line_script.h"
#include "exprscript/game_var_space.h"
#include "world/world_scripts.h"

class GameDataNamespace;

// One state of a description: its name and whether it ends the machine.
struct FSMScriptedState {
  RString name;
  bool final = false;
};

// The shared description of one state-machine file.
class FSMScriptedType : public RemoveLLinks {
 public:
  // Loads the file at once; a file that cannot be read leaves no initial
  // state and the failure flag set.
  explicit FSMScriptedType(RString fileName);

  const RString& FileName() const { return fileName_; }
  const RString& MachineName() const { return machineName_; }
  int32_t InitialState() const { return initialState_; }
  bool LoadFailed() const { return loadFailed_; }
  const AutoArray<FSMScriptedState>& States() const { return states_; }

 private:
  friend class FSMScriptedTypeReader;

  RString fileName_;
  AutoArray<FSMScriptedState> states_;
  int32_t initialState_ = FSM::kNoState;
  bool loadFailed_ = false;
  RString machineName_;
};

// Reads a state-machine file into a description. The stand-in has no
// reader and answers "not present" (false), noting it once.
class FSMScriptedTypeReader {
 public:
  virtual ~FSMScriptedTypeReader() = default;
  virtual bool Read(const char* fileName, FSMScriptedType& type);

 protected:
  static void SetStates(FSMScriptedType& type, AutoArray<FSMScriptedState> states,
                        int32_t initialState, RString machineName);
};

FSMScriptedTypeReader& TheFSMScriptedTypeReader();
// Installs a reader (null: the stand-in) and returns the previous one.
FSMScriptedTypeReader* InstallFSMScriptedTypeReader(FSMScriptedTypeReader* reader);

// The loaded descriptions by file name, kept for the program's life.
class FSMTypeBank {
 public:
  // The description of the file, loaded on first use; also when its file
  // failed to load.
  static Ref<FSMScriptedType> New(const char* fileName);
  // The description whose file name equals the name ignoring case, or null.
  static FSMScriptedType* Find(const char* fileName);
};

// A running machine started by a mission script.
class FSMScriptedMission final : public FSMScripted, public FSM {
 public:
  // A machine of the description running in the namespace, with its own
  // variable space; the owner is not kept (mission machines have none).
  FSMScriptedMission(Ref<FSMScriptedType> type, GameDataNamespace* space);
  // An empty machine for a saved game to fill.
  FSMScriptedMission();
  ~FSMScriptedMission() override;

  int32_t GetFSMId() const override { return id_; }
  FSM* Archived() override { return this; }
  void SetFSMId(int32_t id) { id_ = id; }
  GameVarSpace& Variables() { return variables_; }
  const FSMScriptedType* Type() const { return type_.Get(); }
  bool Debug() const { return debug_; }
  void SetDebug(bool debug) { debug_ = debug; }

  // FSM.
  const char* GetName() const override;
  const char* GetStateName() const override;
  void SetTimeOut(float seconds) override;
  float TimeOutLeft() const override;
  bool TimedOut() const override;
  bool Update(FSMContext* context) override;
  void Init() override;
  const FSMClassRecord* GetClassName() const override;
  LSError Serialize(ParamArchive& archive) override;

  // The class record by which saved games make the machine again; added
  // to the list of state-machine classes by InstallMissionFSMs.
  static FSMClassRecord& ClassRecord();

 private:
  Ref<FSMScriptedType> type_;
  Ref<GameDataNamespace> namespace_;
  GameVarSpace variables_{nullptr, true};
  Time timeOut_;
  bool initNeeded_ = true;
  bool debug_ = false;
  int32_t id_ = 0;
};

// The World's steps of line scripts and of the state machines.
class GameScriptSteps final : public LineScriptSteps {
 public:
  bool Update(FSMScripted& machine) override;
};

// Adds the machine's class record to the state-machine classes, once.
void InstallMissionFSMs();
