// Arbitrary bytes as the body of a player's input message (10), decoded
// with its registered format and read by the input batch decoder into the
// server's copy of the player's input, then replayed record by record on a
// soldier of the sample's moves through its input pilot (the first byte
// says whether the soldier lies in water, stands on a steep slope, has
// broken legs or falls, and whether it holds a pipe bomb on every slot of
// its quick bar). Whatever the client sent, the soldier's wanted
// speeds, turning, rotations and lean stay finite and within their bounds,
// its chosen move is one of its moves and its field of view stays within
// the view limits, and a quick-bar key places only the bomb it holds, as
// that soldier's own placing.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_network.h"
#include "fuzz/support/character_fuzz_stand_ins.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/registered_decode.h"
#include "game/characters/moves/collision_capsule_bank.h"
#include "game/characters/soldier/soldier.h"
#include "game/characters/soldier/soldier_input.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_actions.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "modelanim/moves/move_animations.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "modelanim/skeleton_link.h"
#include "network/formats/network_message.h"
#include "network/formats/network_value_types.h"
#include "network/manager/network_input.h"
#include "network/messages/object_message_items.h"
#include "objects/object_network.h"

namespace input_pilot_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;
constexpr int32_t kInputActionsType = 10;

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

class PilotFuzzSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

class PilotFuzzEntityNetwork final : public EntityNetwork {
 public:
  void ObjectDeleted(const NetworkId&) override {}
  void UpdateObjectInfo(const NetworkId&) override {}
  void SendStepState(Entity&, int32_t) override {}
  void SendPlayerStepState(Entity&, int32_t) override {}
  void FinishPlayerStep(Entity&) override {}
  bool IsClientInGame() const override { return true; }
};

// The placings the quick-bar keys ask for, each checked to be the given
// soldier's own.
class PilotFuzzPlacings final : public MagazineActionServices {
 public:
  bool PlaceExplosive(EntityAI& person, const ActionMagazine& action) override {
    Require(&person == soldier && action.Type() == action_type::kPutMagazine);
    ++placed;
    return true;
  }
  const EntityAI* soldier = nullptr;
  int32_t placed = 0;
};

struct PilotFixture {
  PilotFixture() {
    InstallObjectNetwork(&side);
    InstallEntityNetwork(&network);
    InstallMagazineActionServices(&placings);
    RegisterFormats();
    Ref<AmmoType> ammo(new AmmoType(ParamEntryPtr()));
    ammo->simulationKind = AmmoSimulation::kPipeBomb;
    bombType = Ref<MagazineType>(new MagazineType(ParamEntryPtr()));
    bombType->SetAmmo(ammo.Get());
    bombAmmo = ammo;
    type = character_fuzz::BindSampleMovesType(
        VORN_SAMPLE_MODEL_DIR "/config.cpp", men,
        "class CfgFuzzMen { class FuzzSoldier { scope = 2; simulation = \"soldier\"; model = \"\"; maxSpeed = 20; "
        "minGunElev = -60; maxGunElev = 60; }; };",
        "FuzzSoldier");
    SetLogsSilenced(true);
  }

  character_fuzz::CharacterStandIns standIns;
  PilotFuzzSide side;
  PilotFuzzEntityNetwork network;
  PilotFuzzPlacings placings;
  Ref<AmmoType> bombAmmo;
  Ref<MagazineType> bombType;
  ParamFile men{"men.cfg"};
  Ref<ManType> type;
};

PilotFixture& ThePilotFixture() {
  static PilotFixture* const fixture = new PilotFixture();
  return *fixture;
}

void CheckSoldier(const Soldier& soldier) {
  for (const float value :
       {soldier.walkSpeedWanted, soldier.sideSpeedWanted, soldier.turnSpeedWanted, soldier.gunXRotWanted,
        soldier.gunYRotWanted, soldier.headXRotWantedCont, soldier.headYRotWantedCont, soldier.headYRotWantedPan,
        soldier.lookXRotWanted, soldier.lookYRotWanted, soldier.aimLagOffsetX, soldier.aimLagOffsetY,
        soldier.throwForce}) {
    Require(std::isfinite(value));
  }
  Require(soldier.leanZRotWanted >= -1.0f && soldier.leanZRotWanted <= 1.0f);
  Require(soldier.holdBreath >= 0.0f && soldier.holdBreath <= 1.0f);
  Require(soldier.netMove >= -1 && soldier.netMove < soldier.Type().moveType->MoveCount());
  Require(soldier.zoom.fov >= 0.01f && soldier.zoom.fov <= 1.5f);
  Require(soldier.zoom.lookAroundLocked >= 0 && soldier.zoom.lookAroundLocked <= 2);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(input_pilot_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  PilotFixture& fixture = ThePilotFixture();
  if (size < 1 || size > kMaxInput) return 0;
  const uint8_t setup = data[0];
  NetworkMessageRef message = fuzz_support::DecodeRegistered(kInputActionsType, data + 1, size - 1);
  if (!message) return 0;
  const auto* const body = static_cast<const NetworkInputMessageData*>(MessageItemField(
      *message, kInputActionsType, "inputData", NetworkDataType::NetworkInputMessageData));
  if (body == nullptr) return 0;
  size_t cut = 0;
  InputBatch batch = DecodeInputBatch(*body, NetworkInputLocal::kMaxRecordsPerMessage, cut);
  NetworkInputRemote remote;
  remote.Receive(std::move(batch));

  Ref<Soldier> soldier(static_cast<Soldier*>(CreateSoldier(*fixture.type, true, CreationRecord{})));
  if ((setup & 1) != 0) soldier->waterDepth = 1.2f;
  if ((setup & 2) != 0) soldier->slopeGradientForward = 0.9f;
  if ((setup & 4) != 0) soldier->SetDamageRaw(0.99f);
  if ((setup & 8) != 0) {
    soldier->fallingFree = true;
    soldier->freeFallTime = 1.0f;
  }
  Ref<Magazine> bomb;
  fixture.placings.soldier = soldier.Get();
  fixture.placings.placed = 0;
  if ((setup & 32) != 0) {
    bomb = Ref<Magazine>(new Magazine(fixture.bombType.Get()));
    soldier->SetItemInHands(bomb.Get());
    for (int32_t slot = 0; slot < soldier->GetQuickBarSize(); ++slot) soldier->SetEntityInQuickBar(slot, bomb.Get());
  }
  const SoldierInput input(remote, 3);
  int32_t steps = 0;
  while (remote.NextInput() && steps < 64) {
    remote.StepInput(-1);
    soldier->InputPilot(input, (setup & 16) != 0 ? 0.0f : 1.0f / 30.0f, 0);
    CheckSoldier(*soldier);
    ++steps;
  }
  soldier->InputPilot(input, 1.0f / 30.0f, 0);
  CheckSoldier(*soldier);
  // Nothing on the quick bar, nothing placed.
  Require(bomb != nullptr || fixture.placings.placed == 0);
  soldier->SetItemInHands(nullptr);
  return 0;
}

}  // namespace input_pilot_fuzz
