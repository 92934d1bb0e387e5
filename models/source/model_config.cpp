/*
 * Builds a model's configuration by parsing the ".cfg" files on the way up its folders and merging
 * them into one ParamFile, the outermost first and the model's own file last, so that the nearest
 * setting wins. The constructor drives it all: it checks the path, parses the own file, lets
 * LoadFolderChain merge the folders, applies the own file on top and has ResolveClasses pick out
 * the classes. Files are read through a ModelConfigFiles object, either passed in or taken from a
 * process-wide atomic pointer.
 */
#include "models/source/model_config.h"

#include <atomic>
#include <memory>
#include <vector>

#include "config/global_config.h"
#include "core/diagnostics.h"
#include "models/shape_bank.h"

namespace model_config {

// The folder's own name: its last element, cut at its first '.'.
std::string FolderName(const std::string& folder) {
  // The folder must be non-empty and end in a backslash; an empty one would wrap the unsigned
  // size. For "a\b.c\" end is 5 and previous is 1, so the element is "b.c" and the result "b". A
  // lone backslash gives an empty name.
  const size_t end = folder.size() - 1;
  const size_t previous = folder.rfind('\\', end - 1);
  const size_t start = previous == std::string::npos || end == 0 ? 0 : previous + 1;
  std::string name = folder.substr(start, end - start);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

// The folder above one ending in a backslash; empty at the top.
std::string ParentFolder(const std::string& folder) {
  if (folder.size() < 2) return {};
  // The search starts before the closing backslash: "a\b\" gives "a\", and "a\" gives the empty
  // text that ends the walk in LoadFolderChain.
  const size_t previous = folder.rfind('\\', folder.size() - 2);
  return previous == std::string::npos ? std::string() : folder.substr(0, previous + 1);
}

bool HasClass(const ParamClass& file, const char* name) {
  const ParamEntryPtr entry = file.FindEntry(name);
  return entry && entry->IsClass();
}

ParamEntryPtr ClassIn(const ParamEntryPtr& container, const std::string& name) {
  if (!container) return {};
  ParamEntryPtr entry = container->FindEntry(name.c_str());
  return entry && entry->IsClass() ? entry : ParamEntryPtr();
}

ParamEntryPtr ClassOf(const ParamClass& file, const char* name) {
  ParamEntryPtr entry = file.FindEntry(name);
  return entry && entry->IsClass() ? entry : ParamEntryPtr();
}

bool Fits(const std::string& path) {
  if (path.size() <= ModelConfig::kMaxPathLength) return true;
  LstF("Model configuration path too long: %s", path.c_str());
  return false;
}

}  // namespace model_config

void ModelConfigFiles::Parse(ParamFile& into, const std::string& path, GameVarSpace* parseContext) const {
  into.Parse(path.c_str(), nullptr, parseContext);
}

std::string ModelClassName(const std::string& modelPath) {
  const size_t slash = modelPath.rfind('\\');
  std::string name = slash == std::string::npos ? modelPath : modelPath.substr(slash + 1);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  for (char& c : name) {
    // The name is already cut, so only the part before the first '.' is changed: "a\my-house
    // (2).p3d" becomes "my_house__2_".
    if (c == ' ' || c == '-' || c == '/' || c == '(' || c == ')') c = '_';
  }
  return name;
}

namespace model_config {

// The pointer is not owned: whoever installs an object keeps it alive while configurations may
// still be read through it. The release on exchange and the acquire on load let another thread see
// the object fully built.
std::atomic<const ModelConfigFiles*> installedFiles{nullptr};

const ModelConfigFiles& CurrentFiles() {
  static const ModelConfigFiles bankFiles;
  const ModelConfigFiles* const files = installedFiles.load(std::memory_order_acquire);
  return files != nullptr ? *files : bankFiles;
}

}  // namespace model_config

const ModelConfigFiles* InstallModelConfigFiles(const ModelConfigFiles* files) {
  return model_config::installedFiles.exchange(files, std::memory_order_acq_rel);
}

ModelConfig::ModelConfig(const char* modelPath, GameVarSpace* parseContext)
    : ModelConfig(modelPath, parseContext, model_config::CurrentFiles()) {}

ModelConfig::ModelConfig(const char* modelPath, GameVarSpace* parseContext, const ModelConfigFiles& files)
    : parseContext_(parseContext) {
  const std::string path = modelPath != nullptr ? modelPath : "";
  if (path.empty()) return;
  // The files are looked for next to the model only: a model path that
  // leaves the banks names no configuration.
  if (!IsContainedModelName(path.c_str())) {
    LstF("Model configuration of %s not read: the path leaves the data", path.c_str());
    return;
  }
  const size_t slash = path.rfind('\\');
  const size_t dot = path.rfind('.');
  // A dot counts as the start of an extension only after the last backslash, so "a.b\tank" becomes
  // "a.b\tank.cfg". The cut is at the last dot, while ModelClassName cuts at the first: "x.y.p3d"
  // reads "x.y.cfg" but looks for class "x".
  const std::string ownPath =
      (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path) + ".cfg";
  if (!model_config::Fits(ownPath)) return;
  ParamFile own;
  files.Parse(own, ownPath, parseContext_);
  if (slash != std::string::npos) LoadFolderChain(path.substr(0, slash + 1), files);
  Update(own);
  ResolveClasses(path);
}

ModelConfig::~ModelConfig() {
  // The entries may point into this configuration, so they are released before the base class is
  // destroyed, the model's class ahead of the containers.
  modelClass_ = ParamEntryPtr();
  cfgSkeletons_ = ParamEntryPtr();
  cfgModels_ = ParamEntryPtr();
}

// Walks from the model's folder upwards until a file holds a class "root"
// (or the top "model.cfg" is reached), then merges outermost first, so that
// inner folders override outer ones.
void ModelConfig::LoadFolderChain(const std::string& start, const ModelConfigFiles& files) {
  std::vector<std::unique_ptr<ParamFile>> chain;
  std::string folder = start;
  for (;;) {
    const std::string ownName = folder + model_config::FolderName(folder) + ".cfg";
    const std::string shared = folder + "model.cfg";
    // A path that is too long ends the walk with nothing from the chain merged, not even files
    // already read.
    if (!model_config::Fits(ownName) || !model_config::Fits(shared)) return;
    auto file = std::make_unique<ParamFile>();
    files.Parse(*file, ownName, parseContext_);
    // A missing file and one without entries look the same here; both fall back to the shared
    // file, parsed into a fresh object.
    if (file->GetEntryCount() == 0) {
      file = std::make_unique<ParamFile>();
      files.Parse(*file, shared, parseContext_);
    }
    const bool root = model_config::HasClass(*file, "root");
    chain.push_back(std::move(file));
    if (root) break;
    folder = model_config::ParentFolder(folder);
    if (folder.empty()) {
      // The topmost "model.cfg" has no folder of its own and is the last candidate, so it is not
      // tested for "root".
      auto top = std::make_unique<ParamFile>();
      files.Parse(*top, "model.cfg", parseContext_);
      chain.push_back(std::move(top));
      break;
    }
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) Update(**it);
}

void ModelConfig::ResolveClasses(const std::string& modelPath) {
  const std::string className = ModelClassName(modelPath);
  const ParamEntryPtr models = model_config::ClassOf(*this, "CfgModels");
  // The order of preference is the class in the merged files, the class in the global
  // configuration, "default" in the merged files, then "default" in the global one. cfgModels_ is
  // set to the container that was searched for the chosen class.
  if (ParamEntryPtr found = model_config::ClassIn(models, className)) {
    modelClass_ = found;
    cfgModels_ = models;
  }
  // Skeletons come from the merged files alone, even when the model's class is then found in the
  // global configuration.
  cfgSkeletons_ = model_config::ClassOf(*this, "CfgSkeletons");
  if (modelClass_) return;
  const ParamEntryPtr mainModels = model_config::ClassOf(GlobalConfig(), "CfgModels");
  if (!mainModels) return;
  if (ParamEntryPtr found = model_config::ClassIn(mainModels, className)) {
    modelClass_ = found;
    cfgModels_ = mainModels;
  } else if (models) {
    modelClass_ = model_config::ClassIn(models, "default");
    cfgModels_ = models;
  } else {
    modelClass_ = model_config::ClassIn(mainModels, "default");
    cfgModels_ = mainModels;
  }
}
