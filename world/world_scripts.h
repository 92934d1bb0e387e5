#pragma once
// The line scripts and scripted state machines as the World holds them.
// Their language lives in a layer above the World: it derives its scripts
// from these classes and installs the steps that load, run and end them.
// Until it does, the stand-in finishes every script at its first step.

#include <cstdint>

#include "core/links/llink.h"
#include "core/ref_count.h"

// A running line script; the World holds it by reference and keeps a link
// that reads null once it is gone to the camera script.
class SerializeClass;

class Script : public RemoveLLinks {
 public:
  ~Script() override = default;
  // The script as a saved game keeps it; null for one that is not saved.
  virtual SerializeClass* Archived() { return nullptr; }
};

class FSM;

// A running scripted state machine; the World owns it.
class FSMScripted {
 public:
  virtual ~FSMScripted() = default;
  // The number by which scripts address the machine; 0 for none.
  virtual int32_t GetFSMId() const { return 0; }
  // The machine as a saved game keeps it (saved with its class name and
  // made again by it); null for one that is not saved.
  virtual FSM* Archived() { return nullptr; }
};

class WorldLineScripts {
 public:
  virtual ~WorldLineScripts() = default;
  // Reads the script's file before its first step.
  virtual void Load(Script& script);
  // One step of the script; true when it has finished.
  virtual bool Simulate(Script& script);
  // Ends the script and the scripts it started.
  virtual void Terminate(Script& script);
  // One step of the state machine; true when it has finished.
  virtual bool Update(FSMScripted& machine);
  // An empty script for a saved game to fill; the stand-in makes none, so
  // saved line scripts are left out.
  virtual Ref<Script> NewEmpty() { return nullptr; }
};

// The installed steps; never null.
WorldLineScripts& TheWorldLineScripts();
// Installs them (null: the stand-in again) and returns the previous.
WorldLineScripts* InstallWorldLineScripts(WorldLineScripts* scripts);
