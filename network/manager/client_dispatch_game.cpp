// The client's rows for the world, scripts, sounds, weather, signatures
// and custom files, and the operations the server orders on the client's
// entities. The client checks what it can tell (its state, the token of a
// spawned script, whether a server shares the process); the game carries
// the rest out. On the server's own client the orders are requests that the
// server accepted, carried out by its request executor.
#include <span>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/messages/network_bodies.h"
#include "network/manager/client_file_transfers.h"
#include "network/manager/client_signatures.h"
#include "network/manager/custom_file_cleanup.h"
#include "network/manager/network_client.h"
#include "network/manager/network_drop_reasons.h"
#include "network/manager/request_executor.h"

namespace {

struct OrderRow {
  int32_t type;
  bool inGameOnly;
};

// The operations the server orders on entities, items and inventories.
constexpr OrderRow kOrderRows[] = {
    {34, false},  {89, true},   {136, true},  {141, true},  {159, false}, {160, false},
    {161, false}, {162, false}, {163, false}, {164, false}, {165, false}, {166, false},
    {167, false}, {168, false}, {169, false}, {170, false}, {172, false}, {173, false},
    {174, false}, {180, false}, {188, false}, {189, false}, {190, false}, {198, true},
    {200, true},  {201, true},  {202, true},  {203, false}, {204, false}, {205, true},
    {206, true},
};

const OrderRow* FindOrderRow(int32_t type) {
  for (const OrderRow& row : kOrderRows) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

}  // namespace

bool NetworkClient::DispatchGame(NetworkMessage& message, int32_t type) {
  if (const OrderRow* row = FindOrderRow(type)) {
    OnServerOrder(message, type, row->inGameOnly);
    return true;
  }
  switch (type) {
    // Ignored without a word: spy cameras, voice chatter, deaths, positions.
    case 35:
    case 94:
    case 120:
    case 150:
    case 151:
    case 215:
      return true;
    case 8:  // AskForHiveUpdateResponse
    case 9:  // SendServerState
      ToGame(ClientGamePart::Persistence, message, type);
      return true;
    case 21:  // SelectPlayer
      ToGame(ClientGamePart::Missions, message, type);
      return true;
    case 221:  // ShowPlayerStatus
      ToGame(ClientGamePart::World, message, type);
      return true;
    case TransferFileMessage::kType:
      OnTransferFile(message);
      return true;
    case 127:  // CustomFileList
      ToGame(ClientGamePart::CustomFiles, message, type);
      return true;
    case DeleteCustomFilesMessage::kType:
      OnDeleteCustomFiles(message);
      return true;
    case 107:  // AcceptedKey
    case 108:  // AdditionalSignedFiles
    case 109:  // DataSignatureAsk
    case 139:  // FileSignatureAsk
      signatures_->OnMessage(type, message);
      return true;
    case 146:  // SendAUMsg
      ToGame(ClientGamePart::Updater, message, type);
      return true;
    case 148:  // PublicVariableTo
      if (IsInGame()) ToGame(ClientGamePart::Scripts, message, type);
      return true;
    case SpawnForPlayerMessage::kType:
      OnSpawnForPlayer(message);
      return true;
    case 158:  // ScriptRPC
    case 207:  // SynchronizeVariable
      ToGame(ClientGamePart::Scripts, message, type);
      return true;
    case 29:  // ProjectileDecal
    case 30:  // RemoveProjectileDecals
      if (!IsInGame()) return true;
      ToGame(ClientGamePart::World, message, type);
      // The server keeps the decals that late joiners get.
      if (HasLocalServer())
        SendMessage(kServerPlayerId, message, type, network_send_flag::kGuaranteed);
      return true;
    case 28:   // ExplosionDamageEffects
    case 33:   // BowState
    case 36:   // MarkerCreate
    case 37:   // MarkerDelete
    case 197:  // ExplosionDamage
      if (IsInGame()) ToGame(ClientGamePart::World, message, type);
      return true;
    case 32:  // FireWeapon: the server's own shots are already fired
      if (IsInGame() && !HasLocalServer()) ToGame(ClientGamePart::Entities, message, type);
      return true;
    case 38:  // PlaySound
    case 39:  // SoundState
      ToGame(ClientGamePart::Sound, message, type);
      return true;
    case 211:
    case 212:
    case 213:
    case 214:
      ToGame(ClientGamePart::Weather, message, type);
      return true;
    case 229:
    case 230:
    case 231:
    case 232:
      ToGame(ClientGamePart::World, message, type);
      return true;
    case 208:  // InventoryCommand: on the server's own client it is done already
      if (!HasLocalServer() && clientState_ == client_state::kPlaying) {
        ToGame(ClientGamePart::Entities, message, type);
      }
      return true;
    default:
      return false;
  }
}

void NetworkClient::OnServerOrder(NetworkMessage& message, int32_t type, bool inGameOnly) {
  if (inGameOnly && !IsInGame()) {
    if (forwarded_ != nullptr) forwarded_->carriedOut = false;
    return;
  }
  if (HasLocalServer()) {
    const int32_t sender = forwarded_ != nullptr ? forwarded_->sender : kServerPlayerId;
    if (!requestExecutor_->Execute(this, sender, type, message)) {
      if (forwarded_ != nullptr) forwarded_->carriedOut = false;
      NoReaction(type, message);
    }
    return;
  }
  ToGame(ClientGamePart::Entities, message, type);
}

void NetworkClient::OnDeleteCustomFiles(NetworkMessage& message) {
  DeleteCustomFilesMessage body;
  if (!ReadNetworkBody(message, this, body)) return;
  std::vector<std::string> names;
  for (int i = 0; i < body.list.Size(); ++i) names.emplace_back(body.list[i].CStr());
  DeletePlayersCustomFiles(ClientDataFolder(), names);
}

void NetworkClient::OnTransferFile(NetworkMessage& message) {
  TransferFileMessage body;
  if (!ReadNetworkBody(message, this, body)) return;
  FileChunk chunk;
  chunk.path = body.path.CStr();
  chunk.data = std::span<const uint8_t>(body.data.Data(), static_cast<size_t>(body.data.Size()));
  chunk.totSize = body.totSize;
  chunk.offset = body.offset;
  chunk.totSegments = body.totSegments;
  chunk.curSegment = body.curSegment;
  const ReceivedChunk result = fileTransfers_->Receive(ClientDataFolder(), chunk);
  if (result == ReceivedChunk::Refused) {
    LstF("Client: file %s from the server refused: %s", chunk.path.c_str(),
         fileTransfers_->LastRefusal().c_str());
    CountDrop(kServerPlayerId, network_drop_reason::kFileRefused);
    return;
  }
  lastIncomingFile_.total = chunk.totSize;
  lastIncomingFile_.received =
      result == ReceivedChunk::Complete ? chunk.totSize : fileTransfers_->ReceivedBytes(chunk.path);
}

void NetworkClient::OnSpawnForPlayer(NetworkMessage& message) {
  SpawnForPlayerMessage body;
  if (!ReadNetworkBody(message, this, body)) return;
  // Only the server this client logged in to knows the token its Player
  // message carried.
  if (!hasSpawnToken_ || body.verifyToken != spawnToken_) return;
  ToGame(ClientGamePart::Scripts, message, SpawnForPlayerMessage::kType);
}
