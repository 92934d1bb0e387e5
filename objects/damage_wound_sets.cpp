/*
 * Turns a damage level into a stage and the stage into one of two wound texture sets. Load comes
 * first, since the level calls skip a set that is not initialised; StageOf supplies the stage
 * Apply expects.
 */
#include "objects/damage_wound_sets.h"

#include <tuple>

#include "config/param_entry.h"
#include "models/lod_shape.h"

int32_t DamageWoundSets::StageOf(float damage) { return damage >= 0.6f ? 2 : damage >= 0.3f ? 1 : 0; }

void DamageWoundSets::Load(const ParamEntryPtr& entry, const LODShape* model) {
  // Cleared before the early return, so a failed load leaves nothing of an earlier model behind.
  half_ = nullptr;
  full_ = nullptr;
  halfTextures_ = WoundTextureSet();
  fullTextures_ = WoundTextureSet();
  if (!entry || model == nullptr) return;
  for (const auto& [key, info, set] :
       {std::tuple<const char*, Ref<WoundInfo>*, WoundTextureSet*>{"dammageHalf", &half_, &halfTextures_},
        {"dammageFull", &full_, &fullTextures_}}) {
    const ParamEntryPtr found = entry->FindEntry(key);
    // One missing key does not stop the other set from loading.
    if (!found) continue;
    *info = Ref<WoundInfo>(new WoundInfo());
    (*info)->Load(model, *found);
    set->Init(*model, *info, nullptr, nullptr);
  }
}

void DamageWoundSets::InitLevel(LODShape& model, int32_t level) {
  for (WoundTextureSet* set : {&halfTextures_, &fullTextures_}) {
    if (set->IsInitialised() && level >= 0 && level < set->LevelCount()) set->InitLevel(model, level);
  }
}

void DamageWoundSets::ResetLevel(int32_t level) {
  for (WoundTextureSet* set : {&halfTextures_, &fullTextures_}) {
    if (set->IsInitialised() && level >= 0 && level < set->LevelCount()) set->ResetLevel(level);
  }
}

void DamageWoundSets::Apply(AnimationContext& context, const LODShape& model, int32_t level, int32_t stage) const {
  if (stage <= 0) return;
  // There is no falling back: at stage 2 with just the half set loaded, nothing is applied.
  const WoundTextureSet& set = stage >= 2 ? fullTextures_ : halfTextures_;
  if (set.IsInitialised() && level >= 0 && level < set.LevelCount()) set.ApplyLevel(context, model, level, stage, -1.0f);
}
