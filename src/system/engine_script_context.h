#pragma once
// What the engine needs of its script context. The context itself belongs
// to the script layer, which installs a factory; until it does, the engine
// creates no context and console commands find nothing to run.

#include <memory>
#include <string>
#include <vector>

namespace zrn {

class IStaticBuffer;

// One word of a console line.
struct ConsoleToken {
  std::string text;
  // A quoted string rather than a bare word or number.
  bool quoted = false;
};

class ScriptConsoleVariable {
 public:
  virtual ~ScriptConsoleVariable() = default;
  virtual bool IsStringType() const = 0;
  // False when the token does not parse into the variable's type.
  virtual bool Assign(const ConsoleToken& token) = 0;
  virtual std::string ValueText() const = 0;
};

class ScriptConsoleFunction {
 public:
  virtual ~ScriptConsoleFunction() = default;
  virtual size_t ParameterCount() const = 0;
  virtual bool IsStringParameter(size_t index) const = 0;
  virtual bool SetArgument(size_t index, const ConsoleToken& token) = 0;
  // Calls the function with the arguments set, on a new script thread that
  // ends with the call.
  virtual void Call() = 0;
};

// A script module as the console sees it.
class ScriptConsoleModule {
 public:
  virtual ~ScriptConsoleModule() = default;
  // A global variable of the module or of its parents, or null.
  virtual ScriptConsoleVariable* FindGlobalVariable(const std::string& name) = 0;
  // A global function of the module, or null. The object stays valid until
  // the next lookup on this module.
  virtual ScriptConsoleFunction* FindGlobalFunction(const std::string& name) = 0;
};

class EngineScriptContext {
 public:
  virtual ~EngineScriptContext() = default;
  // The frame time in milliseconds, for the script global.
  virtual void SetFrameTime(double milliseconds) = 0;
  virtual void ResetFrameCounters() = 0;
  virtual void SetProfiling(bool on) = 0;
  virtual void SetDebuggerHost(const std::string& host) = 0;
  virtual void RegisterEngineTypes() = 0;
  // The root module first, then its child modules in order.
  virtual std::vector<ScriptConsoleModule*> ConsoleModules() = 0;
};

using ScriptContextFactory = std::unique_ptr<EngineScriptContext> (*)(IStaticBuffer& strings);
// Null: no context is created.
void SetScriptContextFactory(ScriptContextFactory factory);
ScriptContextFactory GetScriptContextFactory();

// The published context of the global engine, or null.
EngineScriptContext* GetScriptContext();
void PublishScriptContext(EngineScriptContext* context);

}  // namespace zrn
