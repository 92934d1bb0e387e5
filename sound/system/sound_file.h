#pragma once
// A sound file as the mission resources hand it out: its name and how long
// it plays, read once when the handle is made.

#include "core/strings/rstring.h"

class SoundFile {
 public:
  SoundFile(RString name, float seconds) : name_(std::move(name)), seconds_(seconds) {}

  const RString& Name() const { return name_; }
  // 0 for an empty name, 1 for a file that cannot be read.
  float Duration() const { return seconds_; }

 private:
  RString name_;
  float seconds_;
};
