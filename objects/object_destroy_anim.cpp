/*
 * Reads a configuration class's "animations" into destruction entries, after marking the model as
 * animated and counting a use of its skeleton, which happens even when no entry follows.
 */
#include "objects/object_destroy_anim.h"

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "models/lod_shape.h"

ObjectDestroyAnim::ObjectDestroyAnim(LODShape& shape, const ParamEntry& configClass) {
  if (shape.animationType != 2) shape.animationType = 2;
  if (shape.skeleton == nullptr) {
    LstF("No skeleton given for %s destruction", shape.name.CStr());
    return;
  }
  ++shape.skeletonUses;
  const ParamEntryPtr animations = configClass.FindEntry("animations");
  if (animations.IsNull() || !animations->IsArray()) return;
  const int count = animations->GetSize();
  for (int i = 0; i < count; ++i) {
    const IParamArrayValue& item = animations->GetItem(i);
    if (!item.IsArrayValue() || item.GetItemCount() != 3) {
      LstF("Bad animation in %s", configClass.GetContext().CStr());
      // Only the bad element is dropped, so an entry's index can be lower than its place in the
      // configuration.
      continue;
    }
    entries_.Add(Entry{Ref<DestructionAnimation>(new DestructionAnimation(item.GetItem(0)->GetValue())),
                       item.GetItem(1)->GetFloat(), item.GetItem(2)->GetFloat()});
  }
  entries_.Realloc(entries_.Size());
}
