/*
 * Compiles in-memory sources with a tokenizer and compiler that live for one call, and finds or
 * runs the module's functions and globals by name. Messages, listing and initialiser names are
 * gathered through callbacks and kept as copies in the returned struct, while the module is only
 * pointed to.
 */
#include "tests/src/script/support/compile_source.h"

#include <cstring>
#include <sstream>

#include "src/script/vm/bytecode_listing.h"

namespace zrn::test {

CompiledModule CompileSource(ScriptContext& context, ScriptModule* parent,
                             const std::vector<SourceFile>& sources, bool run) {
  ScriptModule* const module =
      context.CreateModule("test", parent != nullptr ? parent : &context, 1u << 20);
  return CompileInto(context, *module, sources, run);
}

CompiledModule CompileInto(ScriptContext& context, ScriptModule& module,
                           const std::vector<SourceFile>& sources, bool run) {
  CompiledModule result;
  CollectedMessages messages;
  CParser tokenizer;
  tokenizer.SetErrorHandler(&messages);
  for (const SourceFile& source : sources) {
    tokenizer.AddSource(source.name.c_str(), source.text.c_str(),
                        static_cast<uint32_t>(source.text.size()));
  }
  result.module = &module;
  ScriptCompiler compiler;
  compiler.Init();
  // Without run, the callback stands in for running an initialiser and just notes its name. It has
  // to be set before CompileModule, which is when result gets filled.
  if (!run) {
    compiler.SetInitialiserRunner(
        [](ScriptModule&, FunctionRecord& function, Class*, void* user) {
          static_cast<CompiledModule*>(user)->initialisers.emplace_back(function.name);
        },
        &result);
  }
  std::ostringstream listing;
  BytecodeListing lister(listing, *result.module);
  compiler.SetListingHook(
      [](void* user, const ScriptCompiler& compiler, const FunctionRecord& function,
         const uint8_t* code, uint32_t size) {
        const Class* owner = nullptr;
        // The hook is given no class, so the owner is searched among the methods of the module's
        // classes; it stays null for a global function.
        for (VarType* type : compiler.Module()->Types()) {
          if (type->Kind() != kKindClass) continue;
          for (const FunctionRecord* method : type->Functions()) {
            if (method == &function) owner = static_cast<const Class*>(type);
          }
        }
        static_cast<BytecodeListing*>(user)->ListFunction(owner, function, code, size);
      },
      &lister);
  result.ok = compiler.CompileModule(tokenizer, context, *result.module);
  result.listing = listing.str();
  result.errors = messages.errors;
  result.warnings = messages.warnings;
  return result;
}

}  // namespace zrn::test

namespace zrn::test {

// Runs the first function of that name. A missing function or thread is also reported as text, so
// only an empty string means success.
std::string RunGlobal(ScriptContext& context, ScriptModule& module, const char* name) {
  const std::vector<FunctionRecord*>& functions = module.Functions();
  for (size_t i = 0; i < functions.size(); ++i) {
    if (std::strcmp(functions[i]->name, name) != 0) continue;
    ScriptThread* const thread = context.NewThread(false, module);
    if (thread == nullptr) return "no thread";
    // Clearing first keeps an earlier error out of the answer.
    context.ClearErrorFlag();
    // Functions are numbered from 1, so list index 0 runs as number 1.
    module.RunFunction(*thread, static_cast<uint32_t>(i + 1), nullptr, nullptr, nullptr);
    std::string error = context.ErrorFlag() ? context.LastError() : "";
    context.EndCurrentThread();
    return error;
  }
  return std::string("no function ") + name;
}

// Null when no function has that name.
Variable* ResultOf(ScriptModule& module, const char* name) {
  for (FunctionRecord* function : module.Functions()) {
    if (std::strcmp(function->name, name) == 0) return function->result;
  }
  return nullptr;
}

// Gives the module's own record, not a copy, or null when no global matches.
Variable* GlobalOf(ScriptModule& module, const char* name) {
  for (Variable* global : module.Globals()) {
    if (std::strcmp(global->name, name) == 0) return global;
  }
  return nullptr;
}

}  // namespace zrn::test
