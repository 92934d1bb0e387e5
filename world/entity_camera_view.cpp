/*
 * Answers the camera type choice by passing each question on to the entity under the camera or to
 * the person looking. Each method resolves its soft link anew, tests the result once and forwards
 * the call, with camera types turned into plain numbers. When the link yields no AI entity,
 * questions answer false or zero and notifications do nothing, so callers need no check of their
 * own.
 */
#include "world/entity_camera_view.h"

#include "entities/entity_ai.h"
#include "models/lod_shape.h"

namespace entity_camera_view {
namespace {

int32_t TypeNumber(WorldCameraType type) { return static_cast<int32_t>(type); }

}  // namespace
}  // namespace entity_camera_view

using entity_camera_view::TypeNumber;

EntityCameraView::EntityCameraView(Entity* camera, bool commanded, Entity* person)
    : camera_(camera), person_(person), commanded_(commanded) {}

// Null both for an empty link and for an entity that is not an EntityAI, so one test covers both
// cases.
EntityAI* EntityCameraView::Vehicle() const { return dynamic_cast<EntityAI*>(camera_.Get()); }

Entity* EntityCameraView::Person() const { return dynamic_cast<Entity*>(person_.Get()); }

// Narrower than HasPerson: a person that is an Entity but no EntityAI counts there, yet has no
// zoom here.
EntityAI* EntityCameraView::PersonAI() const { return dynamic_cast<EntityAI*>(person_.Get()); }

bool EntityCameraView::HasInsideViewModel() const {
  const EntityAI* const vehicle = Vehicle();
  // Person() may be null here; only the vehicle is tested before the call.
  return vehicle != nullptr && vehicle->GetInternalViewShape(Person()) != nullptr;
}

void EntityCameraView::TouchInsideViewModel() {
  const EntityAI* const vehicle = Vehicle();
  // The level count is tested before level 0 is asked about, so a model without levels returns
  // early.
  LODShape* const model = vehicle != nullptr ? vehicle->GetInternalViewShape(Person()) : nullptr;
  // Only a model whose first level is in memory is kept warm; the rest is
  // asked for when the view is preloaded.
  if (model == nullptr || model->LevelCount() == 0 || !model->CheckLevelLoaded(0, false)) return;
  model->CheckLevelLoaded(0, true);
}

bool EntityCameraView::HasInternalView() const {
  const EntityAI* const vehicle = Vehicle();
  return vehicle != nullptr && vehicle->HasInternalView(vehicle->GetVisualState(), Person());
}

bool EntityCameraView::IsViewChangeBlocked() const {
  const EntityAI* const vehicle = Vehicle();
  return vehicle != nullptr && vehicle->IsViewChangeBlocked();
}

bool EntityCameraView::ForcesGunnerView(WorldCameraType type) const {
  const EntityAI* const vehicle = Vehicle();
  return vehicle != nullptr && vehicle->ForcesGunnerView(Person(), TypeNumber(type));
}

bool EntityCameraView::CanBlendCameraTypes(WorldCameraType to, WorldCameraType from) const {
  const EntityAI* const vehicle = Vehicle();
  // The new type goes before the old one; both are int32_t once converted, so the compiler would
  // not notice a swap.
  return vehicle != nullptr && vehicle->CanBlendCameraTypes(Person(), TypeNumber(to), TypeNumber(from));
}

bool EntityCameraView::CanCutCameraTypes(WorldCameraType to, WorldCameraType from) const {
  const EntityAI* const vehicle = Vehicle();
  return vehicle != nullptr && vehicle->CanCutCameraTypes(Person(), TypeNumber(to), TypeNumber(from));
}

float EntityCameraView::CameraTypeTransitionSpeed(WorldCameraType to, WorldCameraType from) const {
  const EntityAI* const vehicle = Vehicle();
  // Zero here means there was no AI entity to ask.
  return vehicle != nullptr ? vehicle->CameraTypeTransitionSpeed(Person(), TypeNumber(to), TypeNumber(from)) : 0.0f;
}

void EntityCameraView::OnCameraTypeProgress(WorldCameraType to, WorldCameraType from, float progress) {
  if (EntityAI* const vehicle = Vehicle())
    vehicle->OnCameraTypeProgress(Person(), TypeNumber(to), TypeNumber(from), progress);
}

void EntityCameraView::OnCameraTypeCut() {
  // What the person holds comes with the characters' weapons; nothing yet.
  if (EntityAI* const vehicle = Vehicle()) vehicle->OnCameraTypeCut(nullptr);
}

void EntityCameraView::PreloadView(WorldCameraType type) {
  if (EntityAI* const vehicle = Vehicle()) vehicle->PreloadView(Person(), TypeNumber(type));
}

bool EntityCameraView::HasZoom() const {
  const EntityAI* const person = PersonAI();
  return person != nullptr && person->HasZoom();
}

void EntityCameraView::SetOpticsRefused(bool refused) {
  if (EntityAI* const person = PersonAI()) person->SetOpticsRefused(refused);
}
