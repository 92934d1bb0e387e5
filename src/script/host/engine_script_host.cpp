/*
 * Hosts the process's script context for the engine and lets console lines read, assign and call
 * what the scripts declare. The factory builds a host, which publishes its context globally and
 * registers its event handlers with the engine; the destructor undoes this. A console line reaches
 * the host through the shared console handler, asks the root module for a global or function by
 * name, and gets a small adapter that converts tokens to typed values. The factory must be
 * installed before the engine makes its script context.
 */
#include "src/script/host/engine_script_host.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "src/script/host/quillon_script_context.h"
#include "src/script/host/script_services.h"
#include "src/script/vm/script_args.h"
#include "src/script/vm/value_printer.h"
#include "src/system/engine.h"
#include "src/system/script_console_handler.h"
#include "src/system/static_buffer.h"

namespace zrn {

namespace {

// Read once in each host's constructor, so installing another handler affects only hosts made
// later.
std::atomic<EventHandler*> gScriptEventHandler{nullptr};

class ConsoleVariable final : public ScriptConsoleVariable {
 public:
  ConsoleVariable(ScriptContext& context, Variable& variable)
      : context_(context), variable_(variable) {}

  bool IsStringType() const override { return variable_.Kind() == kKindString; }
  bool Assign(const ConsoleToken& token) override {
    // Static arrays and constants are refused before parsing, so their values stay untouched.
    if (variable_.IsStaticArray() || (variable_.flags & kVarConst) != 0) return false;
    return VarType::ParseValueText(variable_, token.text.c_str(), nullptr, 0);
  }
  std::string ValueText() const override {
    char text[1024];
    ValueToText(context_, variable_, text, sizeof text, false, true);
    return text;
  }

 private:
  ScriptContext& context_;
  Variable& variable_;
};

// Holds one pending call: arguments are set by index, then Call runs the function with them.
class ConsoleFunction final : public ScriptConsoleFunction {
 public:
  ConsoleFunction(ScriptModule& module, int32_t index, FunctionRecord& function)
      : module_(module), index_(index) {
    // The parameters are the first locals. Each is copied with its type and value, so console
    // input never writes into the function's own record, and an argument that is not set keeps the
    // copied value.
    const size_t count = std::min<size_t>(function.paramCount, function.locals.size());
    for (size_t n = 0; n < count; ++n) arguments_.push_back(*function.locals[n]);
  }

  size_t ParameterCount() const override { return arguments_.size(); }
  bool IsStringParameter(size_t index) const override {
    return index < arguments_.size() && arguments_[index].Kind() == kKindString;
  }
  bool SetArgument(size_t index, const ConsoleToken& token) override {
    if (index >= arguments_.size()) return false;
    Variable& argument = arguments_[index];
    if (argument.Kind() == kKindString) {
      // The argument points into texts_, so the vector gets its full size at the first string and
      // later resizes change nothing. Growing it per argument could move the strings and leave
      // earlier pointers dangling.
      texts_.resize(arguments_.size());
      texts_[index] = token.text;
      argument.value.text = texts_[index].c_str();
      return true;
    }
    return VarType::ParseValueText(argument, token.text.c_str(), nullptr, 0);
  }
  void Call() override {
    std::vector<Variable*> pointers;
    for (Variable& argument : arguments_) pointers.push_back(&argument);
    // The call runs on a thread of its own, which is ended after the function returns.
    ScriptThread* const thread = module_.Context()->NewThread(false, module_);
    if (thread == nullptr) return;
    // RunFunction counts functions from one, while the index counts from zero: index 4 is passed
    // as 5.
    module_.RunFunction(*thread, static_cast<uint32_t>(index_ + 1), nullptr, nullptr,
                        pointers.empty() ? nullptr : pointers.data());
    module_.Context()->EndCurrentThread();
  }

 private:
  ScriptModule& module_;
  int32_t index_;
  std::vector<Variable> arguments_;
  std::vector<std::string> texts_;
};

class ConsoleModule final : public ScriptConsoleModule {
 public:
  explicit ConsoleModule(ScriptModule& module) : module_(module) {}

