#pragma once
// A member class of a keyed archive opened for the span of a scope: a save
// creates it, a load finds it (or not), and it is closed when the scope
// ends.

#include "config/param_archive.h"

class ParamArchiveMember {
 public:
  ParamArchiveMember(ParamArchive& parent, const char* name)
      : parent_(parent), open_(parent.OpenSubclass(name, child_)) {}
  ~ParamArchiveMember() {
    if (open_) parent_.CloseSubclass(child_);
  }
  ParamArchiveMember(const ParamArchiveMember&) = delete;
  ParamArchiveMember& operator=(const ParamArchiveMember&) = delete;

  bool IsOpen() const { return open_; }
  ParamArchive& Child() { return child_; }

 private:
  ParamArchive& parent_;
  ParamArchive child_;
  bool open_;
};
