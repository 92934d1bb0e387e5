/*
 * Connects the World's sound interfaces to the engine's sound system. InstallEngineWorldSounds
 * registers the objects that make and answer for sounds, and PerformSoundPass then drives one
 * frame: listener, environment, bullets, scene, commit. The engine and the sound system are looked
 * up at each call and may be absent, in which case sound counts as not simulated and the listener
 * stands at the origin.
 */
#include "sound/world/engine_world_sounds.h"

#include <memory>

#include "engine/engine.h"
#include "entities/entity.h"
#include "objects/sound_scene.h"
#include "sound/definitions/abstract_sound_system.h"
#include "sound/scene/sound_scene.h"
#include "sound/world/bullet_sound_manager.h"
#include "sound/world/dyn_sound.h"
#include "sound/world/env_sound_manager.h"
#include "sound/world/sound_object.h"
#include "world/environment_values.h"
#include "world/world.h"
#include "world/world_scene.h"

namespace {

Vector3 ListenerPosition() {
  const AbstractSoundSystem* const system = GetSoundSystem();
  return system != nullptr ? system->GetListenerPosition() : Vector3(0.0f, 0.0f, 0.0f);
}

bool EngineSimulatesSound() {
  const Engine* const engine = GetDrawingEngine();
  return engine != nullptr && engine->IsSoundSimulated();
}

// Only entities are muffled by what encloses them; any other source, or
// none, by what encloses the listener.
class WorldSoundObstructions final : public Sound::SoundObstructions {
 public:
  void Get(const Object* source, bool inside, float& obstruction, float& occlusion) const override {
    // Without a world the two outputs are left untouched, so the caller's own values stand.
    const World* const world = GetWorld();
    if (world == nullptr) return;
    world->GetSoundObstruction(dynamic_cast<const Entity*>(source), inside, obstruction, occlusion);
  }
};

// The listener stands at the camera, turned and moving as the camera's
// entity does.
void SetListenerFromCamera(AbstractSoundSystem& system, const Entity* camera) {
  WorldScene& scene = TheWorldScene();
  Matrix4 frame;
  // Without a camera transform the frame is pieced together: the entity's orientation, or none,
  // with the scene's camera position.
  if (!scene.CameraTransform(frame)) {
    frame = camera != nullptr ? camera->GetTransform() : kIdentityMatrix4;
    frame.position = scene.CameraPosition();
  }
  const Vector3 velocity = camera != nullptr ? camera->CurrentState().Speed() : Vector3(0, 0, 0);
  system.SetListener(frame.position, velocity, frame.orientation.Direction(),
                     frame.orientation.Up());
}

}  // namespace

// PerformSoundPass does not ask this itself, so its caller has to.
bool EngineWorldSounds::IsSoundSimulated() const {
  return EngineSimulatesSound();
}

void EngineWorldSounds::PerformSoundPass(World& world, float deltaT) {
  AbstractSoundSystem* const system = GetSoundSystem();
  const Entity* const camera = world.GetCameraOn();
  // The listener is set before anything else, because the environment step below and
  // ListenerPosition read it back from the system.
  if (system != nullptr) SetListenerFromCamera(*system, camera);
  if (EnvSoundManager* const environment = world.GetEnvSoundManager()) {
    const Vector3 listener =
        system != nullptr ? system->GetListenerPosition() : Vector3(0.0f, 0.0f, 0.0f);
    environment->Simulate(deltaT, listener);
  }
  if (BulletSoundManager* const bullets = world.GetBulletSoundManager()) bullets->Simulate();
  CurrentSoundScene().AdvanceAll(deltaT, false, false, camera != nullptr);
  if (system != nullptr) system->Commit();
}

std::unique_ptr<EnvSoundManager> EngineWorldSounds::MakeEnvSoundManager(
    const ParamEntry* envSounds) {
  return std::make_unique<WorldEnvSounds>(envSounds);
}

std::unique_ptr<BulletSoundManager> EngineWorldSounds::MakeBulletSoundManager() {
  // The functions are passed rather than their present results, so the answers can follow the
  // engine's state later on.
  return std::make_unique<WorldBulletSounds>(&ListenerPosition, &EngineSimulatesSound);
}

void InstallEngineWorldSounds() {
  // The installers are given addresses, so the objects are static and outlast this call; a second
  // call installs the same ones again.
  static EngineWorldSounds sounds;
  InstallWorldSounds(&sounds);
  static const WorldSoundObstructions obstructions;
  Sound::InstallSoundObstructions(&obstructions);
  static WorldDynSoundObjects effects(&EngineSimulatesSound);
  InstallDynSoundObjects(&effects);
  static WorldSoundOnVehicleSounds objectSounds(&EngineSimulatesSound);
  InstallSoundOnVehicleSounds(&objectSounds);
}
