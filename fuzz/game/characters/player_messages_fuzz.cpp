// The player character's messages as peers send them, to a player
// character copy: the first byte says whether this process is the server
// and whether it owns the character; each chunk is a selector byte, a
// two-byte little-endian length and the body of a creation (225), update
// (226), position (227) or backtracking (228) message decoded with its
// registered format and received through the remote-owner check, or a
// position body completed as a difference against the last one the
// character sent (its mask from the body's first bytes), or the
// character's own position and backtracking sent and weighed. Whatever
// arrives, the character keeps a finite place inside the world's bounds,
// the weighed errors are numbers and what it sends decodes again.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/global_config.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_network.h"
#include "fuzz/support/character_fuzz_stand_ins.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/registered_decode.h"
#include "game/characters/character_types.h"
#include "game/characters/network/man_messages.h"
#include "game/characters/player/vorn_player.h"
#include "game/characters/player/vorn_player_messages.h"
#include "network/formats/network_message_writer.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"

namespace player_messages_fuzz {
namespace {

constexpr size_t kMaxInput = size_t{1} << 16;

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

// Keeps the weighing of received records from being optimised away.
volatile float weighedSink = 0.0f;

class PlayerFuzzSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = false;
};

class PlayerFuzzEntityNetwork final : public EntityNetwork {
 public:
  void ObjectDeleted(const NetworkId&) override {}
  void UpdateObjectInfo(const NetworkId&) override {}
  void SendStepState(Entity&, int32_t) override {}
  void SendPlayerStepState(Entity&, int32_t) override {}
  void FinishPlayerStep(Entity&) override {}
  bool IsClientInGame() const override { return true; }
};

struct PlayerFixture {
  PlayerFixture() {
    InstallObjectNetwork(&side);
    InstallEntityNetwork(&network);
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterManMessageFormats();
    RegisterVornPlayerMessageFormats();
    // The sample's moves and a player class without a graph: the copy keeps
    // no agent, its messages still place it.
    const Ref<ManType> moves = character_fuzz::BindSampleMovesType(
        VORN_SAMPLE_MODEL_DIR "/config.cpp", men,
        "class CfgFuzzMen { class FuzzPlayer { scope = 2; simulation = \"vornplayer\"; model = \"\"; }; };",
        "FuzzPlayer");
    type = Ref<HumanType>(new HumanType(men.FindEntry("CfgFuzzMen")->FindEntry("FuzzPlayer")));
    type->AddShapeUse();
    type->moveType = moves->moveType;
    type->gestureType = moves->gestureType;
    SetLogsSilenced(true);
  }

