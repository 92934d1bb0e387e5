#pragma once
// Walks the members of a class and then those of its base classes, skipping
// every member hidden by a member of the same name seen from the start class.
// A value or array entry is walked as itself, once. Changing the tree while a
// walk runs is not supported.
//
//   for (ParamClass::Iterator<1, FilterNone> it(entry); it; it.Next()) use(it.Current());

#include "config/param_class.h"
#include "config/param_entry_ptr.h"

template <>
class ParamClass::Iterator<1, FilterNone> {
 public:
  explicit Iterator(const ParamEntryPtr& start);
  virtual ~Iterator() = default;

  virtual void Next();
  bool IsValid() const;
  explicit operator bool() const { return IsValid(); }
  // {class walked, member}; the entry itself when a non-class is walked.
  ParamEntryPtr Current() const;

 private:
  bool WalkingClass() const { return current_.IsValid() && current_->IsClass(); }
  // Moves to the base while the index is past the current class's members.
  void StepIntoBases();

  ParamEntryPtr current_;
  ParamEntryPtr start_;
  int index_ = -1;
};

using ParamClassIterator = ParamClass::Iterator<1, FilterNone>;
