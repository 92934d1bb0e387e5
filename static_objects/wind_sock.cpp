/*
 * Gives a house its wind socks and steps their cloth. BuildingWindSocks::Simulate walks the
 * proxies of the house model's first level, makes a sock once for each fitting proxy id and keeps
 * it in the slot of that id. On each step it places the sock by the current wind, ensures its
 * cloth and then simulates it, in that order. Animate later carries the cloth's shape back into
 * the drawn model.
 */
#include "static_objects/wind_sock.h"

#include <algorithm>
#include <string>

#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/entity_creation.h"
#include "entities/entity_world.h"
#include "entities/type_creation.h"
#include "entities/proxy_objects.h"
#include "models/lod_shape.h"
#include "models/proxy_object.h"
#include "models/shape.h"
#include "models/shape_ref.h"
#include "static_objects/building.h"

namespace wind_sock {
namespace {

// Proxy ids beyond this are not a house's wind socks.
constexpr int32_t kMaxProxyId = 9999;

EntityType* MakeWindSockType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new WindSockType(entry);
}

const Shape* LoadedFirstLevel(const LODShape* model) {
  if (model == nullptr || model->levelCount <= 0) return nullptr;
  // A level that is not loaded counts as none, so the house's socks stand still until it is there.
  const ShapeRef* const reference = model->LevelRef(0);
  return reference != nullptr && reference->IsLoaded() ? reference->GetShape() : nullptr;
}

std::string ProxyModelFile(const RString& name) {
  std::string model = name.CStr();
  const size_t slash = model.find_last_of('\\');
  const size_t dot = model.find_last_of('.');
  // Only a dot after the last backslash counts as an extension: "a.b\sock" becomes "a.b\sock.p3d",
  // while "a\sock.p3d" stays as it is.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) model += ".p3d";
  return model;
}

}  // namespace
}  // namespace wind_sock

void WindSockType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  ClothEntityType::Load(entry, shapeNameOverride);
  const RString cloth = entry.GetEntry("cloth")->GetValueString();
  LoadCloth(cloth.CStr());
}

Object* WindSockType::CreateObject(bool, const CreationRecord&) {
  // A type of another kind makes nothing; the house's step below checks for a null object.
  if (VariantCode() != kKind) return nullptr;
  return new WindSock(this);
}

WindSock::WindSock(WindSockType* type) : Entity(nullptr, type, CreationRecord{}), sockType_(type) {
  SetSimulationPrecision(kSimulationPeriod);
  RandomizeSimulationTime();
  SetSecondaryPrecisions(kSimulationPeriod);
}

WindSock::~WindSock() { cloth_.Release(); }

bool WindSock::IsAnimated(int32_t level, bool shadowPass) const {
  return cloth_.Get() != nullptr || Entity::IsAnimated(level, shadowPass);
}

void WindSock::Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) {
  if (sockType_ != nullptr) {
    if (const ClothObject* const cloth = cloth_.Get()) {
      Matrix4 toModel;
      // This inverts the transform the cloth last used, not the entity's present one, so that the
      // matrix matches the nodes it is applied to.
      toModel.SetInvertRotation(cloth->LastTransform());
      cloth_.AnimateFabric(*sockType_, context, level, toModel, true, false);
    }
  }
  Entity::Animate(context, level, shadowPass, parent);
}

bool WindSock::EnsureCloth(const Matrix4& transform) {
  // The house skips the step when this is false, so SimulateOnProxy runs only on a sock whose
  // cloth is ensured.
  return sockType_ != nullptr && cloth_.Ensure(*sockType_, transform);
}

void WindSock::SimulateOnProxy(const Matrix4& transform, float deltaT, int32_t importance) {
  Entity::Simulate(deltaT, importance);
  if (sockType_ == nullptr) return;
  cloth_.Simulate(*sockType_, transform, Vector3(0.0f, 0.0f, 0.0f), deltaT, importance);
}

