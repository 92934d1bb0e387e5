/*
 * Keeps one shared curve per name and starts it on an entity by writing the curve, strength and
 * scattered axis into its recoil state. Starting goes through the bank first, so the first use of
 * a name also builds its curve. Time and counter go back to zero with each start.
 */
#include "game/weapons/recoil_bank.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "core/math/vector3.h"
#include "core/random/random_generator.h"
#include "entities/entity_ai.h"
#include "entities/entity_world.h"

namespace recoil_bank_impl {
namespace {

// Read and written on the main thread only, as every shot is.
std::map<std::string, Ref<RecoilFunction>>& TheCurves() {
  static std::map<std::string, Ref<RecoilFunction>> curves;
  return curves;
}

}  // namespace
}  // namespace recoil_bank_impl

Ref<RecoilFunction> RecoilBank::Get(const char* name) {
  const std::string key(name != nullptr ? name : "");
  // Indexing adds a null entry for a new name, and the reference lets the next line fill it in
  // place.
  Ref<RecoilFunction>& found = recoil_bank_impl::TheCurves()[key];
  if (found == nullptr) found = Ref<RecoilFunction>(new RecoilFunction(key));
  return found;
}

void StartEntityRecoil(EntityAIFull& entity, const char* name, float factor, const Vector3& modifier) {
  const Ref<RecoilFunction> curve = RecoilBank::Get(name);
  const float squared = modifier.SquaredSize();
  // A modifier of (3, 0, 4) has length 5, so a factor of 0.5 gives strength 2.5. The random
  // scatter below does not enter it, which keeps the comparison of recoils repeatable.
  const float strength = squared > std::numeric_limits<float>::min() ? std::sqrt(squared) * factor : 0.0f;
  if (curve->IsFinished(0.0f)) return;
  EntityRecoil& recoil = entity.weaponRecoil;
  if (recoil.curve != nullptr && strength < recoil.strength) return;
  recoil.curve = curve;
  recoil.strength = strength;
  recoil.time = 0.0f;
  recoil.counter = 0;
  recoil.axis.x = modifier.x * (RandomFloat() + 0.5f);
  recoil.axis.y = modifier.y * (RandomFloat() + 0.5f);
  recoil.axis.z = modifier.z * (RandomFloat() + 0.5f);
  if (CurrentEntityWorld().GetCameraObject() == &entity) entity.ApplyRecoilToCamera();
}
