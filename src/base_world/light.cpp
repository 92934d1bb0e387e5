/*
 * Gives lights their small-block memory and keeps their references from dangling. A dynamic light
 * reaches its owner through a weak tracker, while a static light threads each link through two
 * lists, its own and a drawn component's, and takes it out of both when destroyed. The fog part
 * computes transmittance from fields that Init sets to values meaning no fog.
 */
#include "src/base_world/light.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/memory/small_block_allocator.h"
#include "src/base_world/entity.h"
#include "src/script/vm/weak_ptr.h"

namespace zrn {

static_assert(sizeof(WorldLight) <= ISmallBlockAllocator::kMaxBlock &&
                  sizeof(StaticLight) <= ISmallBlockAllocator::kMaxBlock &&
                  sizeof(DynamicLight) <= ISmallBlockAllocator::kMaxBlock,
              "a light must fit a small block");

void* SmallBlockObject::operator new(size_t size) {
  void* const block = TheSmallBlockAllocator().Alloc(size);
  // A throwing operator new must not return null, as the new expression would construct at that
  // address unchecked.
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void SmallBlockObject::operator delete(void* block) { TheSmallBlockAllocator().Free(block); }

DynamicLight::DynamicLight(Entity* owner) {
  if (owner != nullptr) WeakPtrTracker::Acquire(owner_, owner);
}

DynamicLight::~DynamicLight() {
  if (owner_ != nullptr) owner_->Release();
}

Entity* DynamicLight::Owner() const {
  if (owner_ == nullptr) return nullptr;
  Entity* const owner = static_cast<Entity*>(owner_->TargetInstance());
  return owner != nullptr && !owner->IsDeleted() ? owner : nullptr;
}

// backOfComponent holds the address of whatever points at this link, the list head or the previous
// link's nextOfComponent, so the first link needs no special case. A second call does nothing.
void LightLink::UnlinkFromComponent() {
  if (backOfComponent != nullptr) *backOfComponent = nextOfComponent;
  if (nextOfComponent != nullptr) nextOfComponent->backOfComponent = backOfComponent;
  nextOfComponent = nullptr;
  backOfComponent = nullptr;
}

LightLink* StaticLight::Link(LightLink*& componentHead) {
  auto* const link = new LightLink;
  link->light = this;
  link->nextOfLight = links_;
  if (links_ != nullptr) links_->backOfLight = &link->nextOfLight;
  links_ = link;
  link->backOfLight = &links_;
  link->nextOfComponent = componentHead;
  // This must run before componentHead is overwritten. The links store the head's address, so the
  // head must stay where it is while it has links.
  if (componentHead != nullptr) componentHead->backOfComponent = &link->nextOfComponent;
  componentHead = link;
  link->backOfComponent = &componentHead;
  return link;
}

StaticLight::~StaticLight() {
  while (links_ != nullptr) {
    const std::unique_ptr<LightLink> link(links_);
    links_ = link->nextOfLight;
    link->UnlinkFromComponent();
  }
}

void AerialFog::Init(BaseWorld* world) {
  landscape = world;
  distanceScale = 0;
  distanceBias = 0;
  heightFalloff = 1e-6f;
  density = 1e-6f;
  heightOffset = 0;
  std::fill(std::begin(renderFloats), std::end(renderFloats), 0.0f);
  std::copy(std::begin(kDefaultVector), std::end(kDefaultVector), renderVector);
}

float AerialFog::GetTransmittance(const Vector3& from, const Vector3& to) const {
  if (!(heightFalloff > 1e-6f) || !(density > 1e-6f)) return 1.0f;
  const float h = std::clamp(from.y, -2000.0f, 2000.0f);
  const float base = std::exp(-(h - heightOffset) * heightFalloff);
  const float dh = (to.y - from.y) + heightOffset;
  const float k = dh * heightFalloff;
  // The mean of exp(-x) for x from 0 to k, which tends to 1 as k nears 0; a small dh takes that
  // limit instead of dividing by almost nothing.
  const float f = std::fabs(dh) <= 0.1f ? 1.0f : (1.0f - std::exp(-std::max(k, -60.0f))) / k;
  const float d = std::sqrt((to - from).SquaredSize());
  const float t = std::clamp(std::exp(exponentBias - base * density * f * d), 0.0f, 1.0f);
  const float s = std::clamp(d * distanceScale + distanceBias, 0.0f, 1.0f);
  // The result is t - s * s held to 0..1: t = 0.8 and s = 0.5 give w = 0.45, so 0.55 gets through.
  const float w = 1.0f - t + s * s;
  return w >= 0.0f ? 1.0f - std::min(w, 1.0f) : 1.0f;
}

}  // namespace zrn
