// What an airplane's state shows on its model, level by level: the still
// or the spinning propeller, and the gun's flash just after a shot.

#include <limits>

#include "entities/entity_ai_type.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "vehicles/aircraft/airplane.h"

namespace airplane_animation {
namespace {

// From this speed on the propeller is drawn spinning.
constexpr float kSpinningPropeller = 1.0f;

}  // namespace
}  // namespace airplane_animation

void Airplane::Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) {
  using namespace airplane_animation;
  const LODShape* const model = GetShape();
  if (model != nullptr && model->LevelShape(level) != nullptr) {
    const AirplaneType& type = Type();
    if (rotorSpeed < kSpinningPropeller) {
      type.rotorMove.HideLevel(context, *model, level);
      type.rotorStill.UnhideLevel(context, *model, level);
    } else {
      type.rotorStill.HideLevel(context, *model, level);
      type.rotorMove.UnhideLevel(context, *model, level);
    }
    // The server keeps no drawing frame count: the fire time alone says
    // whether the flash still shows.
    const AnimationAnimatedTexture& flash = type.ModelSections().fireAnim;
    if (Weapons().IsFiringRecently(std::numeric_limits<int32_t>::max())) {
      flash.ShowLevel(context, *model, level);
      flash.SelectTextureLevel(context, *model, level, Weapons().mGunFirePhase);
    } else {
      flash.HideLevel(context, *model, level);
    }
  }
  Transport::Animate(context, level, shadowPass, parent);
}
