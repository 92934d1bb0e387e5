#pragma once
// The keep-alive hook of long operations (bank signature checks, mission
// loading, start-up steps): they call GlobalAlive between steps so that the
// installed implementation can run its callbacks and re-arm the freeze
// watchdog. Until one is installed the calls do nothing.

using GlobalAliveCallback = void (*)();

class GlobalAliveInterface {
 public:
  virtual ~GlobalAliveInterface() = default;

  virtual void Alive() {}
  virtual void Register(GlobalAliveCallback callback) {}
  virtual void Unregister(GlobalAliveCallback callback) {}
};

// Installs the interface and returns the previous one; null restores the
// base object that does nothing.
GlobalAliveInterface* SetGlobalAlive(GlobalAliveInterface* alive);
GlobalAliveInterface& GetGlobalAlive();

void GlobalAlive();
void GlobalAliveRegister(GlobalAliveCallback callback);
void GlobalAliveUnregister(GlobalAliveCallback callback);
