/*
 * Flattens an inheritance chain into one sequence: index_ counts through the members of current_,
 * StepIntoBases swaps current_ for its base when the index runs out, and start_ stays put as the
 * class that lookups begin from.
 */
#include "config/param_class_iterator.h"

namespace {

// The members as stored, without the warnings a declared-only class gives.
int MemberCount(const ParamClass& walked) {
  return walked.ParamClass::GetEntryCount();
}
ParamEntryPtr Member(const ParamClass& walked, int index) {
  return walked.ParamClass::GetEntryByIndex(index);
}

}  // namespace

ParamClass::Iterator<1, FilterNone>::Iterator(const ParamEntryPtr& start)
    : current_(start), start_(start) {
  Next();
}

void ParamClass::Iterator<1, FilterNone>::StepIntoBases() {
  // Loops because a base can be empty too: with 2, 0 and 3 members, index 2 passes the second
  // class and ends at 0 in the third.
  for (;;) {
    const ParamClass* const walked = current_->GetClassInterface();
    if (walked == nullptr || index_ < MemberCount(*walked)) return;
    ParamEntryPtr base = walked->GetBase();
    // The index stays at the member count, which IsValid reads as the end.
    if (!base) return;
    current_ = std::move(base);
    index_ = 0;
  }
}

void ParamClass::Iterator<1, FilterNone>::Next() {
  ++index_;
  if (!WalkingClass()) return;
  StepIntoBases();
  const ParamClass* const start = start_->GetClassInterface();
  for (;;) {
    const ParamClass* const walked = current_->GetClassInterface();
    if (index_ >= MemberCount(*walked)) return;
    const ParamEntryPtr member = Member(*walked, index_);
    const ParamEntryPtr seen = start->FindEntry(member->GetName().CStr());
    // Compares entries, not names: a hidden member's name leads to another entry.
    if (seen.GetPointer() == member.GetPointer()) return;
    ++index_;
    StepIntoBases();
  }
}

bool ParamClass::Iterator<1, FilterNone>::IsValid() const {
  if (!current_.IsValid()) return false;
  if (!WalkingClass()) return index_ == 0;
  return index_ < MemberCount(*current_->GetClassInterface());
}

ParamEntryPtr ParamClass::Iterator<1, FilterNone>::Current() const {
  if (!WalkingClass()) return current_;
  ParamEntryPtr member = Member(*current_->GetClassInterface(), index_);
  return member;
}
