// Projected decals and landmark decals (tracks drawn point by point), and
// the parameters all landmarks share. A decal is used only while the
// current world still owns it.

#include <cmath>
#include <numbers>

#include "src/base_world/base_world.h"
#include "src/script/engine/landmark_params.h"
#include "src/base_world/entity.h"
#include "src/base_world/visual_object.h"
#include "src/script/engine/material_manager.h"
#include "src/script/classes/native_arguments.h"
#include "src/script/engine/world_native_groups.h"

namespace zrn {
namespace {

constexpr float kNoLandMarkPoint = -65535.0f;
// A point farther than this times the maximum segment length (squared)
// from the last one starts a new track.
constexpr float kSegmentSlack = 1.9f;

// A material loaded for a decal, given back when the native ends; the
// world keeps its own reference to what it holds.
class LoadedMaterial {
 public:
  explicit LoadedMaterial(const char* name)
      : manager_(GetMaterialManager()),
        material_(manager_ != nullptr && name[0] != '\0'
                      ? manager_->Load(name, MaterialManager::kDecalClassFlag)
                      : nullptr) {}
  ~LoadedMaterial() {
    if (material_ != nullptr) manager_->Release(material_);
  }
  LoadedMaterial(const LoadedMaterial&) = delete;
  LoadedMaterial& operator=(const LoadedMaterial&) = delete;

  Material* Get() const { return material_; }

 private:
  MaterialManager* manager_;
  Material* material_;
};

// The current world when it owns decal argument n.
BaseWorld* DecalWorld(const NativeArguments& args, uint32_t n, Decal*& decal) {
  decal = static_cast<Decal*>(args.Word(n));
  BaseWorld* const world = CurrentWorld();
  return world != nullptr && decal != nullptr && world->OwnsDecal(decal) ? world : nullptr;
}

bool LandMarkOf(const NativeArguments& args, BaseWorld*& world, Decal*& decal,
                LandMarkState& state) {
  world = DecalWorld(args, 0, decal);
  return world != nullptr && world->LandMark(decal, state);
}

// entity, origin, projection direction, size, angle, lifetime, material,
// two values for the decal manager.
void CreateDecal(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  SetResultPointer(result, nullptr);
  Entity* const entity = EntityArg(args, 0);
  CheckEntityAlive(entity);
  BaseWorld* const world = CurrentWorld();
  if (world == nullptr || entity == nullptr || entity->GetVisualObject() == nullptr) {
    return;
  }
  const LoadedMaterial material(args.Text(6));
  if (material.Get() == nullptr) return;
  SetResultPointer(result, world->CreateDecal(*entity, args.Vector(1), args.Vector(2),
                                              args.Float(3), args.Float(4), args.Float(5),
                                              *material.Get(), args.Int(7), args.Int(8)));
}

void RemoveDecal(void** arguments, Variable*) {
  Decal* decal = nullptr;
  if (BaseWorld* const world = DecalWorld(NativeArguments(arguments), 0, decal))
    world->RemoveDecal(decal);
}

// entity, origin, normal, width, lifetime, material, previous landmark.
void CreateLandMarkDecal(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  SetResultPointer(result, nullptr);
  Entity* const entity = EntityArg(args, 0);
  CheckEntityAlive(entity);
  BaseWorld* const world = CurrentWorld();
  if (world == nullptr || entity == nullptr) return;
  const LoadedMaterial material(args.Text(5));
  if (material.Get() == nullptr) return;
  Decal* previous = nullptr;
  LandMarkState previousState;
  if (DecalWorld(args, 6, previous) == nullptr || !world->LandMark(previous, previousState))
    previous = nullptr;
  SetResultPointer(
      result, world->CreateLandMarkDecal(*entity, args.Vector(1), args.Vector(2), args.Float(3),
                                         args.Float(4), *material.Get(), previous));
}

// landmark, entity, material, point: -1 no landmark or no material, 2 too
// far from the last point, 1 finalized or another entity or material, 0
// the point can be added.
void CanAddToLandMarkDecal(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  SetResultInt(result, -1);
  BaseWorld* world = nullptr;
  Decal* decal = nullptr;
  LandMarkState state;
  if (!LandMarkOf(args, world, decal, state)) return;
  const Entity* const entity = EntityArg(args, 1);
  CheckEntityAlive(entity);
  const LoadedMaterial material(args.Text(2));
  if (material.Get() == nullptr) return;
  const float* const point = args.Vector(3);
  const float dx = point[0] - state.lastPoint[0];
  const float dy = point[1] - state.lastPoint[1];
  const float dz = point[2] - state.lastPoint[2];
  const float distanceSquared = dx * dx + dy * dy + dz * dz;
  if (distanceSquared > kSegmentSlack * GetLandMarkParams().segmentLengthSquared) {
    SetResultInt(result, 2);
  } else if (state.finalized || state.entity != entity || state.material != material.Get()) {
    SetResultInt(result, 1);
  } else {
    SetResultInt(result, 0);
  }
}

// The server draws no tracks.
void AddPointToLandMarkDecal(void**, Variable* result) {
  SetResultInt(result, 0);
}

void FinalizeLandMarkDecal(void** arguments, Variable*) {
  const NativeArguments args(arguments);
  BaseWorld* world = nullptr;
  Decal* decal = nullptr;
  LandMarkState state;
  if (LandMarkOf(args, world, decal, state)) world->FinalizeLandMark(decal, args.Int(1) != 0);
}

void GetLastLandMarkPoint(void** arguments, Variable* result) {
  BaseWorld* world = nullptr;
  Decal* decal = nullptr;
  LandMarkState state;
  constexpr float kNone[3] = {kNoLandMarkPoint, kNoLandMarkPoint, kNoLandMarkPoint};
  SetResultVector(result, LandMarkOf(NativeArguments(arguments), world, decal, state)
                              ? state.lastPoint
                              : kNone);
}

void IsLandMarkFinalized(void** arguments, Variable* result) {
  BaseWorld* world = nullptr;
  Decal* decal = nullptr;
  LandMarkState state;
  const bool landMark = LandMarkOf(NativeArguments(arguments), world, decal, state);
  SetResultInt(result, !landMark || state.finalized ? 1 : 0);
}

void SetGlobalLandMarkParams(void** arguments, Variable*) {
  const NativeArguments args(arguments);
  const float first = args.Float(0);
  const float second = args.Float(1);
  SetLandMarkParams({first * first, second * second, std::cos(args.Float(2) * kDegreesToRadians)});
}

}  // namespace

void BindDecalNatives(ScriptContext& context) {
  context.RegisterInternal("CreateDecal", &CreateDecal);
  context.RegisterInternal("RemoveDecal", &RemoveDecal);
  context.RegisterInternal("CreateLandMarkDecal", &CreateLandMarkDecal);
  context.RegisterInternal("CanAddToLandMarkDecal", &CanAddToLandMarkDecal);
  context.RegisterInternal("AddPointToLandMarkDecal", &AddPointToLandMarkDecal);
  context.RegisterInternal("FinalizeLandMarkDecal", &FinalizeLandMarkDecal);
  context.RegisterInternal("GetLastLandMarkPoint", &GetLastLandMarkPoint);
  context.RegisterInternal("IsLandMarkFinalized", &IsLandMarkFinalized);
  context.RegisterInternal("SetGlobalLandMarkParams", &SetGlobalLandMarkParams);
}

}  // namespace zrn
