// The world's lights: the handles it hands out, the setters with the rule
// that lets the renderer re-file a static light, exposure and gathering.

#include <algorithm>
#include <cmath>

#include "src/base_world/base_world.h"
#include "src/base_world/light.h"
#include "src/base_world/visual_object.h"

namespace zrn {

namespace {

// The fourth component given by the caller is ignored and stored as 1.
LightColour OpaqueColour(const float colour[4]) {
  return {colour[0], colour[1], colour[2], 1.0f};
}

// A handle may be a slot number instead of an address, so it is compared as a number and must not
// be dereferenced before ResolveLight.
uintptr_t HandleValue(const Light* handle) { return reinterpret_cast<uintptr_t>(handle); }

// One is added so that slot 0 does not become a null handle: slot 0 is handle 1, slot 5 is handle
// 6. A slot that is filled again hands out the same handle.
Light* DynamicHandle(size_t slot) { return reinterpret_cast<Light*>(slot + 1); }

}  // namespace

// An existing world light is updated in place, so its exposure settings and its other flags
// survive a second call.
void BaseWorld::CreateWorldLight(const float colour[4], const float colour2[4],
                                 const float colour3[4], const Vector3& direction) {
  if (sunLight_ == nullptr) sunLight_ = std::make_unique<WorldLight>();
  WorldLight& light = *sunLight_;
  light.type = kLightDirectional;
  light.colour = OpaqueColour(colour);
  light.colour2 = OpaqueColour(colour2);
  light.colour3 = OpaqueColour(colour3);
  for (int i = 0; i < 4; ++i) {
    // Taken from the caller's colour, so the fourth component is quartered as well instead of
    // being forced to 1.
    light.quarterColour[i] = colour[i] * 0.25f;
    light.quarterColour2[i] = colour2[i] * 0.25f;
  }
  // The third component is the vertical one; it is clamped before the
  // direction is normalised.
  Vector3 towards = direction;
  const bool keepsVertical = worldLightQuery_ != nullptr && worldLightQuery_->Query(1.0f);
  // The limit applies to the vector as given, not to the unit result: with a limit of 0.5, (0.1,
  // 0, 0.8) becomes (0.1, 0, 0.5) and normalises to a vertical part of about 0.98.
  if (!keepsVertical) towards.z = std::clamp(towards.z, -1.0f, worldLightVerticalLimit_);
  const float length = std::sqrt(towards.x * towards.x + towards.y * towards.y + towards.z * towards.z);
  // A zero vector has no direction and is stored as zero instead of being divided by its length.
  if (length > 0) towards = Vector3{towards.x / length, towards.y / length, towards.z / length};
  light.direction[0] = towards.x;
  light.direction[1] = towards.y;
  light.direction[2] = towards.z;
  light.flags |= LightFlags::kWorld | LightFlags::kCastShadow;
}

Light* BaseWorld::AddDynamicLight(int32_t type, Entity* owner, uint32_t flags, float radius,
                                  const float colour[4]) {
  // The count equals the number of filled slots, so past this check the search below is sure to
  // find an empty one.
  if (dynamicLightCount_ == kDynamicLightSlots) return nullptr;
  const auto free = std::find(dynamicLights_.begin(), dynamicLights_.end(), nullptr);
  auto light = std::make_unique<DynamicLight>(owner);
  light->type = type;
  light->colour = OpaqueColour(colour);
  light->colour2 = light->colour;
  light->radius = radius;
  // kDynamic is added whatever the caller passes, because ChangeLightShape uses it to keep these
  // lights out of the static filing.
  light->flags = flags | LightFlags::kDynamic;
  *free = std::move(light);
  ++dynamicLightCount_;
  return DynamicHandle(static_cast<size_t>(free - dynamicLights_.begin()));
}

Light* BaseWorld::CreateDynamicLight(Entity& owner, int32_t type, int32_t flags, float radius,
                                     const float colour[4]) {
  return AddDynamicLight(type, &owner, static_cast<uint32_t>(flags), radius, colour);
}

// Returns the light's real address as its handle, unlike a dynamic light. The list holds owning
// pointers, so the address stays valid when the list grows. A null direction is stored as zero,
// and the light is announced only once it is filled in.
Light* BaseWorld::CreateStaticLight(int32_t type, int32_t flags, float radius,
                                    const float origin[3], const float* direction,
                                    const float colour[4]) {
  auto light = std::make_unique<StaticLight>();
  light->type = type;
  for (int i = 0; i < 3; ++i) {
    light->direction[i] = direction != nullptr ? direction[i] : 0.0f;
    light->position[i] = origin[i];
  }
  light->flags = static_cast<uint32_t>(flags);
  light->colour = OpaqueColour(colour);
  light->colour2 = light->colour;
  light->radius = radius;
  StaticLight* const created = light.get();
  staticLights_.push_back(std::move(light));
  OnLightAdded(*created);
  return created;
}

// Values from 1 to kDynamicLightSlots index the slot table, and an empty slot gives null. Other
// values are only compared with the addresses of the static lights, so an unknown pointer is never
// dereferenced. The world light is not searched and cannot be reached through a handle.
ILight* BaseWorld::ResolveLight(const Light* handle) const {
  const uintptr_t value = HandleValue(handle);
  if (value >= 1 && value <= kDynamicLightSlots) return dynamicLights_[value - 1].get();
  if (handle == nullptr) return nullptr;
  for (const auto& light : staticLights_)
    if (static_cast<const Light*>(light.get()) == handle) return light.get();
  return nullptr;
}

bool BaseWorld::OwnsLight(const Light* handle) const { return ResolveLight(handle) != nullptr; }

void BaseWorld::RemoveLight(Light* handle) {
  const uintptr_t value = HandleValue(handle);
  if (value >= 1 && value <= kDynamicLightSlots) {
    std::unique_ptr<DynamicLight>& slot = dynamicLights_[value - 1];
    // Removing the same handle twice must not lower the count a second time.
    if (slot == nullptr) return;
    slot->attachment.reset();
    slot.reset();
    --dynamicLightCount_;
    return;
  }
  const auto found = std::find_if(staticLights_.begin(), staticLights_.end(), [&](const auto& light) {
    return static_cast<const Light*>(light.get()) == handle;
  });
  if (found == staticLights_.end()) return;
  // Ownership moves out before the entry is erased, so the light is already off the list but still
  // alive when OnLightChanging receives it. It is destroyed on return.
  std::unique_ptr<StaticLight> light = std::move(*found);
  staticLights_.erase(found);
  OnLightChanging(*light);
}

void BaseWorld::RemoveAllLights() {
  for (auto& slot : dynamicLights_) slot.reset();
  dynamicLightCount_ = 0;
  while (!staticLights_.empty()) staticLights_.pop_back();
  sunLight_.reset();
}

// Returns all flags after the change, so passing no bits just reads them. An unknown handle gives
// 0.
uint32_t BaseWorld::SetLightFlags(Light* handle, uint32_t bits) {
  ILight* const light = ResolveLight(handle);
  if (light == nullptr) return 0;
  light->flags |= bits;
  return light->flags;
}

void BaseWorld::AddLightFlags(Light* handle, int32_t flags) {
  SetLightFlags(handle, static_cast<uint32_t>(flags));
}

// Returns those of the given bits that were set before. Clearing binary 0011 from 0110 returns
// 0010 and leaves 0100.
int32_t BaseWorld::ClearLightFlags(Light* handle, int32_t flags) {
  ILight* const light = ResolveLight(handle);
  if (light == nullptr) return 0;
  const uint32_t were = light->flags & static_cast<uint32_t>(flags);
  light->flags &= ~static_cast<uint32_t>(flags);
  return static_cast<int32_t>(were);
}

// Runs the change between the two notifications, so OnLightChanging still sees the old shape and
// OnLightAdded the new one. Cone, radius and direction go through here; a direct write to a static
// light would leave it filed under its old shape.
template <typename Change>
void BaseWorld::ChangeLightShape(Light* handle, Change change) {
  ILight* const light = ResolveLight(handle);
  if (light == nullptr) return;
  // A static light is taken off the renderer's structures and filed again.
  const bool isStatic = (light->flags & LightFlags::kDynamic) == 0;
  if (isStatic) OnLightChanging(*light);
  change(*light);
  if (isStatic) OnLightAdded(*light);
}

void BaseWorld::SetLightCone(Light* handle, float degrees) {
  ChangeLightShape(handle, [&](ILight& light) {
    // The two factors convert degrees to radians. The angle is not halved: 60 degrees stores 0.5.
    light.coneCos = std::cos(degrees * 3.1415927f * 0.0055555557f);
  });
}

void BaseWorld::SetLightConeAngle(Light* handle, float degrees) { SetLightCone(handle, degrees); }

void BaseWorld::SetLightRadius(Light* handle, float radius) {
  ChangeLightShape(handle, [&](ILight& light) { light.radius = radius; });
}

void BaseWorld::SetLightDirection(Light* handle, const Vector3& direction) {
  ChangeLightShape(handle, [&](ILight& light) {
    light.direction[0] = direction.x;
    light.direction[1] = direction.y;
    light.direction[2] = direction.z;
  });
}

// Colour is not part of the shape, so a static light is not filed again. The fourth component is
// kept as given here, unlike at creation.
void BaseWorld::SetLightColour(Light* handle, const LightColour& colour) {
  if (ILight* const light = ResolveLight(handle)) light->colour = colour;
}

void BaseWorld::SetLightColour2(Light* handle, const LightColour& colour) {
  if (ILight* const light = ResolveLight(handle)) light->colour2 = colour;
}

void BaseWorld::SetLightColors(Light* handle, const float first[4], const float second[4]) {
  SetLightColour(handle, {first[0], first[1], first[2], first[3]});
  SetLightColour2(handle, {second[0], second[1], second[2], second[3]});
}

bool TestLightMask(const ILight& light, int32_t cameraIndex) {
  // Checked before the shift, which is undefined for a negative count or one of 32 and more. A
  // mask of 5 admits cameras 0 and 2.
  if (cameraIndex < 0 || cameraIndex >= 32) return false;
  return ((light.cameraMask >> cameraIndex) & 1u) != 0;
}

float BaseWorld::GetCameraExposure(int32_t cameraIndex) {
  if (cameraIndex >= 0 && cameraIndex < kCameraCount) {
    WorldCamera& camera = cameras_[static_cast<size_t>(cameraIndex)];
    if (ExposureMeasure* const measure = camera.exposureMeasure.get()) {
      // Measures at most once per light stamp, so further calls under the same stamp reuse
      // camera.exposure. While the stamp is 0xFFFFFFFF nothing is measured and the last value
      // stands.
      if (lightStamp_ != 0xFFFFFFFFu && lightStamp_ != measure->stamp) {
        camera.exposure = measure->Measure();
        measure->stamp = lightStamp_;
      }
      // Each step of 1 in exposureValue doubles the result: with value 1, camera exposure 0.5 and
      // scale 1 it is 1.0.
      return std::exp2(measure->exposureValue) * camera.exposure * measure->scale;
    }
  }
  return sunLight_ != nullptr ? sunLight_->exposure : 1.0f;
}

float BaseWorld::DefaultExposure() const {
  return sunLight_ != nullptr ? sunLight_->exposure : 1.0f;
}

// A fixed exposure of zero or more takes precedence over measuring. The result is stored in the
// world light, where GetCameraExposure finds it for a camera without a measure, so such a camera
// repeats the exposure of the last call.
float BaseWorld::GetExposure(int32_t cameraIndex) {
  if (sunLight_ == nullptr) return 1.0f;
  const float exposure =
      sunLight_->fixedExposure >= 0 ? sunLight_->fixedExposure : GetCameraExposure(cameraIndex);
  sunLight_->exposure = exposure;
  return exposure;
}

// Appends to the list, which may already hold lights: first those linked to the component, then
// the view's dynamic lights picked by the component's mask. It stops as soon as the list is full.
void BaseWorld::GatherComponentLights(LightView& view, LightComponent& component,
                                      ComponentLightList& list) {
  // Has to come before the walk over the links, since releasing drops the old ones. Clearing the
  // flag keeps the next gathering from repeating the work.
  if ((component.flags & LightComponent::kRefreshLights) != 0) {
    if (component.visual != nullptr) component.visual->ReleaseLights(0);
    OnLightRefresh(view);
    component.flags &= ~LightComponent::kRefreshLights;
  }
  const auto add = [&](const ILight& light) {
    if (list.count == ComponentLightList::kMaxLights) {
      list.full = true;
      return false;
    }
    list.lights[list.count++] = &light;
    // Set when the last place is taken, so full means that no room is left, not that a light was
    // turned away.
    if (list.count == ComponentLightList::kMaxLights) list.full = true;
    return !list.full;
  };
  bool room = list.count < ComponentLightList::kMaxLights;
  for (const LightLink* link = component.lightLinks; room && link != nullptr;
       link = link->nextOfComponent) {
    if (TestLightMask(*link->light, view.cameraIndex) && view.Accepts(*link->light))
      room = add(*link->light);
  }
  // The dynamic mask counts only if it was made under the current stamp; an older one could name
  // slots that now hold other lights. Bit i stands for view.dynamicLights[i], and the mask's width
  // limits the loop to 32.
  if (room && component.lightStamp == lightStamp_) {
    for (int32_t i = 0; room && i < view.dynamicLightCount && i < 32; ++i) {
      if (((component.dynamicLightMask >> i) & 1u) == 0) continue;
      const ILight* const light = view.dynamicLights[i];
      if (light != nullptr && view.Accepts(*light)) room = add(*light);
    }
  }
  // Set even when the list filled up early; full tells the two cases apart.
  list.complete = true;
}

}  // namespace zrn
