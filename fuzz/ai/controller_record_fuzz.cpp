// Update records of an infected as a server would send them, read by the
// infected's entity controller on a client: the first byte says whether
// this process is the server and carries the frame time's tenths; the rest
// is the body of an update (223), decoded with the registered format. The
// server refuses every record and its controller stays as it was; a
// client's controller takes it in, steps, and whatever it holds afterwards
// is finite, writes back into a record and weighs against it.
// Several records may follow, each behind a two-byte little-endian length.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ai/agent/entity_controller.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_messages.h"
#include "entities/entity_network.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/character_fuzz_stand_ins.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/registered_decode.h"
#include "game/characters/light_ai/light_ai.h"
#include "game/characters/light_ai/light_ai_messages.h"
#include "game/characters/network/man_messages.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_simple_object.h"
#include "network/manager/format_registry.h"
#include "objects/object_network.h"

namespace controller_record_fuzz {
namespace {

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

class ControllerFuzzSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = false;
};

class ControllerFuzzEntityNetwork final : public EntityNetwork {
 public:
  void ObjectDeleted(const NetworkId&) override {}
  void UpdateObjectInfo(const NetworkId&) override {}
  void SendStepState(Entity&, int32_t) override {}
  void SendPlayerStepState(Entity&, int32_t) override {}
  void FinishPlayerStep(Entity&) override {}
  bool IsClientInGame() const override { return true; }
};

// The infected has two attacks, so that a record's attack may be known.
constexpr const char* kFuzzInfected =
    "class CfgFuzzMen { class FuzzInfected { scope = 2; simulation = \"zombie\"; model = \"\"; "
    "class AttackActions { class Bite { attackName = \"Bite\"; distance = 1.5; }; "
    "class Claw { attackName = \"Claw\"; distance = 2; }; }; }; };";

struct Fixture {
  Fixture() {
    InstallObjectNetwork(&side);
    InstallEntityNetwork(&network);
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterManMessageFormats();
    RegisterLightAIMessageFormats();
    const Ref<ManType> moves = character_fuzz::BindSampleMovesType(
        VORN_SAMPLE_MODEL_DIR "/config.cpp", men,
        "class CfgFuzzMen { class FuzzMan { scope = 2; simulation = \"soldier\"; model = \"\"; }; };", "FuzzMan");
    const std::string text = kFuzzInfected;
    Require(entity_types_fuzz::ParseInput(infected, reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    type = Ref<LightAIType>(new LightAIType(infected.FindEntry("CfgFuzzMen")->FindEntry("FuzzInfected"), bank));
    type->AddShapeUse();
    type->moveType = moves->moveType;
    type->gestureType = moves->gestureType;
    character = Ref<LightAI>(new LightAI(*type, true, CreationRecord{}));
    SetLogsSilenced(true);
  }

  character_fuzz::CharacterStandIns standIns;
  ControllerFuzzSide side;
  ControllerFuzzEntityNetwork network;
  VehicleTypeBank bank;
  ParamFile men{"men.cfg"};
  ParamFile infected{"infected.cfg"};
  Ref<LightAIType> type;
  Ref<LightAI> character;
};

Fixture& TheFixture() {
  static Fixture* const fixture = new Fixture();
  return *fixture;
}

void RequireFinite(const zrn::EntityController& controller) {
  for (const float value : {controller.Speed(), controller.TurnRate(), controller.TurnStep(),
                            controller.LookYawDifference(), controller.LookPitchDifference(),
                            controller.HeadingError(), controller.MovementDirection(), controller.TargetYaw(),
                            controller.AlertInLevel(), controller.Jump().length, controller.Jump().height,
                            controller.Jump().endOffset}) {
    Require(std::isfinite(value));
  }
  Require(controller.RandomValue() >= 0 && controller.RandomValue() <= 98);
}

}  // namespace
}  // namespace controller_record_fuzz

extern "C" int VORN_FUZZ_ENTRY(controller_record_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace controller_record_fuzz;
  Fixture& fixture = TheFixture();
  if (size < 1) return 0;
  fixture.side.server = (data[0] & 1) != 0;
  const float dt = static_cast<float>(data[0] >> 1) * 0.1f;
  zrn::EntityController controller(*fixture.character);
  size_t at = 1;
  int records = 0;
  while (at + 2 <= size && records++ < 32) {
    const size_t length = static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8;
    at += 2;
    const size_t body = length < size - at ? length : size - at;
    NetworkMessageRef record = fuzz_support::DecodeRegistered(NetworkMessageUpdateLightAI::kType, data + at, body);
    at += body;
    if (!record) continue;
    const float before = controller.Speed();
    NetworkMessageContext reading(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
    const int32_t result = controller.TransferMsg(reading);
    if (fixture.side.server) {
      Require(result == kNetworkTransferRefused);
      Require(controller.Speed() == before);
    }
    controller.Update(dt);
    RequireFinite(controller);
    NetworkMessageRef written = CreateNetworkMessage(NetworkMessageUpdateLightAI::kType);
    Require(written.Get() != nullptr);
    NetworkMessageContext writing(written.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
    Require(controller.TransferMsg(writing) == kNetworkTransferOk);
    Require(!std::isnan(controller.CalculateError(*written)));
  }
  return 0;
}
