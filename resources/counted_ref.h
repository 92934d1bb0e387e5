#pragma once
// An owning handle of one reference to a counted object (a type with AddRef
// and Release, which deletes itself when the last reference goes).

#include <utility>

namespace zrn {

template <typename Counted>
class CountedRef {
 public:
  CountedRef() = default;
  // Takes over the reference the caller holds.
  static CountedRef Adopt(Counted* object) {
    CountedRef handle;
    handle.object_ = object;
    return handle;
  }
  // Adds a reference of its own.
  static CountedRef Share(Counted* object) {
    if (object != nullptr) object->AddRef();
    return Adopt(object);
  }
  CountedRef(const CountedRef& other) : object_(other.object_) {
    if (object_ != nullptr) object_->AddRef();
  }
  CountedRef& operator=(const CountedRef& other) {
    CountedRef copy(other);
    std::swap(object_, copy.object_);
    return *this;
  }
  CountedRef(CountedRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  CountedRef& operator=(CountedRef&& other) noexcept {
    CountedRef moved(std::move(other));
    std::swap(object_, moved.object_);
    return *this;
  }
  ~CountedRef() { Reset(); }

  void Reset() {
    if (Counted* const object = std::exchange(object_, nullptr)) object->Release();
  }
  // Hands the reference to the caller.
  Counted* Detach() { return std::exchange(object_, nullptr); }
  Counted* Get() const { return object_; }
  Counted* operator->() const { return object_; }
  Counted& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  Counted* object_ = nullptr;
};

}  // namespace zrn
