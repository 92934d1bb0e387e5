#pragma once
// An object kept alive by a count of references: one reference belongs to
// its creator, and the release of the last one ends it. Modules are counted
// this way next to being script instances.

#include <atomic>
#include <cstdint>

namespace zrn {

class BaseCountObject {
 public:
  BaseCountObject() = default;
  virtual ~BaseCountObject() = default;
  BaseCountObject(const BaseCountObject&) = delete;
  BaseCountObject& operator=(const BaseCountObject&) = delete;

  // Drops one reference; the last one deletes the object.
  virtual void ReleaseRef() {
    if (DropRef()) delete this;
  }

  void AddRef() { count_.fetch_add(1, std::memory_order_acq_rel); }
  int32_t RefCount() const { return count_.load(std::memory_order_acquire); }

 protected:
  // Lowers the count; true when that was the last reference.
  bool DropRef() { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }

 private:
  std::atomic<int32_t> count_{1};
};

}  // namespace zrn
