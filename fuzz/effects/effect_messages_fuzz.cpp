// Effect creation messages as a peer sends them to a client: each chunk is
// a selector byte, a two-byte little-endian length and a body; the body is
// decoded with the registered format of 100 (destruction effects), 54 (a
// collapse), 51 (a crater) or 52 (a crater on a vehicle), either as it is
// or laid over the bytes of a well-formed message of that type (so that
// most chunks reach the appliers), applied against a world of one
// destructible object, and the entity made stepped. Whatever arrives: the
// server makes nothing, a made effect has no more items than its type
// lists, a collapse's rate is a positive number, the object's destruction
// phase never falls, and a crater's values are numbers with its alpha in
// [0, 1].

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/global_config.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "effects/destruction_effects.h"
#include "effects/effect_messages.h"
#include "effects/explosion_entities.h"
#include "effects/smoke/crater.h"
#include "effects/smoke/crater_messages.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_messages.h"
#include "entities/entity_world.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/quiet_entity_world.h"
#include "fuzz/support/registered_decode.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"

namespace effect_messages_fuzz {

namespace {

// Decodes a run of chunks into effect creation messages and applies each to one tank, first
// through a factory that must make nothing, then through one whose result is checked and stepped.
// The registries, configuration and type bank are set up once per process, while the tank and both
// factories are new for each input. Within an input the chunks share the tank, so destruction done
// by one chunk is still there for the next. The messages find the tank through a resolver that
// reads a global pointer, which therefore has to be set before the first chunk.
constexpr size_t kMaxInput = size_t{1} << 16;

// The tank's type lists one light, one particle and one destroy effect, so each kind of item can
// be made. ImpactEffectsSmall has to exist under that name because the well-formed crater message
// refers to it.
constexpr const char* kTankConfig =
    "class CfgVehicles { class FuelTank { scope = 2; simulation = \"scripted\"; model = \"\";"
    " secondaryExplosion = 400; class DestructionEffects {"
    "  class L { simulation = \"light\"; type = \"L\"; position = \"\"; intensity = 1; interval = 1; lifeTime = 2; };"
    "  class P { simulation = \"particles\"; type = \"P\"; position = \"\"; intensity = 1; interval = 1; lifeTime = 3; };"
    "  class D { simulation = \"destroy\"; type = \"D\"; position = \"\"; intensity = 1; interval = 1; lifeTime = 1; };"
    " }; }; };"
    "class CfgLights { class L { color[] = {1, 1, 1}; ambient[] = {0, 0, 0}; radius = 2; }; };"
    "class ImpactEffectsSmall { class L { simulation = \"light\"; type = \"L\"; intensity = 1; interval = 1;"
    " lifeTime = 0.5; }; };";

// Chunk selector bits 0 and 2 choose the message type.
constexpr int32_t kFuzzedTypes[] = {NetworkMessageCreateDestructionEffects::kType,
                                    NetworkMessageCreateObjectDestructed::kType, NetworkMessageCreateCrater::kType,
                                    NetworkMessageCreateCraterOnVehicle::kType};

// The world, the configuration and the bank are handed out by address in Setup, so they need
// static storage. The bank is declared after the configuration it points to and is thus destroyed
// before it.
fuzz_support::QuietEntityWorld world;
ParamFile config("effect_messages_fuzz.cpp");
VehicleTypeBank bank;
Object* gTank = nullptr;

// Answers for the tank's id alone; a message that names another object, or a call made between
// inputs, gets null.
NetworkObject* ResolveTank(NetworkComponent*, const NetworkId& id) {
  return gTank != nullptr && gTank->GetNetworkId() == id ? gTank : nullptr;
}

// Has to run before any message is built or decoded, since WellFormed dereferences the registered
// format without a null check. A configuration that doesn't parse traps, because no input could be
// tested without the tank's class.
bool Setup() {
  SetLogsSilenced(true);
  RegisterFormats();
  RegisterEntityMessageFormats();
  RegisterEffectMessageFormats();
  RegisterDestructionEffectsCreation();
  RegisterExplosionEntitiesCreation();
  InstallEntityWorld(&world);
  InstallNetworkObjectResolver(&ResolveTank);
  const std::string text(kTankConfig);
  if (!entity_types_fuzz::ParseInput(config, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    __builtin_trap();
  }
  bank.SetConfig(&config);
  return true;
}

// The bytes of a well-formed message of the type about the tank.
std::vector<uint8_t> WellFormed(int32_t type) {
  NetworkMessageRef record = CreateNetworkMessage(type);
  auto* const creation = dynamic_cast<NetworkMessageCreateVehicle*>(record.Get());
  if (creation == nullptr) __builtin_trap();
  creation->type = type == NetworkMessageCreateDestructionEffects::kType ? "#destructioneffects"
                   : type == NetworkMessageCreateObjectDestructed::kType    ? "#objectdestructed"
                                                                            : "#crater";
  creation->list = 0;
  creation->objectCreator = 2;
  creation->objectId = 9;
  // The casts below are independent tests, not alternatives: a record that passes more than one
  // gets the fields of each. The reference {1, 5} is the id given to the tank, so an unaltered
  // message resolves to it.
  if (auto* const effects = dynamic_cast<NetworkMessageCreateDestructionEffects*>(creation)) {
    effects->object = NetworkRef{1, 5};
    effects->intensity = effects->interval = effects->fireIntensity = effects->fireInterval = 1.0f;
    effects->lifeTime = 2.0f;
  }
  if (auto* const collapse = dynamic_cast<NetworkMessageCreateObjectDestructed*>(creation)) {
    collapse->destroy = NetworkRef{1, 5};
    collapse->timeToLive = 1.0f;
  }
  if (auto* const crater = dynamic_cast<NetworkMessageCreateCrater*>(creation)) {
    crater->timeToLive = 20.0f;
    crater->size = 1.0f;
    crater->effectsType = "ImpactEffectsSmall";
    crater->effectsTimeToLive = 1.0f;
    crater->alpha = 1.0f;
  }
  if (auto* const onVehicle = dynamic_cast<NetworkMessageCreateCraterOnVehicle*>(creation)) {
    onVehicle->vehicle = NetworkRef{1, 5};
    onVehicle->dir = Vector3(0, 1, 0);
  }
  NetworkMessageWriter writer;
  if (!EncodeMessage(writer, *record, *GetRegisteredFormat(type))) __builtin_trap();
  return std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size());
}

// The static reference keeps one type alive across inputs. It is built after the bank and so
// released before the bank is destroyed.
EntityAIType* TankType() {
  static Ref<EntityType> tank(bank.New("FuelTank"));
  return dynamic_cast<EntityAIType*>(tank.Get());
}

// A null pointer fails each cast, so a message that made nothing passes without checks.
void CheckMade(NetworkObject* made, const EntityAI& tank, uint8_t phaseBefore) {
  if (auto* const effects = dynamic_cast<DestructionEffects*>(made)) {
    const size_t listed = static_cast<size_t>(tank.GetEntityType()->DestructionEffects().Size());
    // The three item lists are summed, since together they may not exceed what the tank's type
    // lists.
    if (effects->LightItems().size() + effects->ParticleItems().size() + effects->DestructPos().size() > listed) {
      __builtin_trap();
    }
    for (int i = 0; i < 3; ++i) effects->Simulate(0.5f, 0);
  }
  if (auto* const collapse = dynamic_cast<ObjectDestructed*>(made)) {
    // Written as a negated comparison so that NaN traps too; the alpha and animation ranges below
    // do the same.
    if (!(collapse->DestSpeed() > 0.0f)) __builtin_trap();
    for (int i = 0; i < 3; ++i) collapse->Simulate(0.25f, 0);
    // Compared after the steps with the phase from before the creation, so a fall in either one is
    // caught.
    if (tank.DestroyPhase() < phaseBefore) __builtin_trap();
    if (!(collapse->Anim() >= 0.0f && collapse->Anim() <= 1.0f)) __builtin_trap();
  }
  if (auto* const crater = dynamic_cast<Crater*>(made)) {
    if (!std::isfinite(crater->TimeToLive()) || !std::isfinite(crater->Size())) __builtin_trap();
    for (int i = 0; i < 3; ++i) {
      crater->Simulate(0.5f, 0);
      if (!(crater->AlphaFactor() >= 0.0f && crater->AlphaFactor() <= 1.0f)) __builtin_trap();
    }
    if (auto* const onVehicle = dynamic_cast<CraterOnVehicle*>(made)) {
      onVehicle->OnFrame();
      if (!onVehicle->GetVisualState().Position().IsFinite()) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(effect_messages_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > kMaxInput) return 0;
  EntityAIType* const type = TankType();
  if (type == nullptr) __builtin_trap();
  // A new tank for each input starts undamaged by earlier inputs, which keeps a run repeatable
  // from its bytes alone.
  const Ref<EntityAI> tank(new EntityAI(nullptr, type, CreationRecord{}));
  tank->SetNetworkId(NetworkId(1, 5));
  gTank = tank.Get();
  EffectRemoteFactory client(false);
  EffectRemoteFactory server(true);
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    // The declared length is cut to what is left: bytes 2 and 1 declare 258, but with 10 bytes
    // after the header the body is 10. The loop condition guarantees the three header bytes, so
    // the subtraction can't wrap.
    const size_t length = std::min<size_t>(size - at - 3, size_t{data[at + 1]} | size_t{data[at + 2]} << 8);
    // Bit 0 stays in place and bit 2 moves down to bit 1: selector 4 gives index 2, a crater, and
    // selector 5 gives index 3, a crater on a vehicle. Bit 1 is masked out here, as it only
    // chooses the overlay.
    const int32_t messageType = kFuzzedTypes[(selector & 1) | ((selector >> 1) & 2)];
    const uint8_t* const body = data + at + 3;
    // Advanced before decoding, so that a chunk skipped by the continue below can't stall the
    // loop.
    at += 3 + length;
    NetworkMessageRef record;
    if (selector & 2) {
      static const std::vector<uint8_t> wellFormed[] = {WellFormed(kFuzzedTypes[0]), WellFormed(kFuzzedTypes[1]),
                                                        WellFormed(kFuzzedTypes[2]), WellFormed(kFuzzedTypes[3])};
      // A copy, because the templates are shared by all later chunks and inputs.
      std::vector<uint8_t> laid = wellFormed[(selector & 1) | ((selector >> 1) & 2)];
      // The body's pairs are (offset, byte) written over the message.
      for (size_t i = 0; i + 1 < length; i += 2) {
        // The offset wraps at the message's size: in a 40-byte message, offset 45 writes byte 5.
        // An odd last byte of the body is ignored.
        if (!laid.empty()) laid[body[i] % laid.size()] = body[i + 1];
      }
      record = fuzz_support::DecodeRegistered(messageType, laid.data(), laid.size());
    } else {
      record = fuzz_support::DecodeRegistered(messageType, body, length);
    }
    if (!record) continue;
    if (server.Create(messageType, *record) != nullptr) __builtin_trap();
    // Read before the client applies the message, since the creation itself may already change the
    // phase.
    const uint8_t phaseBefore = tank->DestroyPhase();
    // The reference keeps the new entity alive through its checks and drops it at the end of the
    // turn.
    const Ref<NetworkObject> made = client.Create(messageType, *record);
    CheckMade(made.Get(), *tank, phaseBefore);
  }
  // Cleared while the tank still exists, so the resolver never holds a pointer to a released
  // object.
  gTank = nullptr;
  return 0;
}

}  // namespace effect_messages_fuzz
