// What a character shows of itself beyond its body: the light it carries,
// the head drawn on it and the wounds its hit points draw.

#include <cmath>

#include "entities/camera_shake.h"
#include "entities/lights/light_reflector.h"
#include "entities/lights/scene_lights.h"
#include "game/characters/man/man.h"
#include "game/characters/man/man_head_object.h"
#include "models/animation_context.h"

namespace man_head_and_light {
namespace {

// Wound thresholds: heavy at the first, light at the second.
constexpr float kHeadHeavy = 0.9f;
constexpr float kHeadLight = 0.45f;
constexpr float kLimbHeavy = 0.7f;
constexpr float kLimbLight = 0.35f;

// With the setting at 2, damage 0.95 against thresholds 0.9 and 0.45 gives level 2; with the
// setting at 1 the same damage gives 1. A setting of 0 is not tested here, so WoundLevelsOf
// returns before it calls this.
int32_t WoundLevel(float damage, float heavy, float light, int32_t blood) {
  if (blood > 1 && damage >= heavy) return 2;
  return damage >= light ? 1 : 0;
}

Color ColorOf(const ConfigColor& color) { return Color(color.r, color.g, color.b, color.a); }

// The light's frame in its weapon's space; a record without a usable
// direction shines forward.
Matrix4 LightFrame(const FlashLigthInfo& light) {
  Vector3 direction = light.direction;
  // The negated comparison also catches NaN, which compares false with everything, and isfinite
  // adds infinity. Normalized then gets a vector of usable length.
  if (!(direction.SquaredSize() > 1e-12f) || !std::isfinite(direction.SquaredSize())) direction = Vector3(0, 0, 1);
  direction = direction.Normalized();
  // An up vector parallel to the direction would leave the frame undefined, so a light within
  // about 8 degrees of the vertical takes z as up instead.
  const Vector3 up = std::fabs(direction.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
  Matrix4 frame = kIdentityMatrix4;
  frame.orientation.SetDirectionAndUp(direction, up);
  frame.position = light.position;
  return frame;
}

// A negative index stands for a hit point the type does not have, which reads as undamaged.
float HitDamage(const Man& man, int32_t hitPoint) { return hitPoint >= 0 ? man.GetHitPointDamage(hitPoint) : 0.0f; }

ManBloodSetting gProfileDefaultBlood;
// Holds no null: it starts at the default and the installer turns null into the default, so
// CurrentManBloodSetting dereferences it without a test.
ManBloodSetting* gBlood = &gProfileDefaultBlood;

}  // namespace
}  // namespace man_head_and_light

ManBloodSetting& CurrentManBloodSetting() { return *man_head_and_light::gBlood; }

// The pointer is stored without ownership, so a setting has to live as long as it is installed.
// The default is reported as null, which lets a caller hand the result back here to restore the
// earlier state.
ManBloodSetting* InstallManBloodSetting(ManBloodSetting* setting) {
  ManBloodSetting* const previous = man_head_and_light::gBlood;
  man_head_and_light::gBlood = setting != nullptr ? setting : &man_head_and_light::gProfileDefaultBlood;
  return previous == &man_head_and_light::gProfileDefaultBlood ? nullptr : previous;
}

// The base is initialised before the members, so HeadModel() is read from the parameter before
// headType_ takes it over by move.
HeadObject::HeadObject(Ref<::HeadType> headType, Ref<TexMaterial> faceMaterial, FaceTextures faceTextures,
                       int32_t woundIndex)
    : Object(headType ? headType->HeadModel() : nullptr, CreationRecord{}, true),
      headType_(std::move(headType)),
      faceMaterial_(std::move(faceMaterial)),
      faceTextures_(std::move(faceTextures)),
      woundIndex_(woundIndex) {}

HeadObject::~HeadObject() = default;

void HeadObject::Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) {
  Object::Animate(context, level, shadowPass, parent);
  const LODShape* const model = GetShape();
  if (model == nullptr || !headType_) return;
  const AnimationSection& personality = headType_->PersonalitySection();
  if (faceMaterial_) personality.SetMaterialLevel(context, *model, level, faceMaterial_.Get());
  // Without a face the model's own texture stays.
  if (faceTextures_.face) personality.SetTextureLevel(context, *model, level, faceTextures_.face.Get());
  if (woundIndex_ <= 0) return;
  // Index 1 picks form A, anything above it form B.
  Texture* const woundedFace = woundIndex_ > 1 ? faceTextures_.woundedB.Get() : faceTextures_.woundedA.Get();
  constexpr float kAtOnce = -1.0f;
  headType_->WoundSections().ApplyLevelReplacing(context, *model, level, woundIndex_, headType_->ModelFaceTexture(),
                                                 woundedFace, kAtOnce);
}