Matrix4 WindSockPlacement(const Matrix4& house, const Matrix4& proxy, const Vector3& wind) {
  Matrix4 placed = house * proxy;
  const Vector3 up = house.orientation.Up().Normalized();
  Vector3 along(wind.x, 0.0f, wind.z);
  // Taking out the part along up makes the two axes perpendicular even on a tilted house: up (0.6,
  // 0.8, 0) and wind (1, 0, 0) leave (0.64, -0.48, 0), normalized to (0.8, -0.6, 0).
  along = along - up * along.Dot(up);
  // No wind, or wind wholly along the up axis, leaves no direction to normalize, so the proxy's
  // own turn stays.
  if (along.SquaredSize() <= 1e-12f) return placed;
  along = along.Normalized();
  placed.orientation.SetUpAndAside(up, along);
  return placed;
}

const WindSock* BuildingWindSocks::At(int32_t proxyId) const {
  // Null also comes back for a slot that exists but holds no sock, such as a refused one.
  if (proxyId < 0 || proxyId >= static_cast<int32_t>(slots_.size())) return nullptr;
  return slots_[static_cast<size_t>(proxyId)].sock.Get();
}

void BuildingWindSocks::Simulate(Building& house, float deltaT, int32_t importance) {
  const Shape* const level = wind_sock::LoadedFirstLevel(house.GetShape());
  if (level == nullptr) return;
  const Vector3 wind = CurrentWind();
  const Matrix4& transform = house.GetVisualState().Transform();
  for (int32_t i = level->proxies.Size() - 1; i >= 0; --i) {
    const ProxyObject* const proxy = level->proxies[i].Get();
    if (proxy == nullptr || proxy->id < 0 || proxy->id > wind_sock::kMaxProxyId) continue;
    const auto id = static_cast<size_t>(proxy->id);
    // Ids index the slots directly: id 3 on an empty list makes four, with 0 to 2 left empty. The
    // resize may move the slots, so the reference is taken after it.
    if (slots_.size() <= id) slots_.resize(id + 1);
    Slot& slot = slots_[id];
    if (slot.refused) continue;
    if (slot.sock == nullptr) {
      // Only proxies whose class is a wind sock carry one; the others (an
      // aerial, a flag) are left to their own owners.
      const EntityType* const proxyType = house.GetEntityType() != nullptr
                                              ? house.GetEntityType()->FindProxyType(proxy->name.CStr())
                                              : nullptr;
      if (proxyType == nullptr || StrICmp(proxyType->GetSimulationName().CStr(), "windsock") != 0) {
        slot.refused = true;
        continue;
      }
      const std::string typeName = ProxyClassName(proxy->name.CStr());
      const std::string model = wind_sock::ProxyModelFile(proxy->name);
      Object* const made = NewNonAIVehicle(typeName.c_str(), model.c_str(), false);
      // Holds the new object while its kind is checked. An object of the wrong kind loses this
      // reference on the way out, and a wind sock gains the slot's own before this one ends.
      const Ref<Object> held(made);
      if (made == nullptr || !made->IsKindOf(NetworkObjectKind::WindSock)) {
        slot.refused = true;
        LstF("No flag - %s,%s,%s", house.GetDebugName(), model.c_str(), typeName.c_str());
        ErrF("%s", "No flag");
        continue;
      }
      slot.sock = Ref<WindSock>(static_cast<WindSock*>(made));
    }
    const Matrix4 placed = WindSockPlacement(transform, proxy->transform, wind);
    // A failure here does not refuse the slot, so the cloth is tried again on the next step.
    if (!slot.sock->EnsureCloth(placed)) continue;
    slot.sock->SetTransform(placed);
    slot.sock->SimulateOnProxy(placed, deltaT, importance);
  }
}

// The name matches the simulation name the house's step compares against, there without regard to
// case.
void RegisterWindSockTypes() { NonAIVehicleTypeClasses().Register("windsock", wind_sock::MakeWindSockType); }
