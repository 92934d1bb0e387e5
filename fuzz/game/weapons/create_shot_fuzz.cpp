// Projectile messages as a server sends them to a client: each chunk is a
// selector byte, a two-byte little-endian length and a body, decoded with
// the registered format of 49 (a shot's creation) or 87 (a mine's update),
// either as it is or laid over the bytes of a well-formed message (so that
// most chunks reach the creation). A creation goes to the client's shot
// factory against a small type bank (a bullet, a shell, a spread shot, a
// mine's ammunition and a crate) and two known objects (a shooter and a
// plain entity); an update is weighed against the last one. Whatever
// arrives: a made shot is a remote shot of an ammunition type, its parent
// is none or the shooter, its flight is finite and stays finite or ends
// over a few steps, and an update's error is a number.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_messages.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/quiet_entity_world.h"
#include "fuzz/support/registered_decode.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "game/weapons/shot.h"
#include "game/weapons/shot_messages.h"
#include "game/weapons/shot_shell.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"

namespace create_shot_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;
constexpr int kSteps = 4;

constexpr const char* kConfig =
    "class CfgVehicles { class Crate { scope = 2; model = \"\"; }; class Gunner { scope = 2; model = \"\"; }; };"
    "class CfgAmmo {"
    " class FuzzBullet { simulation = \"shotBullet\"; caliber = 1; typicalSpeed = 800; timeToLive = 3;"
    "   deflecting = 20; simulationStep = 0.05; };"
    " class FuzzShell { simulation = \"shotShell\"; caliber = 2; explosive = 1; initTime = 0.1; timeToLive = 3; };"
    " class FuzzPellets { simulation = \"shotSpread\"; caliber = 0.5; timeToLive = 3; };"
    " class FuzzMine { simulation = \"shotMine\"; };"
    "};";
constexpr const char* kTypes[] = {"FuzzBullet", "FuzzShell", "FuzzPellets", "FuzzMine", "Crate"};

// Stays empty: no landscape, so shots fly through nothing.
fuzz_support::QuietEntityWorld world;
ParamFile config("create_shot_fuzz.cpp");
Object* gShooter = nullptr;
Object* gPlain = nullptr;

NetworkObject* ResolveKnown(NetworkComponent*, const NetworkId& id) {
  for (Object* known : {gShooter, gPlain}) {
    if (known != nullptr && known->GetNetworkId() == id) return known;
  }
  return nullptr;
}

class NoObjects final : public IRemoteObjectFactory {
 public:
  Ref<NetworkObject> Create(int32_t, NetworkMessage&) override { return Ref<NetworkObject>(); }
};

class FuzzShooter final : public EntityAIFull {
 public:
  explicit FuzzShooter(EntityAIType* type) : EntityAIFull(nullptr, type, CreationRecord{}) {}
};

bool Setup() {
  SetLogsSilenced(true);
  RegisterFormats();
  RegisterEntityMessageFormats();
  RegisterShotMessageFormats();
  InstallAmmunition();
  InstallEntityWorld(&world);
  InstallNetworkObjectResolver(&ResolveKnown);
  const std::string text(kConfig);
  if (!entity_types_fuzz::ParseInput(config, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    __builtin_trap();
  }
  GVehicleTypeBank().SetConfig(&config);
  return true;
}

std::vector<uint8_t> Encoded(NetworkMessage& record, int32_t type) {
  NetworkMessageWriter writer;
  if (!EncodeMessage(writer, record, *GetRegisteredFormat(type))) __builtin_trap();
  return std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size());
}

std::vector<uint8_t> WellFormedCreation(int index) {
  NetworkMessageCreateShot creation;
  creation.objectCreator = 2;
  creation.objectId = 40 + index;
  creation.type = kTypes[index];
  creation.parent = NetworkRef{1, 5};
  creation.timeToLive = 2.0f;
  creation.createPos = Vector3(10.0f, 5.0f, 10.0f);
  creation.createSpeed = Vector3(300.0f, 10.0f, 0.0f);
  return Encoded(creation, NetworkMessageCreateShot::kType);
}

std::vector<uint8_t> WellFormedMine() {
  NetworkMessageUpdateMine update;
  update.objectCreator = 2;
  update.objectId = 50;
  update.active = false;
  return Encoded(update, NetworkMessageUpdateMine::kType);
}

bool FiniteVector(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void CheckShot(NetworkObject* made) {
  if (made == nullptr) return;
  auto* const shot = dynamic_cast<Shot*>(made);
  if (shot == nullptr || shot->IsLocal()) __builtin_trap();
  if (dynamic_cast<const AmmoType*>(shot->GetType()) == nullptr) __builtin_trap();
  if (shot->Parent() != nullptr && shot->Parent() != gShooter) __builtin_trap();
  for (int step = 0; step < kSteps && !shot->IsMarkedDeleted(); ++step) {
    if (!FiniteVector(shot->CurrentState().Position()) || !FiniteVector(shot->CurrentState().Speed())) {
      __builtin_trap();
    }
    shot->Simulate(0.05f, 0);
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(create_shot_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > kMaxInput) return 0;
  static Ref<EntityAIType> gunnerType(new EntityAIType(ParamEntryPtr()));
  const Ref<FuzzShooter> shooter(new FuzzShooter(gunnerType.Get()));
  shooter->SetNetworkId(NetworkId(1, 5));
  const Ref<EntityAI> plain(new EntityAI(nullptr, gunnerType.Get(), CreationRecord{}));
  plain->SetNetworkId(NetworkId(1, 6));
  gShooter = shooter.Get();
  gPlain = plain.Get();
  NoObjects others;
  ShotRemoteFactory client(others);
  NetworkMessageRef lastMine;
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    const size_t length = std::min<size_t>(size - at - 3, size_t{data[at + 1]} | size_t{data[at + 2]} << 8);
    const uint8_t* const body = data + at + 3;
    at += 3 + length;
    const bool mine = (selector & 1) != 0;
    const int32_t type = mine ? NetworkMessageUpdateMine::kType : NetworkMessageCreateShot::kType;
    NetworkMessageRef record;
    if (selector & 2) {
      static const std::vector<uint8_t> creations[] = {WellFormedCreation(0), WellFormedCreation(1),
                                                       WellFormedCreation(2), WellFormedCreation(3),
                                                       WellFormedCreation(4)};
      static const std::vector<uint8_t> mineUpdate = WellFormedMine();
      std::vector<uint8_t> laid = mine ? mineUpdate : creations[(selector >> 2) % 5];
      for (size_t i = 0; i + 1 < length; i += 2) laid[body[i] % laid.size()] = body[i + 1];
      record = fuzz_support::DecodeRegistered(type, laid.data(), laid.size());
    } else {
      record = fuzz_support::DecodeRegistered(type, body, length);
    }
    if (!record) continue;
    if (mine) {
      if (lastMine && std::isnan(record->CalculateError(*lastMine))) __builtin_trap();
      lastMine = record;
      continue;
    }
    const Ref<NetworkObject> made = client.Create(type, *record);
    CheckShot(made.Get());
  }
  gShooter = nullptr;
  gPlain = nullptr;
  return 0;
}

}  // namespace create_shot_fuzz