  character_fuzz::CharacterStandIns standIns;
  PlayerFuzzSide side;
  PlayerFuzzEntityNetwork network;
  ParamFile men{"men.cfg"};
  Ref<HumanType> type;
};

PlayerFixture& ThePlayerFixture() {
  static PlayerFixture* const fixture = new PlayerFixture();
  return *fixture;
}

constexpr int32_t kPlayerTypes[] = {225, 226, 227, 228};
constexpr int32_t kPlayerClasses[] = {NMCCreate, NMCUpdateGeneric, NMCUpdatePosition, NMCUpdateBacktracking};

struct PlayerRun {
  Ref<VornPlayer> player;
  NetworkMessageRef lastPosition;
  NetworkMessageRef lastReceived[4];
};

void CheckPlayer(const VornPlayer& player) {
  const Matrix4 transform = player.GetTransform();
  for (const float cell : transform.orientation.m) Require(std::isfinite(cell));
  Require(transform.position.IsFinite());
  Require(std::fabs(transform.position.x) <= 2.0e6f && std::fabs(transform.position.z) <= 2.0e6f);
}

void ReceivePlayerRecord(PlayerRun& run, size_t which, NetworkMessage& record) {
  const int32_t type = kPlayerTypes[which];
  const int32_t updateClass = kPlayerClasses[which];
  // A peer's record may carry anything, a NaN too: it is weighed, not
  // judged; the character's own records are checked where they are sent.
  if (run.lastReceived[which]) weighedSink = record.CalculateError(*run.lastReceived[which]);
  if (updateClass == NMCCreate) return;
  if (!run.player->AcceptsRemoteUpdate(record, type, updateClass)) return;
  NetworkMessageContext context(&record, nullptr, updateClass, NetworkTransferDirection::RecordToObject);
  run.player->TransferMsg(context);
}

void SendPlayerRecord(PlayerRun& run, size_t which) {
  const int32_t type = kPlayerTypes[which];
  const int32_t updateClass = kPlayerClasses[which];
  NetworkMessageRef sent = CreateNetworkMessage(type);
  NetworkMessageContext context(sent.Get(), nullptr, updateClass, NetworkTransferDirection::ObjectToRecord);
  run.player->TransferMsg(context);
  NetworkMessageWriter writer;
  Require(EncodeMessage(writer, *sent, *GetRegisteredFormat(type)));
  Require(fuzz_support::DecodeRegistered(type, writer.Data(), static_cast<size_t>(writer.Size())).Get() != nullptr);
  if (updateClass != NMCUpdatePosition) return;
  if (run.lastPosition) {
    Require(!std::isnan(run.player->CalculateKindError(*run.lastPosition, updateClass)));
    Require(!std::isnan(sent->CalculateError(*run.lastPosition)));
  }
  run.lastPosition = sent;
}

// The body's first byte is the mask's bit count, the next eight its bits.
void ReceivePlayerDifference(PlayerRun& run, const uint8_t* body, size_t size) {
  if (!run.lastPosition || size < 9) return;
  NetworkMessageRef record = fuzz_support::DecodeRegistered(227, body + 9, size - 9);
  if (!record) return;
  const NetworkMessageRef copy = record->Clone();
  Require(copy.Get() != nullptr);
  NetworkDiffMask sentMask;
  copy->CalculateDiff(*run.lastPosition, sentMask);
  NetworkDiffMask mask;
  mask.Resize(body[0] % (NetworkDiffMask::kMaxBits + 1));
  for (int bit = 0; bit < mask.Size(); ++bit) mask.Set(bit, (body[1 + bit / 8] >> (bit % 8) & 1) != 0);
  if (record->ApplyDiff(run.lastPosition.Get(), mask) != NetworkApplyDiffResult::Applied) return;
  ReceivePlayerRecord(run, 2, *record);
}

}  // namespace
}  // namespace player_messages_fuzz

extern "C" int VORN_FUZZ_ENTRY(player_messages_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace player_messages_fuzz;
  PlayerFixture& fixture = ThePlayerFixture();
  if (size < 1 || size > kMaxInput) return 0;
  fixture.side.server = (data[0] & 1) != 0;
  PlayerRun run;
  run.player = Ref<VornPlayer>(new VornPlayer(*fixture.type, true, CreationRecord{}, nullptr));
  run.player->SetNetworkId(NetworkId(2, 1));
  run.player->SetLocal((data[0] & 2) != 0);
  size_t at = 1;
  int chunks = 0;
  while (at + 3 <= size && chunks++ < 64) {
    const uint8_t selector = data[at];
    const size_t length = static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    const size_t body = length < size - at ? length : size - at;
    const size_t which = selector % 4;
    switch (selector / 4 % 4) {
      case 0:
      case 1: {
        NetworkMessageRef record = fuzz_support::DecodeRegistered(kPlayerTypes[which], data + at, body);
        if (record) {
          ReceivePlayerRecord(run, which, *record);
          run.lastReceived[which] = record;
        }
        break;
      }
      case 2: ReceivePlayerDifference(run, data + at, body); break;
      default: SendPlayerRecord(run, which == 0 ? 2 : which); break;
    }
    at += body;
    CheckPlayer(*run.player);
  }
  return 0;
}
