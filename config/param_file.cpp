/*
 * Manages what a file's root class owns: its arena and evaluator, made on first use, and the list
 * of its unloadable classes. That list is linked through the classes themselves, oldest at the
 * head, so one can leave it without a search. Clear keeps the arena until the members are gone,
 * and the destructor then detaches whatever is still listed.
 */
#include "config/param_file.h"

#include "config/evaluator.h"
#include "config/param_arena.h"
#include "config/param_teardown.h"

ParamFile::ParamFile(const char* name) : ParamClass(name) {}

ParamFile::~ParamFile() {
  Clear();
  EmptyUnloadList();
}

void ParamFile::Clear() {
  // What the one walk leaves: the file's own links, and the rest of the tree
  // when it stopped early.
  {
    // Gives up the references it holds as it goes, before the arena is let
    // go below.
    ParamTeardown teardown(arena_.get(), *this);
    if (!DestroyMembersReleasingLinks(teardown)) ForgetFile(*this);
  }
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
  if (arena_ != nullptr) {
    // The base count already covers the nodes, so only the rest is added: blocks of 4096 bytes
    // with 3000 handed out add 1096, plus the names.
    bytes += arena_->GetMemoryUsed() - arena_->GetAllocatedBytes() + arena_->GetNamesMemoryUsed();
  }
  return bytes;
}

Evaluator* ParamFile::GetEvaluator() {
  if (evaluator_ == nullptr) evaluator_ = EvaluatorFactory().CreateEvaluator(nullptr, nullptr, 1);
  return evaluator_.get();
}

Evaluator* ParamFile::CreateEvaluator(GameVarSpace* parent, GameDataNamespace* space) {
  // The assignment destroys the previous evaluator, so pointers GetEvaluator returned earlier must
  // not be used after this.
  evaluator_ = EvaluatorFactory().CreateEvaluator(parent, space, 1);
  return evaluator_.get();
}

void ParamFile::SetEvaluator(std::unique_ptr<Evaluator> evaluator) {
  evaluator_ = std::move(evaluator);
}

// The entry must not be in a list yet: its links are overwritten without being read.
void ParamFile::AppendToUnloadList(const ParamClass& entry) {
  ParamClassUnloadLinks& links = entry.UnloadLinks();
  links.prev = unloadTail_;
  links.next = nullptr;
  links.list = this;
  if (unloadTail_ != nullptr) {
    unloadTail_->extras_->unload.next = &entry;
  } else {
    unloadHead_ = &entry;
  }
  unloadTail_ = &entry;
  ++unloadCount_;
}

void ParamFile::RemoveFromUnloadList(const ParamClass& entry) {
  // A class listed by another file is left alone, as unlinking it here would upset this file's
  // ends and count.
  if (!entry.IsInUnloadList() || entry.extras_->unload.list != this) return;
  ParamClassUnloadLinks& links = entry.extras_->unload;
  if (links.prev != nullptr) {
    links.prev->extras_->unload.next = links.next;
  } else {
    unloadHead_ = links.next;
  }
  if (links.next != nullptr) {
    links.next->extras_->unload.prev = links.prev;
  } else {
    unloadTail_ = links.prev;
  }
  links.prev = nullptr;
  links.next = nullptr;
  links.list = nullptr;
  --unloadCount_;
}

void ParamFile::EmptyUnloadList() {
  while (unloadHead_ != nullptr) RemoveFromUnloadList(*unloadHead_);
}
