// Bodies of the infected's and animals' messages as a server would send
// them: the first byte says whether this process is the server; then each
// chunk is a selector byte (creation 222, update 223, position 224) and a
// two-byte little-endian length, then the body, decoded with the
// registered format. A decoded update is weighed and differenced against
// the last one of its type and completed from it again; whatever decodes
// encodes and decodes again. Each decoded body is then received by a light
// AI character: a client's copy takes it and keeps a finite frame; the
// server refuses it and its character stays where it was. The character's
// own messages are sent and weighed against the last it sent.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/diagnostics.h"
#include "entities/entity_messages.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/registered_decode.h"
#include "game/characters/light_ai/light_ai_messages.h"
#include "game/characters/network/man_messages.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "entities/entity_network.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/character_fuzz_stand_ins.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "game/characters/light_ai/light_ai.h"
#include "game/characters/light_ai/light_ai_brain.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"

namespace light_ai_messages_fuzz {
namespace {

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

class LightAIFuzzSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = false;
};

class LightAIFuzzEntityNetwork final : public EntityNetwork {
 public:
  void ObjectDeleted(const NetworkId&) override {}
  void UpdateObjectInfo(const NetworkId&) override {}
  void SendStepState(Entity&, int32_t) override {}
  void SendPlayerStepState(Entity&, int32_t) override {}
  void FinishPlayerStep(Entity&) override {}
  bool IsClientInGame() const override { return true; }
};

// A template for every type, so that the characters take the agent's
// side of each message; no agent and no controller are made.
class TemplateOnlyBrains final : public ILightAIBrains {
 public:
  const zrn::AIAgentTemplate* AgentTemplateFromConfig(const ParamEntry&) override {
    return reinterpret_cast<const zrn::AIAgentTemplate*>(&marker_);
  }
  ILightAIAgent* CreateAgent(const zrn::AIAgentTemplate*, Entity&, zrn::AIGroup*) override { return nullptr; }
  void DeleteAgent(ILightAIAgent&) override {}
  ILightAIController* CreateController(Entity&) override { return nullptr; }
  void DeleteController(ILightAIController&) override {}
  void EmitNoise(Entity&, const AINoiseParams&, float) override {}
  float NavigationStep() const override { return 0.0f; }
  float NavigationSlopeLimit() const override { return 0.0f; }
  bool IsLineBlocked(const Vector3&, const Vector3&, const Entity*) const override { return false; }

