#pragma once
// The merged configuration of one model: its own ".cfg" beside it on top of
// the files of the folders above it (each folder's "N.cfg", else its
// "model.cfg"; a class "root" stops the walk upward), with the model's
// class in "CfgModels" and the "CfgSkeletons" class picked out of it.

#include <string>

#include "config/param_entry_ptr.h"
#include "config/param_file.h"

class GameVarSpace;

// Where the files come from: the banks and the data folder by default.
class ModelConfigFiles {
 public:
  virtual ~ModelConfigFiles() = default;
  // Parses the file into the (empty) configuration; a file that does not
  // exist leaves it empty.
  virtual void Parse(ParamFile& into, const std::string& path, GameVarSpace* parseContext) const;
};

// The files the configurations are read from when no files are given:
// the installed ones (tests, fuzzing), else the banks and the data folder.
// Installing returns the previous files (null for the default).
const ModelConfigFiles* InstallModelConfigFiles(const ModelConfigFiles* files);

class ModelConfig : public ParamFile {
 public:
  // The longest configuration path built; a model whose paths do not fit
  // is refused with a report and gets an empty configuration.
  static constexpr size_t kMaxPathLength = 1023;

  // The configuration of the model at the bank path (backslashes); an
  // empty path, or one that leaves the banks, gives an empty one.
  ModelConfig(const char* modelPath, GameVarSpace* parseContext, const ModelConfigFiles& files);
  ModelConfig(const char* modelPath, GameVarSpace* parseContext);
  ~ModelConfig() override;

  const ParamEntryPtr& GetModelClass() const { return modelClass_; }
  const ParamEntryPtr& GetSkeletonsClass() const { return cfgSkeletons_; }
  const ParamEntryPtr& GetModelsClass() const { return cfgModels_; }
  GameVarSpace* ParseContext() const { return parseContext_; }

 private:
  void LoadFolderChain(const std::string& folder, const ModelConfigFiles& files);
  void ResolveClasses(const std::string& modelPath);

  GameVarSpace* parseContext_;
  ParamEntryPtr cfgModels_;
  ParamEntryPtr cfgSkeletons_;
  ParamEntryPtr modelClass_;
};

// The model's class name: its file name without the folder, cut at the first
// '.', each of " -/()" replaced by '_'.
std::string ModelClassName(const std::string& modelPath);
