#include "config/code_readers.h"

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"

namespace {

ConfigCodeCompiler* installedCompiler = nullptr;

}  // namespace

ConfigCodeCompiler* GetConfigCodeCompiler() {
  return installedCompiler;
}

ConfigCodeCompiler* InstallConfigCodeCompiler(ConfigCodeCompiler* compiler) {
  ConfigCodeCompiler* const previous = installedCompiler;
  installedCompiler = compiler;
  return previous;
}

void CompileConfigCode(const char* text, ConfigCode& code) {
  if (installedCompiler == nullptr) return;
  const std::unique_ptr<ConfigCodeScope> scope = installedCompiler->OpenScope();
  if (scope != nullptr) scope->CompileText(text, code);
}

void ReadCode(const ParamEntry& entry, const char* name, RString& text, ConfigCode& code) {
  const ParamEntryPtr member = entry.FindEntry(name);
  if (!member) return;
  text = member->GetValueText();
  CompileConfigCode(text.CStr(), code);
}

void ReadTextList(const ParamEntry& entry, const char* name, AutoArray<RString>& list) {
  const ParamEntryPtr member = entry.FindEntry(name);
  if (!member || !member->IsArray()) return;
  const int count = member->GetSize();
  list.Resize(count);
  for (int i = 0; i < count; ++i) list[i] = member->GetItem(i).GetValue();
}
