#pragma once
// Configured code: expression-language texts that entity and item types keep
// in their configuration classes and compile when they are read, and lists
// of texts. The expression engine installs the compiler; until it does,
// texts are read but nothing is compiled.

#include <memory>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class GameInstruction;
class ParamEntry;

// Compiled code of the expression engine: its instructions in order.
using ConfigCode = AutoArray<Ref<GameInstruction>>;

// One compile in a scope of its own: a temporary unnamed namespace and a
// local variable space whose parent is the running code's local variables,
// with an evaluation context bound to that space pushed. Destroying the scope
// pops the context, destroys the variable space and empties the namespace's
// variables, so that nothing a compile defines outlives it.
class ConfigCodeScope {
 public:
  virtual ~ConfigCodeScope() = default;
  // Compiles the text in the scope's namespace into the code.
  virtual void CompileText(const char* text, ConfigCode& code) = 0;
};

class ConfigCodeCompiler {
 public:
  virtual ~ConfigCodeCompiler() = default;
  virtual std::unique_ptr<ConfigCodeScope> OpenScope() = 0;
};

// The installed compiler, or null; installing returns the previous one.
ConfigCodeCompiler* GetConfigCodeCompiler();
ConfigCodeCompiler* InstallConfigCodeCompiler(ConfigCodeCompiler* compiler);

// Compiles the text in a scope of its own; without a compiler the code is
// left as it was.
void CompileConfigCode(const char* text, ConfigCode& code);

// When the class has the member: its value as text goes to the text and is
// compiled into the code. Otherwise both stay as they were.
void ReadCode(const ParamEntry& entry, const char* name, RString& text, ConfigCode& code);
// When the member is an array: the list becomes its items as texts.
// Otherwise the list stays as it was.
void ReadTextList(const ParamEntry& entry, const char* name, AutoArray<RString>& list);
