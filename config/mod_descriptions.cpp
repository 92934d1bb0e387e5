/*
 * Finds a mod's class under "CfgMods", either in the merged configuration or in a file parsed for
 * the purpose, and wraps it for the bank layer. Both searches share FindModClass and return null
 * when a step fails; they differ in whether the wrapper also owns the parsed file.
 */
#include "config/mod_descriptions.h"

#include <memory>

#include "banks/mod_description.h"
#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"

namespace {

// One mod's class; keeps its file alive when it parsed one of its own.
class ConfigModClass : public ModDescriptionClass {
 public:
  ConfigModClass(ParamEntryPtr entry, std::unique_ptr<ParamFile> file)
      : file_(std::move(file)), entry_(std::move(entry)) {}

  bool Has(const char* key) const override {
    const ParamClass* const owner = entry_->GetClassInterface();
    return owner != nullptr && owner->FindEntry(key).IsValid();
  }
  RString ReadText(const char* key) const override { return entry_.GetEntry(key)->GetValueText(); }
  bool ReadBool(const char* key) const override { return entry_.GetEntry(key)->GetBool(); }

 private:
  // Declared before entry_ because members are destroyed in reverse order: the entry is released
  // while the file it points into still exists. It is null for a class of the merged
  // configuration.
  std::unique_ptr<ParamFile> file_;
  ParamEntryPtr entry_;
};

ParamEntryPtr FindModClass(const ParamClass& root, const char* directoryName) {
  const ParamEntryPtr mods = root.FindEntry("CfgMods");
  if (!mods || !mods->IsClass()) return ParamEntryPtr();
  const ParamEntryPtr mod = mods->GetClassInterface()->FindEntry(directoryName);
  if (!mod || !mod->IsClass()) return ParamEntryPtr();
  return mod;
}

class ConfigSource : public ModDescriptionSource {
 public:
  std::unique_ptr<ModDescriptionClass> FindInMergedConfig(const char* directoryName) override {
    ParamEntryPtr mod = FindModClass(GlobalConfig(), directoryName);
    if (!mod) return nullptr;
    return std::make_unique<ConfigModClass>(std::move(mod), nullptr);
  }

  std::unique_ptr<ModDescriptionClass> FindInFile(const char* path,
                                                  const char* directoryName) override {
    auto file = std::make_unique<ParamFile>();
    if (file->Parse(path) != LSOK) return nullptr;
    ParamEntryPtr mod = FindModClass(*file, directoryName);
    if (!mod) return nullptr;
    // Moving the unique_ptr leaves the ParamFile at its address, so the entry found in it stays
    // valid.
    return std::make_unique<ConfigModClass>(std::move(mod), std::move(file));
  }
};

}  // namespace

ModDescriptionSource& ConfigModDescriptions() {
  static ConfigSource source;
  return source;
}
