// A run of character update messages as a peer sends them, to a character
// on the sample's moves: the first byte says whether this process is the
// server and whether it owns the character; then each chunk is a selector
// byte, a two-byte little-endian length and the body of a general (61),
// position (62) or backtracking (63) message decoded with its registered
// format and received by the character (through the server's check of a
// remote owner's update when this process serves), or a body completed as
// a difference against the last message the character sent (its mask from
// the body's first bytes), or the character's own updates sent and weighed
// against the last ones. Whatever arrives, the character keeps a finite
// transform and sound moves, unit positions and ladder, the weighed errors
// are numbers and what it sends decodes again.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
#include "game/characters/man/man.h"
#include "game/characters/moves/collision_capsule_bank.h"
#include "game/characters/network/man_messages.h"
#include "modelanim/moves/move_animations.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "modelanim/skeleton_link.h"
#include "network/formats/network_message_writer.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"

namespace man_update_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

class FuzzSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = false;
};

class FuzzEntityNetwork final : public EntityNetwork {
 public:
  void ObjectDeleted(const NetworkId&) override {}
  void UpdateObjectInfo(const NetworkId&) override {}
  void SendStepState(Entity&, int32_t) override {}
  void SendPlayerStepState(Entity&, int32_t) override {}
  void FinishPlayerStep(Entity&) override {}
  bool IsClientInGame() const override { return inGame; }
  bool inGame = true;
};

class FuzzMan final : public Man {
 public:
  explicit FuzzMan(ManType& type) : Man(type, true, CreationRecord{}) {}
};

struct Fixture {
  Fixture() {
    InstallObjectNetwork(&side);
    InstallEntityNetwork(&network);
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterManMessageFormats();
    type = character_fuzz::BindSampleMovesType(
        VORN_SAMPLE_MODEL_DIR "/config.cpp", men,
        "class CfgFuzzMen { class FuzzMan { scope = 2; simulation = \"soldier\"; model = \"\"; }; };", "FuzzMan");
    SetLogsSilenced(true);
  }

  character_fuzz::CharacterStandIns standIns;
  FuzzSide side;
  FuzzEntityNetwork network;
  ParamFile men{"men.cfg"};
  Ref<ManType> type;
};

Fixture& TheFixture() {
  static Fixture* const fixture = new Fixture();
  return *fixture;
}

void CheckMan(const Man& man) {
  const ManVisualState& state = man.ManState();
  for (const float cell : state.Orientation().m) Require(std::isfinite(cell));
  Require(state.Position().IsFinite());
  const int32_t moves = man.Type().moveType->MoveCount();
  Require(man.pendingNetMove >= -1 && man.pendingNetMove < moves);
  Require(man.movesLayer.ReportedMove() >= -1 && man.movesLayer.ReportedMove() < moves);
  Require(man.unitPosCommanded >= 0 && man.unitPosCommanded <= 3);
  Require(man.unitPosScripted >= 0 && man.unitPosScripted <= 3);
  Require(man.ladderIndex == -1);  // no building names a ladder here
  for (const float value : {man.tired, man.hideBodyWanted, man.gunXRotWanted, man.leanZRotWanted, man.ladderPosition}) {
    Require(std::isfinite(value));
  }
}

struct Run {
  Ref<FuzzMan> man;
  NetworkMessageRef lastGeneral;
  NetworkMessageRef lastPosition;
};

void Receive(Run& run, int32_t type, int32_t updateClass, NetworkMessage& record) {
  Fixture& fixture = TheFixture();
  if (fixture.side.server && !run.man->AcceptsRemoteUpdate(record, type, updateClass)) return;
  NetworkMessageContext context(&record, nullptr, updateClass, NetworkTransferDirection::RecordToObject);
  run.man->TransferMsg(context);
}

void SendAndWeigh(Run& run, int32_t type, int32_t updateClass, NetworkMessageRef& last) {
  NetworkMessageRef sent = CreateNetworkMessage(type);
  NetworkMessageContext context(sent.Get(), nullptr, updateClass, NetworkTransferDirection::ObjectToRecord);
  run.man->TransferMsg(context);
  NetworkMessageWriter writer;
  Require(EncodeMessage(writer, *sent, *GetRegisteredFormat(type)));
  Require(fuzz_support::DecodeRegistered(type, writer.Data(), static_cast<size_t>(writer.Size())).Get() != nullptr);
  if (last) {
    Require(!std::isnan(run.man->CalculateKindError(*last, updateClass)));
    Require(!std::isnan(sent->CalculateError(*last)));
  }
  last = sent;
}

// The body's first byte is the mask's bit count, the next eight its bits;
// the rest is the difference.
void ReceiveDifference(Run& run, int32_t type, int32_t updateClass, const NetworkMessageRef& reference,
                       const uint8_t* body, size_t size) {
  if (!reference || size < 9) return;
  NetworkMessageRef record = fuzz_support::DecodeRegistered(type, body + 9, size - 9);
  if (!record) return;
  NetworkDiffMask mask;
  mask.Resize(body[0] % (NetworkDiffMask::kMaxBits + 1));
  for (int bit = 0; bit < mask.Size(); ++bit) mask.Set(bit, (body[1 + bit / 8] >> (bit % 8) & 1) != 0);
  if (record->ApplyDiff(reference.Get(), mask) != NetworkApplyDiffResult::Applied) return;
  Receive(run, type, updateClass, *record);
}

void RunChunk(Run& run, uint8_t selector, const uint8_t* body, size_t size) {
  switch (selector % 7) {
    case 0:
    case 1:
    case 2: {
      static constexpr int32_t kTypes[] = {61, 62, 63};
      static constexpr int32_t kClasses[] = {NMCUpdateGeneric, NMCUpdatePosition, NMCUpdateBacktracking};
      NetworkMessageRef record = fuzz_support::DecodeRegistered(kTypes[selector % 7], body, size);
      if (record) Receive(run, kTypes[selector % 7], kClasses[selector % 7], *record);
      break;
    }
    case 3: ReceiveDifference(run, 61, NMCUpdateGeneric, run.lastGeneral, body, size); break;
    case 4: ReceiveDifference(run, 62, NMCUpdatePosition, run.lastPosition, body, size); break;
    case 5: SendAndWeigh(run, 61, NMCUpdateGeneric, run.lastGeneral); break;
    default: SendAndWeigh(run, 62, NMCUpdatePosition, run.lastPosition); break;
  }
  CheckMan(*run.man);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(man_update_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  Fixture& fixture = TheFixture();
  if (size < 1 || size > kMaxInput) return 0;
  fixture.side.server = (data[0] & 1) != 0;
  fixture.network.inGame = (data[0] & 4) == 0;
  Run run;
  run.man = Ref<FuzzMan>(new FuzzMan(*fixture.type));
  run.man->SetNetworkId(NetworkId(2, 1));
  run.man->SetLocal((data[0] & 2) != 0);
  run.man->MakeStepStateHistory();
  size_t at = 1;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    const size_t length = static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    const size_t body = length < size - at ? length : size - at;
    RunChunk(run, selector, data + at, body);
    at += body;
  }
  return 0;
}

}  // namespace man_update_fuzz
