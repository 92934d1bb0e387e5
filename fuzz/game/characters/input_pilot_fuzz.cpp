// Arbitrary bytes as the body of a player's input message (10), decoded
// with its registered format and read by the input batch decoder into the
// server's copy of the player's input, then replayed record by record on a
// soldier of the sample's moves through its input pilot (the first byte
// says whether the soldier lies in water, stands on a steep slope, has
// broken legs or falls). Whatever the client sent, the soldier's wanted
// speeds, turning, rotations and lean stay finite and within their bounds,
// its chosen move is one of its moves and its field of view stays within
// the view limits.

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
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/registered_decode.h"
#include "game/characters/moves/collision_capsule_bank.h"
#include "game/characters/soldier/soldier.h"
#include "game/characters/soldier/soldier_input.h"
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

// Every animation is the identity animation; no file is read.
class PilotIdentityAnimations final : public MoveAnimations {
 public:
  Ref<AnimationRT> New(const RString& name, const Ref<Skeleton>& skeleton, bool reversed, bool) override {
    Ref<AnimationRT> animation = new AnimationRT(skeleton, name, reversed);
    QIStrStream empty;
    animation->LoadOrFallBack(empty);
    return animation;
  }
  bool PreloadFile(int32_t, const RString&, bool) override { return true; }
};

class PilotNoCapsules final : public CapsuleModelSource {
 public:
  std::unique_ptr<AnimatedModelView> Load(const RString&) override { return nullptr; }
  bool IsReady(const RString&) override { return true; }
};

class PilotSmallSkeletons final : public SkeletonBankLink {
 public:
  PilotSmallSkeletons() {
    const std::string text =
        "class CfgSkeletons { class human { skeletonBones[] = {\"pelvis\", \"\", \"spine\", \"pelvis\", "
        "\"head\", \"spine\"}; isDiscrete = 0; }; };";
    entity_types_fuzz::ParseInput(config_, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    skeleton_ = new Skeleton(InternedString("human"),
                             new SkeletonSource(config_.FindEntry("CfgSkeletons").GetPointer(), RString("human")));
  }
  Ref<Skeleton> New(const char*) override { return skeleton_; }

 private:
  ParamFile config_{"skeletons.cfg"};
  Ref<Skeleton> skeleton_;
};

struct PilotFixture {
  PilotFixture() {
    InstallSkeletonBank(&skeletons);
    InstallCapsuleModels(&capsules);
    TheMovesTypeManBank().SetAnimations(&animations);
    TheMovesTypeGestureManBank().SetAnimations(&animations);
    InstallObjectNetwork(&side);
    InstallEntityNetwork(&network);
    RegisterFormats();
    // The sample's moves classes, cut from its model configuration, without
    // the comment lines the plain parser does not read.
    std::ifstream file(VORN_SAMPLE_MODEL_DIR "/config.cpp", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t from = text.find("class CfgMovesHumanSample");
    const size_t to = text.find("class CfgTalkTopics");
    Require(from != std::string::npos && to != std::string::npos && from < to);
    std::string moves;
    const std::string cut = text.substr(from, to - from);
    for (size_t at = 0; at < cut.size();) {
      const size_t end = std::min(cut.find('\n', at), cut.size());
      const std::string line = cut.substr(at, end - at);
      if (line.find("//") == std::string::npos) moves += line + "\n";
      at = end + 1;
    }
    Require(entity_types_fuzz::ParseInput(GlobalConfig(), reinterpret_cast<const uint8_t*>(moves.data()), moves.size()));
    const std::string soldierClass =
        "class CfgFuzzMen { class FuzzSoldier { scope = 2; simulation = \"soldier\"; model = \"\"; maxSpeed = 20; "
        "minGunElev = -60; maxGunElev = 60; }; };";
    Require(entity_types_fuzz::ParseInput(men, reinterpret_cast<const uint8_t*>(soldierClass.data()),
                                          soldierClass.size()));
    type = Ref<ManType>(new ManType(men.FindEntry("CfgFuzzMen")->FindEntry("FuzzSoldier")));
    type->AddShapeUse();
    type->moveType = TheMovesTypeManBank().Get("CfgMovesHumanSample");
    Require(type->moveType && type->moveType->MoveCount() > 0);
    type->gestureType = type->moveType->Gestures();
    SetLogsSilenced(true);
  }

  PilotSmallSkeletons skeletons;
  PilotNoCapsules capsules;
  PilotIdentityAnimations animations;
  PilotFuzzSide side;
  PilotFuzzEntityNetwork network;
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
  return 0;
}

}  // namespace input_pilot_fuzz
