#pragma once
// The skeleton description a model names: its bones, each with its
// parent, in bone order. Models of one skeleton share one source through
// the skeleton source bank; a model file carries the source's block, which
// a source already known reads and drops.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "core/strings/rstring.h"

class SerializeBinStream;

struct SkeletonBone {
  InternedString name;
  InternedString parent;
  bool operator==(const SkeletonBone&) const = default;
};

class SkeletonSource : public RefCount {
 public:
  // More bones than a sub-skeleton map can index are refused.
  static constexpr int32_t kMaxBones = 65535;

  explicit SkeletonSource(RString name) : name_(std::move(name)) {}

  const RString& GetName() const { return name_; }
  int32_t BoneCount() const { return bones.Size(); }
  // The bone of that name, -1 when absent.
  int32_t FindBone(const char* boneName) const;
  // The parent's bone index, -1 for a root or a parent not among the bones.
  int32_t ParentIndex(int32_t bone) const;

  // The block of a model file, both ways: a flag byte (files of version 23
  // and above; 1 below), the bones as (name, parent) pairs, then from
  // version 41 one more text. False when the block does not fit the data.
  bool SerializeBin(SerializeBinStream& stream, int32_t version);

  uint8_t isDiscrete = 1;
  AutoArray<SkeletonBone> bones;
  InternedString extra;

 private:
  RString name_;
};

class SkeletonSourceBank {
 public:
  // The source of that name: a known one reads the block into a temporary
  // and is returned as it was; otherwise a new one is made from the block.
  // Null when the block does not read.
  Ref<SkeletonSource> GetFromStream(const char* name, SerializeBinStream& stream, int32_t version);
  // The known source of that name; null for none.
  Ref<SkeletonSource> Find(const char* name);

 private:
  std::mutex lock_;
  std::map<std::string, Ref<SkeletonSource>> sources_;
};

SkeletonSourceBank& GetSkeletonSourceBank();
