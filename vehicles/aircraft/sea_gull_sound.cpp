// The sea gull's two sounds: the wings' beat that follows the bird, and its
// call every few seconds on the machine that owns it. Where nothing plays
// (a server), nothing is heard and nothing is sent.

#include "core/random/random_generator.h"
#include "entities/entity_world.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "vehicles/aircraft/sea_gull.h"

namespace sea_gull_sound {
namespace {

SoundStart StartOf(const SoundPars& pars, const Object& owner, const EntityVisualState& state,
                   float volume, SoundPlayback playback) {
  SoundStart start;
  start.name = pars.name.CStr();
  start.owner = &owner;
  start.position = state.Position();
  start.velocity = state.Speed();
  start.volume = volume;
  start.frequency = pars.frequency;
  start.distance = pars.distance;
  start.playback = playback;
  return start;
}

}  // namespace
}  // namespace sea_gull_sound

SeaGull::~SeaGull() {
  StopSounds();
}

void SeaGull::StopSounds() {
  flyWave_.reset();
  singWave_.reset();
}

void SeaGull::Sound(bool silent, float deltaT) {
  using namespace sea_gull_sound;
  if (InAmbientArea() && GetDamage() >= 1.0f) {
    StopSounds();
    return;
  }
  SoundScene& scene = CurrentSoundScene();
  // Nothing plays without output, so there is nothing to start or send.
  if (!scene.HasOutput()) return;
  const SeaGullType& type = Type();
  const EntityVisualState& state = CurrentState();
  if (flyWave_ == nullptr && !type.flySoundPars.name.IsEmpty()) {
    flyWave_ = scene.Play(
        StartOf(type.flySoundPars, *this, state, type.flySoundPars.volume, SoundPlayback::kLooped));
  }
  if (flyWave_ != nullptr) {
    flyWave_->MoveTo(state.Position(), state.Speed());
    flyWave_->SetVolume(silent ? 0.0f : type.flySoundPars.volume, type.flySoundPars.frequency);
  }
  const Time now = CurrentEntityWorld().GetGameTime();
  if (now < nextSingTime) return;
  nextSingTime = now.AddSeconds(3.0f + 30.0f * GlobalRandomGenerator().RandomFloat());
  if (!IsLocal() || type.singSoundPars.name.IsEmpty()) return;
  const SoundPars& call = type.singSoundPars;
  singWave_ = scene.Play(StartOf(call, *this, state, call.volume * 0.5f, SoundPlayback::kOnce));
  if (singWave_ == nullptr || InAmbientArea()) return;
  // The other machines hear the call the owner's bird made.
  const Vector3 at = state.Position();
  const Vector3 velocity = state.Speed();
  NetworkManagerForwarding::Of(GetNetworkManager()).Send([&](ClientSenders& senders) {
    return senders.PlaySound(call.name.CStr(), at, velocity, call.volume * 0.5f, call.frequency,
                             call.distance);
  });
}
