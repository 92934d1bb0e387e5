#pragma once
// The root class of one configuration file. Its name is the file's path, so
// it begins every context text. It owns the evaluator that converts the
// file's text and expression values, and keeps the list of its classes that
// nobody holds and that could be read again from their source.

#include <cstdint>
#include <memory>

#include "config/param_class.h"

class Evaluator;
class GameVarSpace;
class GameDataNamespace;

class ParamFile : public ParamClass {
 public:
  explicit ParamFile(const char* name = nullptr);
  ~ParamFile() override;

  size_t GetObjectSize() const override { return sizeof(*this); }
  ParamFile* GetParamFile() override { return this; }
  // Every class gives up its links to base and enclosing classes, the members
  // are destroyed, the name emptied, the evaluator destroyed and the source
  // released.
  void Clear() override;
  void SetName(const char* name) { ParamEntry::SetName(RString(name)); }

  // The evaluator, created through the installed factory on first use; null
  // only when the factory gives none.
  Evaluator* GetEvaluator();
  // Replaces the evaluator with a new one over the given variable space and
  // namespace, as each load does.
  Evaluator* CreateEvaluator(GameVarSpace* parent, GameDataNamespace* space);
  void SetEvaluator(std::unique_ptr<Evaluator> evaluator);

  // The unload list, oldest first.
  int32_t GetUnloadListCount() const { return unloadCount_; }
  const ParamClass* GetOldestUnloadable() const { return unloadHead_; }
  float GetReleasePriority() const { return 0.2f; }
  size_t GetUnloadableMemory() const { return static_cast<size_t>(unloadCount_) * 200; }

 private:
  friend class ParamClass;

  void AppendToUnloadList(const ParamClass& entry);
  void RemoveFromUnloadList(const ParamClass& entry);
  void EmptyUnloadList();

  std::unique_ptr<Evaluator> evaluator_;
  const ParamClass* unloadHead_ = nullptr;
  const ParamClass* unloadTail_ = nullptr;
  int32_t unloadCount_ = 0;
};
