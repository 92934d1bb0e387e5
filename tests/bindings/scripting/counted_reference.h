#pragma once
// A counted reference to a script object as a script passes one to a
// native, held for as long as it lives.

#include "src/script/vm/weak_ptr.h"

namespace game::test {

class Counted {
 public:
  explicit Counted(zrn::WeakPtrBase* target) { zrn::WeakPtrTracker::Acquire(tracker_, target); }
  ~Counted() {
    if (tracker_ != nullptr) tracker_->Release();
  }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  void* Cell() { return &tracker_; }

 private:
  zrn::WeakPtrTracker* tracker_ = nullptr;
};

}  // namespace game::test
