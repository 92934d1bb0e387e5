/*
 * Reads and writes the skeleton block of a model file and shares the sources made from such blocks
 * by name. GetFromStream reads the block whether or not the name is known, and stores a new source
 * after its block has been read without error. Parent indices are not stored but searched by name
 * on request.
 */
#include "modelanim/skeleton_source.h"

#include <cstring>

#include "banks/serialize_bin_stream.h"

int32_t SkeletonSource::FindBone(const char* boneName) const {
  for (int32_t i = 0; i < bones.Size(); ++i) {
    if (std::strcmp(bones[i].name.CStr(), boneName) == 0) return i;
  }
  return -1;
}

int32_t SkeletonSource::ParentIndex(int32_t bone) const {
  if (bone < 0 || bone >= bones.Size() || bones[bone].parent.IsEmpty()) return -1;
  return FindBone(bones[bone].parent.CStr());
}

bool SkeletonSource::SerializeBin(SerializeBinStream& stream, int32_t version) {
  if (version >= 23) {
    stream.TransferBinary(&isDiscrete, 1);
  } else if (stream.IsLoading()) {
    isDiscrete = 1;
  }
  int32_t count = bones.Size();
  stream.Transfer(count);
  if (stream.IsLoading()) {
    // Each bone takes at least its two terminating bytes.
    if (stream.GetError() != LSOK || count < 0 || count > kMaxBones || !stream.CountFits(count, 2)) {
      // Refusing the count here keeps a damaged value from sizing the array below.
      stream.SetError(LSUnsupportedFormat);
      bones.Clear();
      return false;
    }
    bones.Clear();
    bones.Resize(count);
  }
  for (SkeletonBone& bone : bones) {
    stream.TransferInternedString(bone.name);
    stream.TransferInternedString(bone.parent);
    if (stream.GetError() != LSOK) return false;
  }
  if (version >= 41) stream.TransferInternedString(extra);
  return stream.GetError() == LSOK;
}

Ref<SkeletonSource> SkeletonSourceBank::GetFromStream(const char* name, SerializeBinStream& stream,
                                                      int32_t version) {
  Ref<SkeletonSource> existing = Find(name);
  if (existing) {
    SkeletonSource scratch{RString(name)};
    // Reading into a temporary moves the stream past the block and leaves the shared source
    // untouched. A block that fails to read gives null even for a known name.
    if (!scratch.SerializeBin(stream, version)) return nullptr;
    return existing;
  }
  Ref<SkeletonSource> made = new SkeletonSource(RString(name));
  if (!made->SerializeBin(stream, version)) return nullptr;
  std::lock_guard guard(lock_);
  // If another thread added the name since the search, emplace keeps that entry and the source
  // made here is dropped.
  const auto [at, inserted] = sources_.emplace(name, made);
  return at->second;
}

Ref<SkeletonSource> SkeletonSourceBank::Find(const char* name) {
  std::lock_guard guard(lock_);
  const auto found = sources_.find(name);
  return found != sources_.end() ? found->second : nullptr;
}

SkeletonSourceBank& GetSkeletonSourceBank() {
  static SkeletonSourceBank bank;
  return bank;
}
