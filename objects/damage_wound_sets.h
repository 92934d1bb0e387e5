#pragma once
// The two wound sets a vehicle type shows its damage with: the half set
// ("dammageHalf") from a damage level of 0.3 and the full set
// ("dammageFull") from 0.6, each bound to the model's levels as they load.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/ref_count.h"
#include "objects/wound_textures.h"

class AnimationContext;
class LODShape;

class DamageWoundSets {
 public:
  // The stage a damage level shows: 2 from 0.6, 1 from 0.3, else 0.
  static int32_t StageOf(float damage);

  // Both sets from the type's class against its model; none without
  // either, and a key the class lacks leaves its set empty.
  void Load(const ParamEntryPtr& entry, const LODShape* model);
  void InitLevel(LODShape& model, int32_t level);
  void ResetLevel(int32_t level);
  // The stage's set on the level in the context; nothing for stage 0 or a
  // set that is not loaded.
  void Apply(AnimationContext& context, const LODShape& model, int32_t level, int32_t stage) const;

  const WoundTextureSet& Half() const { return halfTextures_; }
  const WoundTextureSet& Full() const { return fullTextures_; }

 private:
  Ref<WoundInfo> half_;
  Ref<WoundInfo> full_;
  WoundTextureSet halfTextures_;
  WoundTextureSet fullTextures_;
};
