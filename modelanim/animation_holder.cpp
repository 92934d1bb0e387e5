/*
 * Builds a model's ordered list of animations and, for each level, a table from skeleton bone to
 * the animations bound to it. The list comes from a configuration class through Load or from a
 * binary record through SerializeBin. After Load, the level notices reach BindLevel and
 * UnbindLevel, which fill and empty one level's table. The tables hold positions in the list, so a
 * change of its order or length has to be carried into them, as RemoveAnimation does.
 */
#include "modelanim/animation_holder.h"

#include <algorithm>
#include <strings.h>

#include "banks/serialize_bin_stream.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "modelanim/skeletal/animated_model_view.h"

namespace {

// Reads or writes a count; reading refuses one that is negative, above the
// cap or cannot fit at least minBytes an element in the data left.
bool TransferHolderCount(SerializeBinStream& stream, int32_t& count, int32_t minBytes) {
  stream.Transfer(count);
  if (stream.IsSaving()) return true;
  if (stream.GetError() == LSOK && count < 0) ErrF("Error: can't resize AutoArray to negative size!");
  // With minBytes 30, a count of 1000 needs 30000 bytes left, so a count the data cannot back
  // fails here, before the caller sizes an array by it.
  if (stream.GetError() != LSOK || count < 0 || count > AnimationHolder::kMaxAnimations ||
      !stream.CountFits(count, minBytes)) {
    stream.SetError(LSUnsupportedFormat);
    count = 0;
    return false;
  }
  return true;
}

bool TransferIndexList(SerializeBinStream& stream, AutoArray<int32_t>& list) {
  int32_t count = list.Size();
  if (!TransferHolderCount(stream, count, 4)) return false;
  if (stream.IsLoading()) list.Resize(count);
  for (int32_t& value : list) stream.Transfer(value);
  return stream.GetError() == LSOK;
}

}  // namespace

void AnimationHolder::Load(AnimatedModelView& shape, const ParamEntry& animationsClass) {
  shape_ = &shape;
  animations.Clear();
  levelTables.Clear();
  LoadClass(animationsClass, animationsClass, 0);
  animations.Realloc(animations.Size());
  if (!animations.Empty()) levelTables.Resize(std::max(shape.LevelCount(), 0));
}

// The base is visited before the class's own entries, which puts the root base's animations first.
// If the root has A and B and the derived class has its own A, the root adds B alone and the
// derived class then adds A: the order is B, A.
void AnimationHolder::LoadClass(const ParamEntry& derived, const ParamEntry& cls, int32_t depth) {
  if (depth > kMaxBaseDepth) {
    ErrF("%s: the base classes of the animations go deeper than %d", derived.GetContext().CStr(), kMaxBaseDepth);
    return;
  }
  const bool isDerived = &derived == &cls;
  if (const ParamEntryPtr base = cls.GetBase(); base && base->IsClass()) LoadClass(derived, *base, depth + 1);
  const int count = cls.GetEntryCount();
  for (int i = 0; i < count && animations.Size() < kMaxAnimations; ++i) {
    const ParamEntryPtr entry = cls.GetEntryByIndex(i);
    if (!entry || !entry->IsClass()) continue;
    // A base class's entry that a class between it and the derived one
    // overrides comes in that class's place instead.
    if (!isDerived) {
      const ParamEntryPtr seen = derived.FindEntry(entry->GetName().CStr());
      if (!seen || seen.GetPointer() != entry.GetPointer()) continue;
    }
    if (Ref<AnimationType> type = CreateAnimationType(*entry, *shape_)) animations.Add(std::move(type));
  }
}

void AnimationHolder::LevelLoaded(LODShape*, int32_t level) {
  if (shape_ != nullptr) BindLevel(*shape_, level);
}

void AnimationHolder::LevelUnloaded(LODShape*, int32_t level) {
  if (shape_ != nullptr) UnbindLevel(*shape_, level);
}

void AnimationHolder::BindLevel(AnimatedModelView& shape, int32_t level) {
  if (level < 0 || level >= kAnimationLevels) return;
  // InitLevel runs for every animation before GetBone is asked, even when no skeleton means no
  // table.
  for (const Ref<AnimationType>& animation : animations) animation->InitLevel(shape, level);
  const Skeleton* const skeleton = shape.GetSkeleton();
  if (animations.Empty() || skeleton == nullptr) return;
  if (level >= levelTables.Size()) levelTables.Resize(level + 1);
  AutoArray<AutoArray<int32_t>>& table = levelTables[level];
  // Emptied first, so that binding a level again does not list an animation twice.
  table.Clear();
  table.Resize(skeleton->BoneCount());
  for (int32_t i = 0; i < animations.Size(); ++i) {
    const int32_t bone = animations[i]->GetBone(level);
    // An animation whose bone is -1 or past the skeleton goes into no list.
    if (bone >= 0 && bone < table.Size()) table[bone].Add(i);
  }
  for (AutoArray<int32_t>& list : table) list.Realloc(list.Size());
}

