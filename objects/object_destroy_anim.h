#pragma once
// The destruction animations a type or a road type owns: one entry per
// usable element of the configuration array "animations", each an
// animation file with two values. The animations themselves are played by
// the model animation layer; until it exists each entry holds a named
// animation without frames.

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class LODShape;
class ParamEntry;

// A destruction animation by its file name, on the model's skeleton.
class DestructionAnimation : public RefCount {
 public:
  explicit DestructionAnimation(RString file) : file_(std::move(file)) {}
  const RString& File() const { return file_; }

 private:
  RString file_;
};

class ObjectDestroyAnim : public RefCount {
 public:
  struct Entry {
    Ref<DestructionAnimation> animation;
    float first = 0.0f;
    float second = 0.0f;
  };

  // Reads the configuration class's "animations". A model without a
  // skeleton and elements that are not three values are reported and
  // give no entries.
  ObjectDestroyAnim(LODShape& shape, const ParamEntry& configClass);

  int Size() const { return entries_.Size(); }
  const Entry& operator[](int index) const { return entries_[index]; }

 private:
  AutoArray<Entry> entries_;
};
