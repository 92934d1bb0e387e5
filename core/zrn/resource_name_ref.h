#pragma once
// A resource name: the name's text and its 64-bit resource id, shared by
// reference count. A name may carry its id in front of the path as a brace
// group of upper-case hexadecimal digits ("{1A2B}ui/a.layout"); without one
// the id is the case-folded 64-bit hash of the text. Backslashes of the text
// are kept as forward slashes; the id is taken before that conversion.
//
// The text never changes after construction, so names are shared between
// threads that only hold references. A name made from its text alone hashes
// it on the first ask for its id (most names a material file makes are never
// asked); threads asking at once work out the same id.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace zrn {

class ResourceNameRef {
 public:
  ResourceNameRef(const ResourceNameRef&) = delete;
  ResourceNameRef& operator=(const ResourceNameRef&) = delete;

  // A new name holding one reference, or null for a null or empty text.
  static ResourceNameRef* FromName(const char* text);
  // The whole text with an explicit id; null for a null or empty text.
  static ResourceNameRef* FromIdAndName(uint64_t id, const char* text);
  // The text: null for a null name.
  static const char* GetName(const ResourceNameRef* name) {
    return name != nullptr ? name->TextData() : nullptr;
  }

  uint64_t Id() const {
    return idKnown_.load(std::memory_order_acquire) ? id_.load(std::memory_order_relaxed)
                                                    : TakeId();
  }
  // Zero-terminated.
  std::string_view Text() const { return {TextData(), size_}; }

  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  // Answers the count left; at zero the name is gone.
  int32_t Release() const;
  int32_t RefCount() const { return count_.load(std::memory_order_acquire); }

  // How many names are alive in the process.
  static int64_t LiveCount();

 private:
  // The text lies right behind the name, in its one allocation.
  static ResourceNameRef* Make(uint64_t id, std::string_view text);
  // With the id the text's hash, taken when first asked for.
  static ResourceNameRef* MakeHashed(std::string_view text);
  ResourceNameRef(uint64_t id, bool idKnown, uint32_t size)
      : id_(id), size_(size), idKnown_(idKnown) {}
  uint64_t TakeId() const;
  ~ResourceNameRef() = default;
  const char* TextData() const { return reinterpret_cast<const char*>(this + 1); }

  mutable std::atomic<uint64_t> id_;
  uint32_t size_;
  mutable std::atomic<int32_t> count_{1};
  mutable std::atomic<bool> idKnown_;
};

// When the text starts with "{", upper-case hexadecimal digits and "}": the
// position after "}" with the id stored (the last 16 digits count). Null,
// the id untouched, for anything else.
const char* ParseResourceGuid(uint64_t& id, const char* text);

// The id a name of that text gets without a leading brace group: the brace
// group that starts at the second character, else the name hash.
uint64_t ResourceIdFromName(const char* text);

// The id in upper-case hexadecimal without leading zeros ("0" for 0).
std::string ResourceIdToText(uint64_t id);

// A handle holding one reference to a name; null is no name.
class ResourceName {
 public:
  ResourceName() = default;
  // Takes over the reference the caller holds.
  static ResourceName Adopt(const ResourceNameRef* name) {
    ResourceName handle;
    handle.name_ = name;
    return handle;
  }
  static ResourceName FromName(const char* text) { return Adopt(ResourceNameRef::FromName(text)); }

  ResourceName(const ResourceName& other) : name_(other.name_) {
    if (name_ != nullptr) name_->AddRef();
  }
  ResourceName& operator=(const ResourceName& other) {
    if (other.name_ != nullptr) other.name_->AddRef();
    Reset();
    name_ = other.name_;
    return *this;
  }
  ResourceName(ResourceName&& other) noexcept : name_(other.name_) { other.name_ = nullptr; }
  ResourceName& operator=(ResourceName&& other) noexcept {
    if (this != &other) {
      Reset();
      name_ = other.name_;
      other.name_ = nullptr;
    }
    return *this;
  }
  ~ResourceName() { Reset(); }

  void Reset() {
    if (name_ != nullptr) name_->Release();
    name_ = nullptr;
  }
  const ResourceNameRef* Get() const { return name_; }
  bool IsNull() const { return name_ == nullptr; }
  // The text, null for no name.
  const char* Name() const { return ResourceNameRef::GetName(name_); }
  uint64_t Id() const { return name_ != nullptr ? name_->Id() : 0; }

 private:
  const ResourceNameRef* name_ = nullptr;
};

}  // namespace zrn
