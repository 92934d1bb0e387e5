// What a helicopter's state shows on its model, level by level: the still
// or the blurred rotor, the gun's flash, the damage's wound set, and bounds
// a little wider than the level's for the rotor and the parts that move.

#include <algorithm>
#include <limits>

#include "entities/entity_ai_type.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "vehicles/aircraft/helicopter.h"

namespace helicopter_animation {
namespace {

// From this spin on the rotor is drawn as its blurred disc.
constexpr float kMovingRotorSpin = 0.6f;
// A tail rotor this far gone is drawn standing still.
constexpr float kStoppedTailFailure = 0.5f;
constexpr float kBoundsScale = 1.1f;

Vector3 ScaledAbout(const Vector3& point, const Vector3& centre) { return centre + (point - centre) * kBoundsScale; }

void ShowOneOf(AnimationContext& context, const LODShape& model, int32_t level, bool moving,
               const AnimationSection& still, const AnimationSection& move) {
  if (moving) {
    still.HideLevel(context, model, level);
    move.UnhideLevel(context, model, level);
  } else {
    move.HideLevel(context, model, level);
    still.UnhideLevel(context, model, level);
  }
}

}  // namespace
}  // namespace helicopter_animation

float Helicopter::WoundDamage() const {
  const HelicopterType& type = Type();
  return std::max({PartDamage(type.hitHull), std::min(GetDamage(), 1.0f), PartDamage(type.hitLeftGlass),
                   PartDamage(type.hitRightGlass)});
}

void Helicopter::Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) {
  using namespace helicopter_animation;
  const LODShape* const model = GetShape();
  const Shape* const shape = model != nullptr ? model->LevelShape(level) : nullptr;
  if (shape != nullptr) {
    const HelicopterType& type = Type();
    const auto& drawn = static_cast<const HelicopterVisualState&>(RenderState());
    const bool spinning = drawn.rotorSpeed >= kMovingRotorSpin;
    ShowOneOf(context, *model, level, spinning, type.mainRotorStill, type.mainRotorMove);
    ShowOneOf(context, *model, level, spinning && !(TailRotorFailure() > kStoppedTailFailure), type.backRotorStill,
              type.backRotorMove);
    // The server keeps no drawing frame count: the fire time alone says
    // whether the flash still shows.
    const AnimationAnimatedTexture& flash = type.ModelSections().fireAnim;
    if (Weapons().IsFiringRecently(std::numeric_limits<int32_t>::max())) {
      flash.ShowLevel(context, *model, level);
      flash.SelectTextureLevel(context, *model, level, Weapons().mGunFirePhase);
    } else {
      flash.HideLevel(context, *model, level);
    }
    type.wounds.Apply(context, *model, level, DamageWoundSets::StageOf(WoundDamage()));
  }
  Transport::Animate(context, level, shadowPass, parent);
  if (shape == nullptr) return;
  if (context.boundsSet) {
    const Vector3 centre = context.center;
    context.SetBounds(ScaledAbout(context.boxMinimum, centre), ScaledAbout(context.boxMaximum, centre), centre,
                      context.radius * kBoundsScale);
  } else {
    const Vector3 centre = shape->SphereCenter();
    context.SetBounds(ScaledAbout(shape->BoxMinimum(), centre), ScaledAbout(shape->BoxMaximum(), centre), centre,
                      shape->SphereRadius() * kBoundsScale);
  }
}
