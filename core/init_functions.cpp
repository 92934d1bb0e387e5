/*
 * Keeps start-up steps in a circular list linked through the records themselves, so registering
 * allocates nothing. The sentinel closes the ring, and a null next_ marks a record that is in no
 * list.
 */
#include "core/init_functions.h"

void InitFunctionRecord::Unlink() {
  if (next_ == nullptr) return;
  prev_->next_ = next_;
  next_->prev_ = prev_;
  prev_ = next_ = nullptr;
}

InitFunctionList::InitFunctionList() : sentinel_(0, nullptr) {
  sentinel_.prev_ = sentinel_.next_ = &sentinel_;
}

InitFunctionList::~InitFunctionList() {
  while (sentinel_.next_ != &sentinel_) sentinel_.next_->Unlink();
  sentinel_.prev_ = sentinel_.next_ = nullptr;
}

void InitFunctionList::Register(InitFunctionRecord& record) {
  // Must precede the search, which could otherwise stop at the record itself.
  record.Unlink();
  // With 100, 200 and 300 listed, a new 200 stops at the old 200 and goes before it.
  InitFunctionRecord* at = sentinel_.next_;
  while (at != &sentinel_ && at->priority_ < record.priority_) at = at->next_;
  record.next_ = at;
  record.prev_ = at->prev_;
  at->prev_->next_ = &record;
  at->prev_ = &record;
}

void InitFunctionList::Run() const {
  for (const InitFunctionRecord* record = sentinel_.next_; record != &sentinel_;
       record = record->next_) {
    if (record->function_ != nullptr) record->function_();
  }
}

InitFunctionList& TheInitFunctions() {
  static InitFunctionList list;
  return list;
}

void RegisterInitFunction(InitFunctionRecord& record) {
  TheInitFunctions().Register(record);
}

void RunInitFunctions() {
  TheInitFunctions().Run();
}
