#include "world/post_process_slot.h"

void PostProcessSlot::SelectVariant(bool scopedView) {
  scoped = scopedView;
  if (resource == nullptr) return;
  if (scoped) {
    if (scopeMaterial != nullptr) resource->Bind(scopeMaterial);
  } else if (loaded && blendMaterial != nullptr) {
    resource->Bind(blendMaterial);
  }
}

int PostProcessSlotOfType(int32_t type) {
  switch (type) {
    case 4:
      return 0;
    case 2:
      return 1;
    case 7:
      return 2;
    case 3:
      return 3;
    case 10:
      return 4;
    case 1:
      return 5;
    default:
      return -1;
  }
}
