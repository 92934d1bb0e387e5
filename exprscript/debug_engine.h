#pragma once
// The link to an external script debugger. The debugger ships as a shared
// library of its own that exports "Connect": given the application's
// interface it answers the debugger's interface, or null. The engine side
// forwards its notifications there when a debugger is connected and
// otherwise does nothing (or the little the base does). The program works
// unchanged without a debugger; none ships with it.

#include "platform/dynamic_library.h"

// The debugger's view of one script.
class IDebugScript {
 public:
  virtual ~IDebugScript() = default;
  virtual void DebugAddRef() const = 0;
  virtual void DebugRelease() const = 0;
  virtual bool IsAttached() const = 0;
  virtual bool IsEntered() const = 0;
  virtual bool IsRunning() const = 0;
  // The debug operations.
  virtual void AttachScript() = 0;
  virtual void EnterScript() = 0;
  virtual void LeaveScript() = 0;
  virtual void Step(int kind, int unit) = 0;
  virtual void Break() = 0;
  virtual void SetBreakpoint(int line, int id) = 0;
  virtual void RemoveBreakpoint(int line, int id) = 0;
  virtual void RunScript(int run) = 0;
};

// What the application offers the debugger.
class IToApp {
 public:
  virtual ~IToApp() = default;
  virtual void Request() = 0;
};

// The engine side's notifications, in the order a debugger receives them.
class DebugEngineFunctions {
 public:
  virtual ~DebugEngineFunctions() = default;
  virtual void ScriptLoaded(IDebugScript* script) {}
  virtual void ScriptEntered(IDebugScript* script) {}
  // Without a debugger the script view carries the breakpoint change itself.
  virtual void BreakpointAdded(IDebugScript* script, int line, int id);
  virtual void BreakpointRemoved(IDebugScript* script, int line, int id);
  virtual void ScriptTerminated(IDebugScript* script) {}
  virtual void BreakpointHit(IDebugScript* script, int id) {}
  virtual void ScriptBroken(IDebugScript* script) {}
  virtual void DebugText(const char* text) {}
};

// The interface a connected debugger returns: one operation per
// notification, in the same order.
class IDebugEngine {
 public:
  virtual ~IDebugEngine() = default;
  virtual void ScriptLoaded(IDebugScript* script) = 0;
  virtual void ScriptEntered(IDebugScript* script) = 0;
  virtual void BreakpointAdded(IDebugScript* script, int line, int id) = 0;
  virtual void BreakpointRemoved(IDebugScript* script, int line, int id) = 0;
  virtual void ScriptTerminated(IDebugScript* script) = 0;
  virtual void BreakpointHit(IDebugScript* script, int id) = 0;
  virtual void ScriptBroken(IDebugScript* script) = 0;
  virtual void DebugText(const char* text) = 0;
};

// The signature of the library's "Connect" export.
using ConnectDebugEngine = IDebugEngine* (*)(IToApp* app);

class KvDebugEngineFunctions final : public DebugEngineFunctions, public IToApp {
 public:
  enum class State { Absent, Loaded, Connected };

  KvDebugEngineFunctions() = default;
  // Frees a loaded library; the debugger is not told first.
  ~KvDebugEngineFunctions() override;
  KvDebugEngineFunctions(const KvDebugEngineFunctions&) = delete;
  KvDebugEngineFunctions& operator=(const KvDebugEngineFunctions&) = delete;

  // Loads the library at an absolute path (a name to search for is refused:
  // whatever lay in the search path would run) and connects to it. A
  // missing library, export or interface leaves the defaults silently. Once
  // a library is loaded later calls change nothing.
  State Connect(const char* absolutePath);
  // Forgets the debugger: notifications fall back to the defaults. The
  // library stays loaded until the object ends, as the debugger may still
  // run code of its own.
  void Stop();
  State GetState() const;

  void ScriptLoaded(IDebugScript* script) override;
  void ScriptEntered(IDebugScript* script) override;
  void BreakpointAdded(IDebugScript* script, int line, int id) override;
  void BreakpointRemoved(IDebugScript* script, int line, int id) override;
  void ScriptTerminated(IDebugScript* script) override;
  void BreakpointHit(IDebugScript* script, int id) override;
  void ScriptBroken(IDebugScript* script) override;
  void DebugText(const char* text) override;

  // The application's operation does nothing.
  void Request() override {}

 private:
  platform::LibraryHandle library_ = nullptr;
  IDebugEngine* debugger_ = nullptr;
};

// The process-wide object, alive from static initialisation to exit.
KvDebugEngineFunctions& TheDebugEngineFunctions();
