// The world time, the current world, lights and active entities. Lights
// are handles of the current world: every light native but "AddLight" acts
// only on a light the current world still owns.

#include "src/base_world/base_world.h"
#include "src/base_world/entity.h"
#include "src/base_world/landscape.h"
#include "src/script/classes/native_arguments.h"
#include "src/script/engine/world_native_groups.h"

namespace zrn {
namespace {

constexpr int32_t kLightSpot = 3;
// A single bit, 1 << 27, tested inside the flags argument, whereas kLightSpot is a whole value
// compared with the type argument.
constexpr int32_t kLightDynamic = 134217728;

void GetWorldTime(void**, Variable* result) {
  const BaseWorld* const world = CurrentWorld();
  // Without a current world the time reads as 0 rather than failing.
  SetResultFloat(result, world != nullptr ? world->Time() : 0.0f);
}

// Only a world the engine made current or stored as the landscape becomes
// current again: any other value a script hands in is no world at all.
void SetCurrentWorldNative(void** arguments, Variable* result) {
  auto* const world = static_cast<BaseWorld*>(NativeArguments(arguments).Word(0));
  // A refused value leaves the current world as it was and answers that world.
  SetResultPointer(result, IsKnownWorld(world) ? SetCurrentWorld(world) : CurrentWorld());
}

void AddLight(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  // The null answer is stored first, so the early return below needs no result of its own.
  SetResultPointer(result, nullptr);
  Entity* const owner = EntityArg(args, 0);
  CheckEntityAlive(owner);
  // New lights go into the landscape, while the other light natives look in the current world.
  // They can act on this light only while the world that owns it is current.
  BaseWorld* const landscape = GetLandscape();
  if (owner == nullptr || landscape == nullptr) return;
  const int32_t type = args.Int(1);
  const int32_t flags = args.Int(2);
  const float radius = args.Float(3);
  const float* const rgb = args.Vector(4);
  // The components are used as given with alpha 1, unlike SetLightEx, which divides its colour by
  // 255.
  const float color[4] = {rgb[0], rgb[1], rgb[2], 1.0f};
  // A dynamic light is handed its owner entity. A static one gets only the position and direction
  // the owner has at this call.
  if ((flags & kLightDynamic) != 0) {
    SetResultPointer(result, landscape->CreateDynamicLight(*owner, type, flags, radius, color));
    return;
  }
  const Matrix4 transform = owner->GetTransform();
  const Vector3 direction = transform.orientation.Direction();
  const float spot[3] = {direction.x, direction.y, direction.z};
  // The position is passed as a pointer to its first float. The direction goes along only for type
  // 3; other types pass null.
  SetResultPointer(result,
                   landscape->CreateStaticLight(type, flags, radius, &transform.position.x,
                                                type == kLightSpot ? spot : nullptr, color));
}

// The current world when it owns the light argument.
BaseWorld* OwnerOf(const NativeArguments& args, Light*& light) {
  // The light is written even when the ownership test fails, so callers must decide by the
  // returned world and not by the light pointer.
  light = static_cast<Light*>(args.Word(0));
  BaseWorld* const world = CurrentWorld();
  return world != nullptr && light != nullptr && world->OwnsLight(light) ? world : nullptr;
}

void RemoveLight(void** arguments, Variable* result) {
  Light* light = nullptr;
  BaseWorld* const world = OwnerOf(NativeArguments(arguments), light);
  if (world != nullptr) world->RemoveLight(light);
  // Only the world pointer is consulted after the removal; the light pointer must not be used
  // again.
  SetResultInt(result, world != nullptr ? 1 : 0);
}

void SetLightFlags(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  Light* light = nullptr;
  BaseWorld* const world = OwnerOf(args, light);
  // The flags are handed to AddLightFlags, so ClearLightFlags is the native to call for taking
  // bits away.
  if (world != nullptr) world->AddLightFlags(light, args.Int(1));
  SetResultInt(result, world != nullptr ? 1 : 0);
}

void ClearLightFlags(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  Light* light = nullptr;
  BaseWorld* const world = OwnerOf(args, light);
  // The answer here is the world's own return value, not the plain 1 that the neighbouring natives
  // give for an owned light.
  SetResultInt(result, world != nullptr ? world->ClearLightFlags(light, args.Int(1)) : 0);
}

void SetLightEx(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  Light* light = nullptr;
  BaseWorld* const world = OwnerOf(args, light);
  SetResultInt(result, world != nullptr ? 1 : 0);
  if (world == nullptr) return;
  const float* const rgb = args.Vector(2);
  // Scripts give 0 to 255 per channel: (255, 51, 0) becomes (1.0, 0.2, 0.0), with alpha fixed at
  // 1. The same colour then fills both colour parameters of SetLightColors.
  const float color[4] = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f};
  world->SetLightColors(light, color, color);
  world->SetLightRadius(light, args.Float(1));
}

void SetLightCone(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  Light* light = nullptr;
  BaseWorld* const world = OwnerOf(args, light);
  // The script's angle is halved before it is set, so 90 is passed on as 45.
  if (world != nullptr) world->SetLightConeAngle(light, args.Float(1) * 0.5f);
  SetResultInt(result, world != nullptr ? 1 : 0);
}

// A world argument only switches: any non-null value selects the landscape.
BaseWorld* SelectedLandscape(const NativeArguments& args) {
  return args.Word(0) != nullptr ? GetLandscape() : nullptr;
}

void GetNumActiveEntities(void** arguments, Variable* result) {
  const BaseWorld* const world = SelectedLandscape(NativeArguments(arguments));
  SetResultInt(result, world != nullptr ? world->ActiveEntityCount() : 0);
}

void GetActiveEntity(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  const BaseWorld* const world = SelectedLandscape(args);
  const int32_t index = args.Int(1);
  Entity* entity = nullptr;
  // With 3 active entities the indices 0 to 2 are accepted; -1, 3 or a null world argument answers
  // a null instance.
  if (world != nullptr && index >= 0 && index < world->ActiveEntityCount())
    entity = world->ActiveEntity(index);
  SetResultInstance(result, entity);
}

void FindEntityByName(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  const BaseWorld* const world = SelectedLandscape(args);
  SetResultInstance(result, world != nullptr ? world->FindEntityByName(args.Text(1)) : nullptr);
}

}  // namespace

void BindWorldNatives(ScriptContext& context) {
  context.RegisterInternal("GetWorldTime", &GetWorldTime);
  context.RegisterInternal("SetCurrentWorld", &SetCurrentWorldNative);
  context.RegisterInternal("AddLight", &AddLight);
  context.RegisterInternal("RemoveLight", &RemoveLight);
  context.RegisterInternal("SetLightFlags", &SetLightFlags);
  context.RegisterInternal("ClearLightFlags", &ClearLightFlags);
  context.RegisterInternal("SetLightEx", &SetLightEx);
  context.RegisterInternal("SetLightCone", &SetLightCone);
  context.RegisterInternal("GetNumActiveEntities", &GetNumActiveEntities);
  context.RegisterInternal("GetActiveEntity", &GetActiveEntity);
}

// BindWorldNatives does not register this native, so a context that needs it must have this called
// as well.
void BindFindEntityByName(ScriptContext& context) {
  context.RegisterInternal("FindEntityByName", &FindEntityByName);
}

}  // namespace zrn