  ScriptConsoleVariable* FindGlobalVariable(const std::string& name) override {
    Variable* const global = module_.FindGlobalInChain(name);
    if (global == nullptr) return nullptr;
    // The adapter replaces the one from the previous lookup, so a returned pointer is good only
    // until the next variable lookup or the module's end.
    variable_ = std::make_unique<ConsoleVariable>(*module_.Context(), *global);
    return variable_.get();
  }
  ScriptConsoleFunction* FindGlobalFunction(const std::string& name) override {
    const int32_t index = module_.FindFunctionIndex(name);
    // A function slot can be empty, which counts as not found.
    if (index < 0 || module_.Functions()[static_cast<size_t>(index)] == nullptr) return nullptr;
    function_ = std::make_unique<ConsoleFunction>(module_, index,
                                                  *module_.Functions()[static_cast<size_t>(index)]);
    return function_.get();
  }

 private:
  ScriptModule& module_;
  std::unique_ptr<ConsoleVariable> variable_;
  std::unique_ptr<ConsoleFunction> function_;
};

class EngineScriptHost final : public EngineScriptContext {
 public:
  explicit EngineScriptHost(std::unique_ptr<QuillonScriptContext> context)
      : owned_(std::move(context)), context_(*owned_), rootModule_(context_) {
    QuillonScriptContext::SetGlobal(&context_);
    // The engine writes a listing of every compile.
    context_.SetListing(true);
    // Console lines reach the scripts' globals and functions.
    if (Engine* const engine = GetEngine()) {
      // The handler learns its engine and host before it is registered, so no event finds it
      // without them.
      TheScriptConsoleHandler().Set(engine, this);
      consoleConnected_ = engine->AddEventHandler(&TheScriptConsoleHandler());
      if (EventHandler* const handler = gScriptEventHandler.load()) {
        // Remembered only when the engine accepted it, so the destructor removes just what was
        // added.
        eventHandler_ = engine->AddEventHandler(handler) ? handler : nullptr;
      }
    }
  }
  ~EngineScriptHost() override {
    if (eventHandler_ != nullptr) {
      // The engine is looked up again because it may no longer be there when the host ends.
      if (Engine* const engine = GetEngine()) engine->RemoveEventHandler(eventHandler_);
    }
    if (consoleConnected_) {
      if (Engine* const engine = GetEngine()) engine->RemoveEventHandler(&TheScriptConsoleHandler());
      TheScriptConsoleHandler().Set(nullptr, nullptr);
    }
    // Another context may have been published since; only this host's own is withdrawn.
    if (QuillonScriptContext::Global() == &context_) QuillonScriptContext::SetGlobal(nullptr);
  }
  EngineScriptHost(const EngineScriptHost&) = delete;
  EngineScriptHost& operator=(const EngineScriptHost&) = delete;

  void SetFrameTime(double milliseconds) override {
    // Milliseconds become seconds: 20 is stored as 0.02.
    StoreScriptFrameTime(context_, milliseconds / 1000.0);
  }
  void ResetFrameCounters() override {}
  void SetProfiling(bool on) override { context_.SetProfiling(on); }
  void SetDebuggerHost(const std::string& host) override { context_.SetDebuggerHost(host); }
  void RegisterEngineTypes() override { context_.RegisterEngineTypes(); }
  // The root module; the console does not reach child modules yet.
  std::vector<ScriptConsoleModule*> ConsoleModules() override { return {&rootModule_}; }

  QuillonScriptContext& Context() { return context_; }

 private:
  // The context is the engine's: references that projects took do not
  // keep it beyond the engine.
  std::unique_ptr<QuillonScriptContext> owned_;
  // Declared after owned_ and before rootModule_, since members initialize in this order and each
  // needs the one before.
  QuillonScriptContext& context_;
  ConsoleModule rootModule_;
  bool consoleConnected_ = false;
  EventHandler* eventHandler_ = nullptr;
};

}  // namespace

std::unique_ptr<EngineScriptContext> CreateEngineScriptContext(IStaticBuffer&) {
  // The context gets a pool of its own; the engine's buffer is not used for it.
  return std::make_unique<EngineScriptHost>(std::make_unique<QuillonScriptContext>(
      CreateStaticBuffer(kDefaultScriptMemorySize, false)));
}

void InstallEngineScriptContextFactory(EventHandler* scriptEventHandler) {
  // Stored before the factory is set, so the first host made already finds the handler.
  gScriptEventHandler.store(scriptEventHandler);
  SetScriptContextFactory(&CreateEngineScriptContext);
}

QuillonScriptContext* HostedContext(EngineScriptContext* context) {
  // Gives null for a null pointer and for a context of another implementation.
  auto* const host = dynamic_cast<EngineScriptHost*>(context);
  return host != nullptr ? &host->Context() : nullptr;
}

}  // namespace zrn
