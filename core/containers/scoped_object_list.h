#pragma once
// Nested scopes that collect the error objects raised while configuration is
// read (for example an evaluator's "Cannot evaluate value"). When a scope
// ends it hands its objects to the enclosing scope, if it was opened to do so
// and has one, or deletes them. Scopes are opened and closed on the main
// thread, innermost last.

#include <memory>

#include "core/strings/rstring.h"
#include "core/links/tlink_bidir.h"

class ErrorInfo : public TLinkBidir {
 public:
  ErrorInfo() = default;
  virtual ~ErrorInfo() = default;
};

class ErrorInfoText : public ErrorInfo {
 public:
  explicit ErrorInfoText(RString text) : text_(std::move(text)) {}
  const RString& Text() const { return text_; }

 private:
  RString text_;
};

class ScopedObjectList {
 public:
  // Opens the scope; it becomes the innermost one.
  explicit ScopedObjectList(bool handToParent);
  // Ends the scope: its objects go to the enclosing scope or are deleted.
  ~ScopedObjectList();
  ScopedObjectList(const ScopedObjectList&) = delete;
  ScopedObjectList& operator=(const ScopedObjectList&) = delete;

  // The innermost open scope, or null.
  static ScopedObjectList* Innermost();

  // The scope owns the object until it is unlinked or the scope ends.
  void Append(std::unique_ptr<ErrorInfo> object);
  // Takes the object out of whatever scope holds it and gives it back.
  static std::unique_ptr<ErrorInfo> Unlink(ErrorInfo* object);

  bool HandsToParent() const { return handToParent_; }
  ScopedObjectList* Enclosing() const { return enclosing_; }
  bool Empty() const { return objects_.Empty(); }
  // Null at the end.
  ErrorInfo* First() const { return static_cast<ErrorInfo*>(objects_.First()); }
  ErrorInfo* After(const ErrorInfo* object) const {
    return static_cast<ErrorInfo*>(objects_.After(object));
  }

 private:
  TListBidirHead objects_;
  ScopedObjectList* enclosing_;
  bool handToParent_;
};
