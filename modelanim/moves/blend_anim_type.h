#pragma once
// Bone masks of the moves: pairs of a skeleton bone and a weight, sorted by
// bone, read from a configuration array and merged with weights.

#include "config/param_entry_ptr.h"
#include "core/links/tracked_link.h"
#include "core/ref_count.h"
#include "modelanim/skeletal/animation_blend.h"
#include "modelanim/skeletal/skeleton.h"

class MotionType;

// The list becomes the array's (bone name, weight) pairs; a bone the
// skeleton lacks is reported and kept as { -1, 0 }. Sorted by bone.
void LoadBlendSelections(BlendAnimSelections& list, const Skeleton* skeleton, const ParamEntryPtr& array);
// Adds factor times the other list: equal bones sum, new bones join in
// their place, so the list stays sorted with each bone once.
void AddWeighted(BlendAnimSelections& list, const BlendAnimSelections& other, float factor);

class BlendAnimType : public RefCount, public RemoveLinks {
 public:
  BlendAnimType(const MotionType& type, const ParamEntryPtr& entry);

  bool IsFor(const ParamEntry* entry, const MotionType* type) const {
    return entry_.GetPointer() == entry && type_ == type;
  }

  BlendAnimSelections selections;

 private:
  const MotionType* type_;
  ParamEntryPtr entry_;
};
