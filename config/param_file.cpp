#include "config/param_file.h"

#include "config/evaluator.h"
#include "config/param_arena.h"

ParamFile::ParamFile(const char* name) : ParamClass(name) {}

ParamFile::~ParamFile() {
  Clear();
  EmptyUnloadList();
}

void ParamFile::Clear() {
  ReleaseLinksRecursive();
  DestroyMembers();
  // After the members: the arena holds the parsed ones.
  arena_.reset();
  ParamEntry::SetName(RString());
  evaluator_.reset();
  LeaveUnloadList();
  ReleaseSource();
}

void ParamFile::ArenaRelease::operator()(ParamArena* arena) const {
  arena->Abandon();
}

ParamArena& ParamFile::GetArena() {
  if (arena_ == nullptr) arena_.reset(ParamArena::Create());
  return *arena_;
}

size_t ParamFile::GetMemoryUsed() const {
  size_t bytes = ParamClass::GetMemoryUsed();
  if (arena_ != nullptr) bytes += arena_->GetMemoryUsed() - arena_->GetAllocatedBytes();
  return bytes;
}

Evaluator* ParamFile::GetEvaluator() {
  if (evaluator_ == nullptr) evaluator_ = EvaluatorFactory().CreateEvaluator(nullptr, nullptr, 1);
  return evaluator_.get();
}

Evaluator* ParamFile::CreateEvaluator(GameVarSpace* parent, GameDataNamespace* space) {
  evaluator_ = EvaluatorFactory().CreateEvaluator(parent, space, 1);
  return evaluator_.get();
}

void ParamFile::SetEvaluator(std::unique_ptr<Evaluator> evaluator) {
  evaluator_ = std::move(evaluator);
}

void ParamFile::AppendToUnloadList(const ParamClass& entry) {
  entry.unloadPrev_ = unloadTail_;
  entry.unloadNext_ = nullptr;
  entry.unloadList_ = this;
  if (unloadTail_ != nullptr) {
    unloadTail_->unloadNext_ = &entry;
  } else {
    unloadHead_ = &entry;
  }
  unloadTail_ = &entry;
  ++unloadCount_;
}

void ParamFile::RemoveFromUnloadList(const ParamClass& entry) {
  if (entry.unloadList_ != this) return;
  if (entry.unloadPrev_ != nullptr) {
    entry.unloadPrev_->unloadNext_ = entry.unloadNext_;
  } else {
    unloadHead_ = entry.unloadNext_;
  }
  if (entry.unloadNext_ != nullptr) {
    entry.unloadNext_->unloadPrev_ = entry.unloadPrev_;
  } else {
    unloadTail_ = entry.unloadPrev_;
  }
  entry.unloadPrev_ = nullptr;
  entry.unloadNext_ = nullptr;
  entry.unloadList_ = nullptr;
  --unloadCount_;
}

void ParamFile::EmptyUnloadList() {
  while (unloadHead_ != nullptr) RemoveFromUnloadList(*unloadHead_);
}
