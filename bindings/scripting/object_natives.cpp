/*
 * Makes world objects on behalf of scripts: each handler reads its arguments by index, works
 * through missions::WorldVehicleCreation and hands the new object back as the result. The first
 * leaves the whole sequence to missions::CreateVehicle. The second takes the steps itself, in the
 * order construct, place, file, announce.
 */
#include "bindings/scripting/object_natives.h"

#include "bindings/scripting/native_arguments.h"
#include "entities/sound_on_vehicle.h"
#include "missions/vehicle_creation.h"
#include "network/manager/network_manager.h"
#include "objects/object.h"
#include "src/script/classes/native_args.h"
#include "src/script/vm/script_context.h"

namespace game {

void NativeCreateObject(zrn::Instance*, void** arguments, zrn::Variable* result) {
  const char* const type = zrn::native_args::Text(arguments, 0);
  const float* const at = zrn::native_args::Floats(arguments, 1);
  // A missing position argument falls back to a default vector instead of reading through null.
  const Vector3 position = at != nullptr ? Vector3{at[0], at[1], at[2]} : Vector3{};
  const bool localOnly = zrn::native_args::Int(arguments, 2) != 0;
  const bool createAIAgent = zrn::native_args::Int(arguments, 3) != 0;
  missions::WorldVehicleCreation world;
  Object* const made = missions::CreateVehicle(
      world, position, type, localOnly, true, missions::PlacementSpecial::kNone, false, false,
      Vector3{0, 0, 1}, Vector3{0, 1, 0}, createAIAgent, true, true);
  zrn::native_args::ResultObject(result, made);
}

void NativeCreateSoundOnObject(zrn::Instance*, void** arguments, zrn::Variable* result) {
  // Refused before anything is built; the result is still set, so the script reads a null object.
  if (!GetNetworkManager().IsServer()) {
    if (zrn::ScriptContext* const context = zrn::ScriptContext::Current())
      context->VMError("Game::CreateSoundOnObject cannot be called on client.");
    zrn::native_args::ResultObject(result, nullptr);
    return;
  }
  SoundOnVehicleStart start;
  const char* const name = zrn::native_args::Text(arguments, 1);
  start.soundName = name != nullptr ? name : "";
  start.object = ArgObject(arguments, 0);
  start.titleDistance = zrn::native_args::Float(arguments, 2);
  start.looped = zrn::native_args::Int(arguments, 3) != 0;
  // The reference lasts to the end of the function and keeps the sound alive while it is placed,
  // filed and returned.
  const Ref<SoundOnVehicle> sound(new SoundOnVehicle(start));
  Matrix4 placed = kIdentityMatrix4;
  // Only the position is taken over, not the orientation; without an object the sound stays at the
  // world origin.
  if (start.object != nullptr) placed.position = start.object->GetTransform().position;
  missions::WorldVehicleCreation world;
  world.SetTransform(*sound, placed);
  world.AddSlowVehicle(*sound);
  if (world.Multiplayer()) world.AnnounceInList(*sound, missions::kSlowVehiclesList);
  zrn::native_args::ResultObject(result, sound.Get());
}

}  // namespace game
