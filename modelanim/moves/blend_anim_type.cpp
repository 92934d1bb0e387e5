/*
 * Reads bone masks from configuration arrays and merges them by weight. Loading sorts each list by
 * bone, and AddWeighted depends on that order in both of its inputs because it walks them side by
 * side.
 */
#include "modelanim/moves/blend_anim_type.h"

#include <algorithm>
#include <string>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/interned_string.h"
#include "modelanim/moves/member_path.h"
#include "modelanim/moves/motion_type.h"

namespace {

// Changes A to Z alone, so the result does not depend on the locale.
std::string LowerMaskBoneName(const RString& text) {
  std::string lowered = text.CStr();
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

}  // namespace

void LoadBlendSelections(BlendAnimSelections& list, const Skeleton* skeleton, const ParamEntryPtr& entry) {
  const ParamEntry& array = *entry;
  list.Clear();
  if (!array.IsArray()) return;
  const int count = array.GetSize();
  list.Reserve(count / 2, count / 2);
  const RString path = MemberPath(entry);
  // An odd last item has no partner and is left out: five items give two pairs.
  for (int i = 0; i + 1 < count; i += 2) {
    const RString boneName = array.GetItem(i).GetValue();
    const InternedString bone(LowerMaskBoneName(boneName).c_str());
    BlendAnimInfo info;
    info.bone = skeleton != nullptr ? skeleton->FindBone(bone) : -1;
    if (info.bone < 0) {
      LstF("Error: Bad bone name %s in %s", boneName.CStr(), path.CStr());
      info.bone = -1;
    } else {
      info.weight = array.GetItem(i + 1).GetFloat();
    }
    list.Add(info);
  }
  std::sort(list.begin(), list.end(),
            [](const BlendAnimInfo& a, const BlendAnimInfo& b) { return a.bone < b.bone; });
}

void AddWeighted(BlendAnimSelections& list, const BlendAnimSelections& other, float factor) {
  // Merged into a new list: appending new bones at the end would break the
  // order the next merge and the mask lookups walk.
  BlendAnimSelections merged;
  merged.Reserve(list.Size() + other.Size(), list.Size() + other.Size());
  int mine = 0;
  int theirs = 0;
  // The smaller bone goes out first and equal bones sum. With factor 0.5, bones 2 and 5 weighing
  // 0.5 and 1.0, merged with bones 5 and 7 weighing 0.5 and 1.0, give bone 2 at 0.5, bone 5 at
  // 1.25 and bone 7 at 0.5.
  while (mine < list.Size() || theirs < other.Size()) {
    if (theirs >= other.Size() || (mine < list.Size() && list[mine].bone < other[theirs].bone)) {
      merged.Add(list[mine++]);
    } else if (mine >= list.Size() || other[theirs].bone < list[mine].bone) {
      merged.Add(BlendAnimInfo{other[theirs].bone, factor * other[theirs].weight});
      ++theirs;
    } else {
      merged.Add(BlendAnimInfo{list[mine].bone, list[mine].weight + factor * other[theirs].weight});
      ++mine;
      ++theirs;
    }
  }
  list = std::move(merged);
}

BlendAnimType::BlendAnimType(const MotionType& type, const ParamEntryPtr& entry)
    : type_(&type), entry_(entry) {
  // LoadBlendSelections dereferences its entry, so a null one is kept from it and the mask stays
  // empty.
  if (entry) LoadBlendSelections(selections, type.GetSkeleton().Get(), entry);
}
