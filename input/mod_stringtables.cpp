/*
 * Loads three stringtable.csv files from a mod's folder, or from relative paths when there is no
 * mod, and reports whether enough of them loaded.
 */
#include "input/mod_stringtables.h"

#include "banks/mod_registry.h"
#include "banks/stringtable/stringtable_loader.h"

namespace {

constexpr PreprocessorDefine kDefines[] = {{"TOLK", "1"}, {"TOLK2", "1"}, {nullptr, nullptr}};

bool LoadSource(const std::string& directory, const char* source) {
  const std::string folder = directory.empty() ? std::string(source) : directory + "/" + source;
  const std::string file = folder + "/stringtable.csv";
  return LoadStringtable("Global", file.c_str(), 0.0f, false, kDefines);
}

}  // namespace

bool LoadModStringtables(const std::string& directory) {
  // The three loads run before the results are combined, so a missing "bin" cannot short-circuit
  // the loading of the others.
  const bool bin = LoadSource(directory, "bin");
  const bool core = LoadSource(directory, "languageCore");
  const bool coreH = LoadSource(directory, "languageCore_H");
  return coreH && (bin || core);
}

bool LanguagePackageLoader::Load(const ModEntry* mod) {
  return LoadModStringtables(mod != nullptr ? std::string(mod->folder.CStr()) : std::string());
}
