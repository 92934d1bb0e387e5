/*
 * Turns a configuration class's colour table into a shared object that gives a colour for a time.
 * The bank finds or makes one live type for an entry, the type's constructor fills the table, and
 * lookups then just read it. The bank's links do not own, so callers must keep the returned
 * reference.
 */
#include "effects/smoke/cloudlet_type.h"

#include "config/readers/color_readers.h"

Color CloudletTTable::GetColor(float t) const {
  const int count = items_.Size();
  if (count == 0) return kWhite;
  if (t <= items_[0].maxT) return items_[0].color;
  for (int i = 1; i < count; ++i) {
    const CloudletTItem& high = items_[i];
    // Stops at the first item at or after t, which is why the times must ascend. With times 0 and
    // 2, t = 0.5 gives f = 0.25.
    if (high.maxT < t) continue;
    const CloudletTItem& low = items_[i - 1];
    const float span = high.maxT - low.maxT;
    // Two items at one time: the later one's colour.
    const float f = span > 0.0f ? (t - low.maxT) / span : 1.0f;
    return {low.color.r + (high.color.r - low.color.r) * f, low.color.g + (high.color.g - low.color.g) * f,
            low.color.b + (high.color.b - low.color.b) * f, low.color.a + (high.color.a - low.color.a) * f};
  }
  return items_[count - 1].color;
}

// The table is made before any early return, so Table() is not null even without a configuration.
// The body reads entry_ because the argument has been moved from.
CloudletType::CloudletType(ParamEntryPtr entry) : entry_(std::move(entry)), table_(new CloudletTTable()) {
  if (entry_.IsNull() || !entry_->IsClass()) return;
  const ParamEntryPtr table = entry_->FindEntry("Table");
  if (table.IsNull() || !table->IsClass()) return;
  const int count = table.GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr item = table.GetEntryByIndex(i);
    if (item.IsNull() || !item->IsClass()) continue;
    CloudletTItem read;
    const ParamEntryPtr maxT = item->FindEntry("maxT");
    if (maxT.IsValid()) read.maxT = maxT->GetFloat();
    const ParamEntryPtr color = item->FindEntry("color");
    if (color.IsValid()) ColorFromConfig(*color, read.color);
    table_->Add(read);
  }
}

Ref<CloudletType> CloudletTypeBank::New(const ParamEntryPtr& entry) {
  const ParamEntry* const key = entry.GetPointer();
  LLink<CloudletType>* freeSlot = nullptr;
  for (LLink<CloudletType>& slot : types_) {
    CloudletType* const type = slot.Get();
    if (type == nullptr) {
      // Only remembered here: a later slot may still hold the live type for this key.
      if (freeSlot == nullptr) freeSlot = &slot;
      continue;
    }
    if (type->Entry() == key) return Ref<CloudletType>(type);
  }
  Ref<CloudletType> made(new CloudletType(entry));
  if (freeSlot != nullptr) {
    *freeSlot = made.Get();
  } else {
    types_.emplace_back(made.Get());
  }
  return made;
}

CloudletTypeBank& TheCloudletTypeBank() {
  // Not deleted at exit, so it stays usable during static destruction.
  static CloudletTypeBank* const bank = new CloudletTypeBank();
  return *bank;
}
