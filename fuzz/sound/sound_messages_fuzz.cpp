// The creation messages of sound sources (99) and of sounds on objects
// (53) as a server sends them to a client: the first byte says whether
// this process simulates sound; then each chunk is a selector byte, a
// two-byte little-endian length and a body, decoded with the message's
// registered format and received by the client's entity factory, which
// makes the source or the sound (the sound engine's makers installed, the
// sound classes of a small configuration). A selector may instead step
// every received entity, or destroy the object a sound is on. Whatever
// arrives, nothing crashes, a sound of an unknown object has no sound, and
// the speaking list stays within its cap.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "entities/dyn_sound_source.h"
#include "entities/entity.h"
#include "entities/entity_messages.h"
#include "entities/entity_world.h"
#include "entities/sound_on_vehicle.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/quiet_entity_world.h"
#include "fuzz/support/registered_decode.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "sound/world/dyn_sound.h"
#include "sound/world/sound_object.h"

namespace sound_messages_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;
constexpr size_t kMaxMade = 64;

constexpr const char* kConfig = R"(
class CfgSounds {
  class Bell { sound[] = {"bell", 1, 1, 100}; forceTitles = 1; titles[] = {0, "Ding", {1, 2}, "Dong"}; };
  class Loop { sound[] = {"loop", 1, 1, 100}; };
};
class CfgSFX {
  class Birds {
    empty[] = {"", 0, 0, 0, 0.4, 1, 2, 3};
    tweet[] = {"tweet", 1, 1, 50, 0.6, 0, 1, 2};
    sounds[] = {"tweet"};
  };
};
)";

bool simulated = false;
fuzz_support::BindingEntityWorld world;
WorldDynSoundObjects effects([] { return simulated; });
WorldSoundOnVehicleSounds sounds([] { return simulated; });
std::vector<Ref<Entity>>* current = nullptr;

NetworkObject* Resolve(NetworkComponent*, const NetworkId& id) {
  if (current == nullptr) return nullptr;
  for (const Ref<Entity>& entity : *current) {
    if (entity->GetNetworkId() == id) return entity.Get();
  }
  return nullptr;
}

bool Setup() {
  SetLogsSilenced(true);
  const std::string text(kConfig);
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  // The target's own configuration: one that does not parse is its fault.
  if (GlobalConfig().ParseStream(in) != LSOK) __builtin_trap();
  RegisterFormats();
  RegisterEntityMessageFormats();
  InstallEntityWorld(&world);
  InstallNetworkObjectResolver(&Resolve);
  InstallDynSoundObjects(&effects);
  InstallSoundOnVehicleSounds(&sounds);
  GlobalRandomGenerator().SetSeed(1);
  return true;
}

void Receive(std::vector<Ref<Entity>>& made, int32_t type, const uint8_t* data, size_t size) {
  if (made.size() >= kMaxMade) return;
  const NetworkMessageRef record = fuzz_support::DecodeRegistered(type, data, size);
  if (!record) return;
  EntityRemoteFactory factory;
  const Ref<NetworkObject> object = factory.Create(type, *record);
  auto* const entity = dynamic_cast<Entity*>(object.Get());
  if (entity == nullptr) return;
  if (type == NetworkMessageCreateSoundOnVehicle::kType) {
    const auto& sent = static_cast<const NetworkMessageCreateSoundOnVehicle&>(*record);
    const auto& sound = static_cast<const SoundOnVehicle&>(*entity);
    // A named object that did not resolve leaves no sound to play.
    if (sent.object != NetworkRef{} && sound.Vehicle() == nullptr && sound.Sound() != nullptr)
      __builtin_trap();
  }
  made.push_back(Ref<Entity>(entity));
}

void Step(std::vector<Ref<Entity>>& made, const uint8_t* data, size_t size) {
  const float deltaT = size > 0 ? static_cast<float>(data[0]) / 50.0f : 0.1f;
  // The first is the plain object the sounds are on.
  for (size_t i = 1; i < made.size(); ++i) {
    if (!made[i]->IsMarkedDeleted()) made[i]->Simulate(deltaT, size > 1 ? data[1] % 4 : 0);
  }
  if (SoundObject::SpeakingCount() > SoundObject::kMaxSpeaking) __builtin_trap();
}

void Destroy(std::vector<Ref<Entity>>& made, const uint8_t* data, size_t size) {
  if (made.empty() || size == 0) return;
  made[data[0] % made.size()]->SetDamageRaw(1.0f);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(sound_messages_fuzz, TestOneInput)(const uint8_t* data,
                                                                  size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1 || size > kMaxInput) return 0;
  simulated = (data[0] & 1) != 0;
  std::vector<Ref<Entity>> made;
  // An object the sounds may be on, known to the client.
  made.push_back(Ref<Entity>(new Entity(nullptr, nullptr, CreationRecord{})));
  made.front()->SetNetworkId(NetworkId(2, 1));
  current = &made;
  size_t at = 1;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    const size_t length =
        static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    const size_t body = length < size - at ? length : size - at;
    switch (selector % 4) {
      case 0:
        Receive(made, NetworkMessageCreateDynSoundSource::kType, data + at, body);
        break;
      case 1:
        Receive(made, NetworkMessageCreateSoundOnVehicle::kType, data + at, body);
        break;
      case 2:
        Step(made, data + at, body);
        break;
      default:
        Destroy(made, data + at, body);
        break;
    }
    at += body;
  }
  current = nullptr;
  return 0;
}

}  // namespace sound_messages_fuzz