 private:
  int marker_ = 0;
};

constexpr const char* kFuzzInfected =
    "class CfgFuzzMen { class FuzzInfected { scope = 2; simulation = \"zombie\"; model = \"\"; "
    "class AIAgentTemplate { name = \"FuzzAgent\"; }; }; };";

struct Fixture {
  Fixture() {
    InstallObjectNetwork(&side);
    InstallEntityNetwork(&network);
    InstallLightAIBrains(&brains);
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterManMessageFormats();
    RegisterLightAIMessageFormats();
    // The sample's moves, then the infected bound to them.
    const Ref<ManType> moves = character_fuzz::BindSampleMovesType(
        VORN_SAMPLE_MODEL_DIR "/config.cpp", men,
        "class CfgFuzzMen { class FuzzMan { scope = 2; simulation = \"soldier\"; model = \"\"; }; };", "FuzzMan");
    const std::string text = kFuzzInfected;
    Require(entity_types_fuzz::ParseInput(infected, reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    type = Ref<LightAIType>(new LightAIType(infected.FindEntry("CfgFuzzMen")->FindEntry("FuzzInfected"), bank));
    type->AddShapeUse();
    type->moveType = moves->moveType;
    type->gestureType = moves->gestureType;
    SetLogsSilenced(true);
  }

  character_fuzz::CharacterStandIns standIns;
  LightAIFuzzSide side;
  LightAIFuzzEntityNetwork network;
  TemplateOnlyBrains brains;
  VehicleTypeBank bank;
  ParamFile men{"men.cfg"};
  ParamFile infected{"infected.cfg"};
  Ref<LightAIType> type;
};

Fixture& TheFixture() {
  static Fixture* const fixture = new Fixture();
  return *fixture;
}

int32_t UpdateClassOf(int32_t type) {
  if (type == NetworkMessageCreateLightAI::kType) return NMCCreate;
  return type == NetworkMessageUpdateLightAI::kType ? NMCUpdateGeneric : NMCUpdatePosition;
}

void ReceiveByCharacter(LightAI& character, int32_t type, NetworkMessage& record) {
  const Matrix4 before = character.GetTransform();
  NetworkMessageContext context(&record, nullptr, UpdateClassOf(type), NetworkTransferDirection::RecordToObject);
  const int32_t result = character.TransferMsg(context);
  if (TheFixture().side.server) {
    Require(result == kNetworkTransferRefused);
    Require(character.GetTransform() == before);
  }
  const ManVisualState& state = character.ManState();
  for (const float cell : state.Orientation().m) Require(std::isfinite(cell));
  Require(state.Position().IsFinite());
}

// Weighed against the last one the character sent of the type, as the
// server weighs it.
void SendAndWeigh(LightAI& character, int32_t type, NetworkMessageRef& last) {
  if (type == NetworkMessageCreateLightAI::kType) return;
  NetworkMessageRef sent = CreateNetworkMessage(type);
  if (!sent) return;
  NetworkMessageContext context(sent.Get(), nullptr, UpdateClassOf(type), NetworkTransferDirection::ObjectToRecord);
  character.TransferMsg(context);
  NetworkMessageWriter writer;
  Require(EncodeMessage(writer, *sent, *GetRegisteredFormat(type)));
  if (last) Require(!std::isnan(character.CalculateKindError(*last, UpdateClassOf(type))));
  last = sent;
}

void Reencode(int32_t type, NetworkMessage& record) {
  NetworkMessageWriter writer;
  if (!EncodeMessage(writer, record, *GetRegisteredFormat(type))) return;
  Require(fuzz_support::DecodeRegistered(type, writer.Data(), static_cast<size_t>(writer.Size())).Get() != nullptr);
}

}  // namespace
}  // namespace light_ai_messages_fuzz

extern "C" int VORN_FUZZ_ENTRY(light_ai_messages_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace light_ai_messages_fuzz;
  Fixture& fixture = TheFixture();
  if (size < 1) return 0;
  fixture.side.server = (data[0] & 1) != 0;
  const Ref<LightAI> character(new LightAI(*fixture.type, true, CreationRecord{}));
  constexpr int32_t kTypes[] = {NetworkMessageCreateLightAI::kType, NetworkMessageUpdateLightAI::kType,
                                NetworkMessageUpdatePositionLightAI::kType};
  NetworkMessageRef last[3];
  NetworkMessageRef sent[3];
  size_t at = 1;
  int chunks = 0;
  while (at + 3 <= size && chunks++ < 64) {
    const size_t which = data[at] % 3;
    const size_t length = static_cast<size_t>(data[at + 1]) | static_cast<size_t>(data[at + 2]) << 8;
    at += 3;
    const size_t body = length < size - at ? length : size - at;
    const int32_t type = kTypes[which];
    NetworkMessageRef record = fuzz_support::DecodeRegistered(type, data + at, body);
    at += body;
    if (!record) continue;
    if (type == NetworkMessageCreateLightAI::kType) {
      Require(static_cast<NetworkMessageCreateLightAI&>(*record).animSystem.Size() >= 0);
    }
    Reencode(type, *record);
    ReceiveByCharacter(*character, type, *record);
    SendAndWeigh(*character, type, sent[which]);
    if (last[which]) {
      record->CalculateError(*last[which]);
      const NetworkMessageRef copy = record->Clone();
      if (copy) {
        NetworkDiffMask mask;
        copy->CalculateDiff(*last[which], mask);
        Require(copy->ApplyDiff(last[which].Get(), mask) != NetworkApplyDiffResult::MissingBase);
      }
    }
    last[which] = record;
  }
  return 0;
}
