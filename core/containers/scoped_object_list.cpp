/*
 * Open scopes form a chain through enclosing_, headed by gInnermost. The constructor pushes and
 * the destructor pops, so scopes must close in reverse order of opening.
 */
#include "core/containers/scoped_object_list.h"

namespace {

ScopedObjectList* gInnermost = nullptr;

}  // namespace

// The flag is kept only when an enclosing scope exists, so the destructor can use enclosing_
// without a null check.
ScopedObjectList::ScopedObjectList(bool handToParent)
    : enclosing_(gInnermost), handToParent_(handToParent && gInnermost != nullptr) {
  gInnermost = this;
}

ScopedObjectList::~ScopedObjectList() {
  gInnermost = enclosing_;
  if (handToParent_ && !objects_.Empty()) {
    objects_.SpliceTo(enclosing_->objects_);
  } else {
    // Each object unlinks itself as it dies.
    while (ErrorInfo* const object = First()) delete object;
  }
  objects_.Forget();
  enclosing_ = nullptr;
}

ScopedObjectList* ScopedObjectList::Innermost() {
  return gInnermost;
}

void ScopedObjectList::Append(std::unique_ptr<ErrorInfo> object) {
  if (object != nullptr) objects_.Append(*object.release());
}

std::unique_ptr<ErrorInfo> ScopedObjectList::Unlink(ErrorInfo* object) {
  if (object != nullptr) object->Unlink();
  return std::unique_ptr<ErrorInfo>(object);
}