void AnimationHolder::UnbindLevel(AnimatedModelView& shape, int32_t level) {
  for (const Ref<AnimationType>& animation : animations) animation->DeinitLevel(shape, level);
  // The table is emptied but its slot stays, so the other levels keep their positions.
  if (!animations.Empty() && level >= 0 && level < levelTables.Size()) levelTables[level].Clear();
}

int32_t AnimationHolder::FindAnimation(const char* name) const {
  for (int32_t i = 0; i < animations.Size(); ++i) {
    if (strcasecmp(animations[i]->Name().CStr(), name) == 0) return i;
  }
  return -1;
}

void AnimationHolder::RemoveAnimation(int32_t index) {
  if (index < 0 || index >= animations.Size()) return;
  for (AutoArray<AutoArray<int32_t>>& table : levelTables) {
    for (AutoArray<int32_t>& list : table) {
      // With index 2, a list of 1, 3, 5 becomes 1, 2, 4, matching the positions after the deletion
      // below.
      for (int32_t& attached : list) {
        if (attached > index) --attached;
      }
    }
  }
  animations.Delete(index);
}

// The record is the animation count, the animations, the level count, then per level a bone count
// and per bone an index list. When loading fails, the animations read so far stay in the holder,
// so after false its contents are partial.
bool AnimationHolder::SerializeBin(SerializeBinStream& stream) {
  const bool loading = stream.IsLoading();
  int32_t count = animations.Size();
  // The smallest record: the id, two empty names, six numbers.
  if (!TransferHolderCount(stream, count, 30)) return false;
  if (loading) {
    animations.Clear();
    animations.Reserve(count, count);
  }
  for (int32_t i = 0; i < count; ++i) {
    if (loading) {
      Ref<AnimationType> made = CreateAnimationType(stream);
      if (!made) {
        // The record has no length: nothing after an unknown type can be
        // read in step.
        stream.SetError(LSUnsupportedFormat);
        return false;
      }
      made->SerializeBin(stream);
      animations.Add(std::move(made));
    } else {
      animations[i]->SerializeBin(stream);
    }
    if (stream.GetError() != LSOK) return false;
  }
  int32_t levels = levelTables.Size();
  // Each level takes at least the four bytes of its bone count, and each bone at least those of
  // its list's count.
  if (!TransferHolderCount(stream, levels, 4)) return false;
  if (loading) {
    levelTables.Clear();
    levelTables.Resize(levels);
  }
  for (AutoArray<AutoArray<int32_t>>& table : levelTables) {
    int32_t bones = table.Size();
    if (!TransferHolderCount(stream, bones, 4)) return false;
    if (loading) table.Resize(bones);
    for (AutoArray<int32_t>& list : table) {
      if (!TransferIndexList(stream, list)) return false;
    }
  }
  return stream.GetError() == LSOK;
}

bool AnimationHolder::SerializeBinLevel(SerializeBinStream& stream, int32_t level, int32_t version) {
  if (level < 0 || level >= kAnimationLevels) {
    stream.SetError(LSUnsupportedFormat);
    return false;
  }
  // No count is stored here: the stream must hold the records of the same animations in the same
  // order.
  for (const Ref<AnimationType>& animation : animations) {
    animation->SerializeBinLevel(stream, level, version);
    if (stream.GetError() != LSOK) return false;
  }
  return true;
}

size_t AnimationHolder::GetMemoryUsed() const {
  size_t used = sizeof(*this) + sizeof(Ref<AnimationType>) * static_cast<size_t>(animations.MaxSize());
  for (const Ref<AnimationType>& animation : animations) used += animation->GetMemoryUsed();
  used += sizeof(AutoArray<AutoArray<int32_t>>) * static_cast<size_t>(levelTables.MaxSize());
  // An estimate: each level is taken to have as many bones as level 0, with one index per bone.
  if (!levelTables.Empty()) {
    used += static_cast<size_t>(levelTables.Size()) * static_cast<size_t>(levelTables[0].Size()) *
            (sizeof(AutoArray<int32_t>) + sizeof(int32_t));
  }
  return used;
}

void AnimationHolder::Reverse(const AnimatedModelView& shape) {
  for (const Ref<AnimationType>& animation : animations) animation->Reverse(shape);
}

// A bone that nothing moves gives an empty list, not null. The pointer leads into the level's
// table, so it must not be kept across a bind, an unbind or a load.
const AutoArray<int32_t>* AnimationHolder::BoneAnimations(int32_t level, int32_t bone) const {
  if (level < 0 || level >= levelTables.Size()) return nullptr;
  const AutoArray<AutoArray<int32_t>>& table = levelTables[level];
  return bone >= 0 && bone < table.Size() ? &table[bone] : nullptr;
}