// A character carries one light at a time: while lightSource is set, a further call changes
// nothing, not even when it brings another record.
void Man::SwitchLightOn(const FlashLigthInfo* light) {
  if (lightSource || light == nullptr) return;
  SceneLights& scene = TheSceneLights();
  Ref<LightReflector> reflector(new LightReflector(Ref<LODShape>(scene.ReflectorShape()),
                                                   man_head_and_light::ColorOf(light->color),
                                                   man_head_and_light::ColorOf(light->ambient), light->angle,
                                                   light->angleInnerRatio, uint8_t{0}, 1.0f));
  reflector->Frame().SetTransform(man_head_and_light::LightFrame(*light));
  reflector->SetRadius(light->radius);
  // Frame and radius are already set at this point, so the scene receives a finished light.
  scene.AddLight(*reflector);
  lightSource = reflector.Get();
  lightRayTime = Time();
  lightRangeTarget = 0.0f;
}

// The head is a snapshot: face, material and wound index are taken as they stand now, and
// HeadObject has no setters for them. A later hit therefore shows on the head only once a new one
// is created.
Ref<HeadObject> Man::CreateHeadObject() const {
  if (!headType) return Ref<HeadObject>();
  const ManType& type = Type();
  HeadObject::FaceTextures textures;
  textures.face = face;
  textures.woundedA = woundedFaceA;
  textures.woundedB = woundedFaceB;
  textures.headTexture = type.personalityTexture;
  const float damage = man_head_and_light::HitDamage(*this, type.hitHeadIndex);
  return Ref<HeadObject>(new HeadObject(headType, faceMaterial, std::move(textures),
                                        HeadWoundIndex(damage, CurrentManBloodSetting().Blood())));
}

// Limbs show wounds sooner than head and body: at a setting of 2, damage 0.75 is level 2 on the
// hands (0.7 and up) but level 1 on the body (0.9 not reached). A setting of 0 returns the levels
// as WoundLevels initialises them.
Man::WoundLevels Man::WoundLevelsOf(float head, float body, float hands, float legs, int32_t bloodSetting) {
  using namespace man_head_and_light;
  WoundLevels levels;
  if (bloodSetting == 0) return levels;
  levels.head = WoundLevel(head, kHeadHeavy, kHeadLight, bloodSetting);
  levels.body = WoundLevel(body, kHeadHeavy, kHeadLight, bloodSetting);
  levels.hands = WoundLevel(hands, kLimbHeavy, kLimbLight, bloodSetting);
  levels.legs = WoundLevel(legs, kLimbHeavy, kLimbLight, bloodSetting);
  return levels;
}

Man::WoundLevels Man::CurrentWoundLevels(int32_t bloodSetting) const {
  using man_head_and_light::HitDamage;
  const ManType& type = Type();
  return WoundLevelsOf(HitDamage(*this, type.hitHeadIndex), HitDamage(*this, type.hitBodyIndex),
                       HitDamage(*this, type.hitHandsIndex), HitDamage(*this, type.hitLegsIndex), bloodSetting);
}

void Man::UpdateWoundTextures(AnimationContext& context, int32_t level, float detail) const {
  const int32_t blood = CurrentManBloodSetting().Blood();
  const LODShape* const model = GetShape();
  if (blood == 0 || model == nullptr) return;
  const WoundLevels levels = CurrentWoundLevels(blood);
  // The sets in the type's order: head, body, both arms, both legs.
  const int32_t bySet[kWoundSetCount] = {levels.head, levels.body, levels.hands, levels.hands, levels.legs, levels.legs};
  const ManType& type = Type();
  for (int32_t set = 0; set < kWoundSetCount; ++set) {
    // An unhurt set is not skipped but applied with level 0.
    type.woundSets[static_cast<size_t>(set)].ApplyLevel(context, *model, level, bySet[set], detail);
  }
}
