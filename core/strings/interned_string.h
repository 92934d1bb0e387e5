#pragma once
// A string whose block is shared through the global string bank: every
// interned holder of a text holds the same block, so two interned strings
// are equal exactly when they share it. The last holder to let go takes the
// text out of the bank.

#include <utility>

#include "core/strings/rstring.h"

class InternedString {
 public:
  InternedString() = default;
  explicit InternedString(const char* text);
  InternedString(const InternedString& other) = default;
  InternedString(InternedString&& other) noexcept = default;
  ~InternedString() { Release(); }

  InternedString& operator=(const InternedString& other) {
    InternedString copy(other);
    std::swap(handle_, copy.handle_);
    return *this;
  }
  InternedString& operator=(InternedString&& other) noexcept {
    InternedString taken(std::move(other));
    std::swap(handle_, taken.handle_);
    return *this;
  }
  InternedString& operator=(const char* text);

  // Takes the bank's block for the source's text (the empty text for a null
  // source).
  void AssignFrom(RString source);
  void AssignCopy(const RString& source) { AssignFrom(source); }
  void Release();

  const char* CStr() const { return handle_.CStr(); }
  size_t GetLength() const { return handle_.GetLength(); }
  bool IsNull() const { return handle_.IsNull(); }
  bool IsEmpty() const { return handle_.IsEmpty(); }
  const RString& GetRString() const { return handle_; }
  operator const RString&() const { return handle_; }  // NOLINT: read-only view

  friend bool operator==(const InternedString& a, const InternedString& b) { return a.handle_.SharesBlockWith(b.handle_); }
  friend bool operator==(const InternedString& a, const char* b) { return a.handle_ == b; }

 private:
  friend InternedString& InternString(InternedString& handle, const char* text);

  RString handle_;
};

template <>
struct IsTriviallyRelocatable<InternedString> : std::true_type {};

// The handle takes the global bank's block for the text and lets its old
// block go; a null text makes it null without touching the bank.
InternedString& InternString(InternedString& handle, const char* text);
inline void InternStringInit(InternedString& handle, const char* text) { InternString(handle, text); }
