/*
 * Carries out for the login queue what it cannot do itself: the queue holds the order of steps and
 * calls back through ILoginQueueHost, and the methods here act on the server's records,
 * identities, storage and scripts. A new session player enters through the createPlayer hook, gets
 * a record in CreatePlayer, has its character requested in OnPlayerConnected, and is then polled,
 * placed and loaded. Storage requests live in requests_ under the player's id from
 * RequestCharacterLoad until a poll, the load or a removal drops them. Client answers come in
 * through the message rows at the end, are checked here and only then reach the queue.
 */
#include "network/server/server_login_queue.h"

#include <cmath>

#include "core/diagnostics.h"
#include "core/program_version.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/messages/player_identity.h"
#include "network/server/character_variables.h"
#include "network/server/network_server.h"
#include "network/server/player_names.h"
#include "network/server/mission_cycle.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_mission_cycle.h"
#include "network/server/server_replication.h"
#include "network/server/server_message_table.h"
#include "network/server/spawn_picker.h"
#include "network/server/storage_backend.h"
#include "network/server/surface_height.h"
#include "network/transport/session/net_server.h"

namespace {

using network_send_flag::kGuaranteed;

constexpr int32_t kKickedReason = 0;
constexpr const char* kSpawnPointsFile = "spawnpoints_players.bin";
constexpr std::array<float, 9> kSpawnParameters{30.0f, 70.0f, 25.0f, 70.0f, 0.5f,
                                                2.0f,  2.0f,  2.0f,  1.0f};
constexpr float kSurfaceProbeRaise = 0.5f;
constexpr const char* kServerVersionFormat = "%d.%d.%d";

std::string IdText(const PlayerIdentity& identity) {
  return ClientText(identity.id.CStr());
}

PlayerScriptValue NumberArray(std::initializer_list<double> values) {
  auto array = std::make_shared<PlayerScriptArray>();
  for (const double value : values) array->items.emplace_back(value);
  return array;
}

// Both ends are allowed: 0 and 1023 pass, -1 and 1024 do not.
bool ChoiceInRange(int32_t value) {
  return value >= 0 && value <= ServerLoginQueue::kMaxCharacterChoice;
}

}  // namespace

// The queue receives *this while this object is still being built: the members declared after
// queue_ do not exist yet, so the queue's constructor must not call back into the host.
ServerLoginQueue::ServerLoginQueue(NetworkServer& server)
    : server_(server),
      queue_(*this, server.Kept().loginQueueConcurrentPlayers, server.Kept().loginQueueMaxPlayers) {
}

ServerLoginQueue::~ServerLoginQueue() = default;

// Takes over createPlayer, so whatever hook makes the records has to be in place before this runs.
// Call it once only: a second call would save this part's own lambda as createRecord_, and
// CreatePlayer would then put the player back into the queue instead of making a record. The
// lambdas hold this, so the object must outlive their use.
void ServerLoginQueue::InstallHooks() {
  ServerFrameHooks& hooks = server_.Hooks();
  createRecord_ = hooks.createPlayer;
  hooks.createPlayer = [this](const CreatedPlayer& player) {
    queue_.AddPlayer(static_cast<uint32_t>(player.id), player.hostFlag, player.name,
                     player.ipNetworkOrder);
  };
  hooks.loginQueue = [this] {
    queue_.Process();
    queue_.ProcessRespawn();
  };
  hooks.connectionsEnabled = [this] {
    return server_.Environment().game.Storage().ConnectionsEnabled();
  };
  // Added to the list rather than assigned, since other parts have entries there too. A request
  // left behind would make RequestCharacterLoad turn away a later player with the same id as
  // already in progress.
  hooks.playerRemoved.push_back([this](int32_t player) {
    queue_.RemovePlayer(player);
    requests_.erase(player);
    respawnRefusalLines_.erase(player);
  });
}

// Microseconds with only millisecond steps: 1234 ms gives 1234000. Without a connection host the
// time stays 0, so differences between two readings are 0 as well.
uint64_t ServerLoginQueue::NowUs() {
  ServerConnectionHost* connections = server_.Connections();
  return connections ? connections->NowMs() * 1000 : 0;
}

int32_t ServerLoginQueue::MaxPlayers() {
  return server_.GetMaxPlayers();
}

int32_t ServerLoginQueue::PlayerCount() {
  return server_.GetPlayerCount();
}

int32_t ServerLoginQueue::ClientState(int32_t player) {
  return server_.GetPlayerClientState(player);
}

// With a channel, the transport's silence decides and lastAlive is moved to the moment of the last
// receive. Without one, the caller's lastAlive is judged as it stands and left unchanged.
bool ServerLoginQueue::QueuedPlayerAlive(int32_t player, uint64_t& lastAlive) {
  const uint64_t now = NowUs();
  NetServer* session = server_.Session();
  if (session != nullptr && session->GetPlayerChannel(player)) {
    const double silentUs = static_cast<double>(session->GetTimeSinceLastReceive(player)) * 1e6;
    if (silentUs > static_cast<double>(LoginQueue::kAliveTimeoutUs)) return false;
    // With now at 5000000 and 1.5 s of silence within the timeout, lastAlive becomes 3500000. The
    // min keeps a silence longer than the clock has run from wrapping the unsigned difference; it
    // gives 0 instead.
    lastAlive = now - std::min<uint64_t>(now, static_cast<uint64_t>(silentUs));
    return true;
  }
  // A lastAlive ahead of now counts as alive; it is tested first because the unsigned subtraction
  // would otherwise wrap to a huge age.
  return now < lastAlive || now - lastAlive <= LoginQueue::kAliveTimeoutUs;
}

void ServerLoginQueue::SendQueuePosition(int32_t player, int32_t position) {
  if (NetServer* session = server_.Session()) session->SendQueueUpdate(player, position);
}

void ServerLoginQueue::SetQueueFull(bool full) {
  if (NetServer* session = server_.Session()) session->SetQueueFull(full);
}

void ServerLoginQueue::RepublishServerRules() {
  server_.GamePlatform().RepublishServerRules();
}

// Second half of the createPlayer hook: the entry gives back what the hook stored in the queue,
// and the record is made only now, through the hook that was there before InstallHooks or, if that
// was empty, by the server directly.
void ServerLoginQueue::CreatePlayer(const LoginQueueEntry& entry) {
  CreatedPlayer created;
  created.id = static_cast<int32_t>(entry.player);
  created.hostFlag = entry.flags;
  created.ipNetworkOrder = entry.address;
  created.name = entry.name;
  if (createRecord_) {
    createRecord_(created);
  } else {
    server_.AddPlayer(created.id, entry.name);
  }
}

// Tells the queue whether the player may go on to its character request. kWait means ask again,
// kMissing that the record or identity is gone. The storage check comes before the identity check,
// so a missing identity shows only once the storage has no pending request.
int32_t ServerLoginQueue::IsPlayerDisconnecting(int32_t player) {
  if (server_.FindPlayerInfo(player) == nullptr) {
    LstF("LOGINQUEUE: player %d IsPlayerDisconnecting networkinfo empty", player);
    return player_disconnecting::kMissing;
  }
  // Each wait is told once: the queue asks every frame, and an outage of
  // the storage back end may last minutes.
  if (server_.Environment().game.Storage().IsPendingRequest()) {
    // insert reports true only when the id was not in the set, which gives one line for each wait;
    // the erase after the wait lets a later wait be told again.
    if (waitingOnStorage_.insert(player).second) {
      LstF("LOGINQUEUE: player %d waiting on IsPendingRequest", player);
    }
    return player_disconnecting::kWait;
  }
  waitingOnStorage_.erase(player);
  const PlayerIdentity* identity = server_.FindIdentity(player);
  if (identity == nullptr) {
    LstF("LOGINQUEUE: player %d IsPlayerDisconnecting identity empty", player);
    return player_disconnecting::kMissing;
  }
  ServerConnectionHost* connections = server_.Connections();
  // The test is by uid, not by player id: the earlier session of the same person had another
  // connection, and its logout has to finish before this one continues.
  if (connections != nullptr &&
      connections->Connections().Disconnecting().Contains(identity->id.CStr())) {
    if (waitingOnLogout_.insert(player).second) {
      LstF("LOGINQUEUE: player %d waiting on disconnectPlayers", player);
    }
    return player_disconnecting::kWait;
  }
  waitingOnLogout_.erase(player);
  return player_disconnecting::kReady;
}

// True means the request was handed to the storage, not that a load has begun. The load starts
// when the callback reaches RequestCharacterLoad; until then PollCharacterInfo answers kPending.
bool ServerLoginQueue::OnPlayerConnected(int32_t player) {
  const PlayerIdentity* identity = server_.FindIdentity(player);
  if (identity == nullptr) return false;
  const std::string uid = identity->id.CStr();
  LstF("CONNECTION: _id: %d _uid: %s _name: %s", player, ClientText(uid).c_str(),
       ClientText(identity->name.CStr()).c_str());
  server_.Environment().game.Storage().RequestCharacter(
      uid, [this](const std::string& path, const std::string& requested) {
        RequestCharacterLoad(path, requested);
      });
  return true;
}

// Finds the player again from the uid, because the callback carries no player id and the player
// may have left since asking; in that case nothing is started.
void ServerLoginQueue::RequestCharacterLoad(const std::string& path, const std::string& uid) {
  const PlayerIdentity* identity = nullptr;
  for (const PlayerIdentity& candidate : server_.Identities()) {
    if (uid == candidate.id.CStr()) {
      identity = &candidate;
      break;
    }
  }
  if (identity == nullptr) return;
  const int32_t player = identity->dpnid;
  const NetworkPlayerInfo* record = server_.FindPlayerInfo(player);
  if (record == nullptr) return;
  // One request for each player: a second start would replace, and so destroy, the request that is
  // being polled.
  if (requests_.count(player) != 0) {
    LstF("DBLoad request already in progress");
    return;
  }
  requests_[player] = server_.Environment().game.Storage().StartLoad(path, uid, record->name);
  if (requests_[player]) requests_[player]->player = player;
}

void ServerLoginQueue::SendMissionFile(int32_t player) {
  if (ServerMissionCycle* cycle = server_.MissionCycle()) cycle->Cycle().SendMissionFile(player);
}

// Copies the storage's answer into the entry. Which fields are filled depends on the character: a
// new one gets the queue time and back-end numbers, an existing one its stored position, direction
// and text. A pending result returns early and leaves both the entry and the request as they were.
int32_t ServerLoginQueue::PollCharacterInfo(LoginQueueEntry& entry) {
  const auto player = static_cast<int32_t>(entry.player);
  const PlayerIdentity* identity = server_.FindIdentity(player);
  if (server_.FindPlayerInfo(player) == nullptr || identity == nullptr) {
    return character_poll::kFailed;
  }
  // kPending is also the answer after a kWait result has released the request, until
  // RequestCharacterLoad stores another.
  const auto request = requests_.find(player);
  // The back end has not started the request yet.
  if (request == requests_.end()) return character_poll::kPending;
  CharacterAnswer answer;
  const int32_t result = server_.Environment().game.Storage().PollCharacterInfo(
      *request->second, identity->id.CStr(), answer);
  if (result == character_poll::kPending) return result;
  if (result == character_poll::kReady) {
    // Two ids are in play: entry.player is the connection's id, the identity's dpnid, while
    // playerNumber is the identity's playerid. ChooseSpawnPoint searches by the latter, so this
    // has to be set before it runs.
    entry.playerNumber = identity->playerid;
    if (answer.newCharacter) {
      LstF("<LOAD NEW CHAR>");
      entry.newCharacter = true;
      entry.queueTime = answer.queueTime;
      entry.backendPlayerId = answer.backendPlayerId;
      entry.thirdNumber = answer.thirdNumber;
    } else {
      entry.startPosition = answer.startPosition;
      entry.startDirection = answer.startDirection;
      entry.thirdVector = answer.thirdVector;
      entry.text = answer.text;
    }
  } else if (result == character_poll::kWait) {
    LoginQueueWaitMessage wait;
    wait.time = answer.wait;
    wait.newCharacter = false;
    server_.SendMsg(player, &wait, kGuaranteed);
    entry.lastQueueWait = answer.wait;
  }
  // A finished request is released; an existing character's stays for
  // its load, and a new one comes with the next ask.
  if (result != character_poll::kReady || entry.newCharacter) requests_.erase(player);
  return result;
}

// Only a new character gets a picked point; an existing one keeps the x and z that
// PollCharacterInfo took from storage. The height is replaced for both.
void ServerLoginQueue::ChooseSpawnPoint(LoginQueueEntry& entry) {
  const ServerGameServices& game = server_.Environment().game;
  if (entry.newCharacter) {
    entry.startPosition =
        game.SpawnPicker().PickPlayerSpawnPoint(kSpawnPointsFile, kSpawnParameters);
  }
  // A raised copy is probed, so the raise never ends up in the start position itself: a y of 10 is
  // probed at 10.5 and then becomes whatever height the surface query returns.
  Vector3 probe = entry.startPosition;
  probe.y += kSurfaceProbeRaise;
  entry.startPosition.y = game.SurfaceHeight().RoadSurfaceYAboveWater(probe);
  for (const PlayerIdentity& identity : server_.Identities()) {
    if (identity.playerid != entry.playerNumber) continue;
    if (NetworkPlayerInfo* record = server_.FindPlayerInfo(identity.dpnid)) {
      record->cameraPosition = entry.startPosition;
    }
    break;
  }
}

// The server state is sent ahead of the objects. A player whose record has gone gets neither, and
// without replication only the state is sent.
void ServerLoginQueue::CreateNetworkObjects(int32_t player) {
  if (server_.FindPlayerInfo(player) == nullptr) return;
  ServerStateMessage state;
  state.serverState = server_.State();
  server_.SendMsg(player, &state, kGuaranteed);
  if (ServerReplication* replication = server_.Replication()) {
    replication->CreateNetworkObjectsV3(player, initialStateSender_);
  }
}

// The position sent is the entry's as it stands, so ChooseSpawnPoint must have run first. The
// client's reply arrives at OnPreloadCamDone.
void ServerLoginQueue::SendPreloadCam(const LoginQueueEntry& entry) {
  LoginQueuePreloadCamMessage cam;
  cam.dpid = static_cast<int32_t>(entry.player);
  cam.position = entry.startPosition;
  cam.direction = entry.startDirection;
  cam.newCharacter = entry.newCharacter;
  cam.queueTime = entry.queueTime;
  char version[32];
  std::snprintf(version, sizeof(version), kServerVersionFormat, kProgramVersionMajor, kProgramVersionNumber,
                kProgramBuildNumber);
  cam.serverVersion = RString(version);
  server_.SendMsg(cam.dpid, &cam, kGuaranteed);
  LstF("LOGINQUEUE: Player %s (%d) preloading at: %f %f %f, dir: %f %f %f, new: %d queuetime: %d",
       entry.name.c_str(), cam.dpid, static_cast<double>(entry.startPosition.x),
       static_cast<double>(entry.startPosition.y), static_cast<double>(entry.startPosition.z),
       static_cast<double>(entry.startDirection.x), static_cast<double>(entry.startDirection.y),
       static_cast<double>(entry.startDirection.z), entry.newCharacter ? 1 : 0, entry.queueTime);
}

// A result of 0 or below ends the load and puts the character into the record; kFailed or above
// gives up and leaves the record's person alone. Both release the request, while a result in
// between keeps it for the next call. The storage gets a null request when none is held for the
// player.
int32_t ServerLoginQueue::LoadCharacter(LoginQueueEntry& entry) {
  const auto player = static_cast<int32_t>(entry.player);
  const PlayerIdentity* identity = server_.FindIdentity(player);
  NetworkPlayerInfo* record = server_.FindPlayerInfo(player);
  if (identity == nullptr || record == nullptr) return character_poll::kFailed;
  const auto request = requests_.find(player);
  NetworkId character;
  const int32_t result = server_.Environment().game.Storage().LoadCharacter(
      request == requests_.end() ? nullptr : request->second.get(), identity->id.CStr(), character);
  entry.playerNumber = identity->playerid;
  if (result <= 0) record->person = character;
  if (result <= 0 || result >= character_poll::kFailed) requests_.erase(player);
  return result;
}

// The script receives the record's person as _agent, so LoadCharacter must have stored it before.
// False means that the record or identity is gone; it says nothing about how the script went.
bool ServerLoginQueue::RunClientReady(int32_t player) {
  const PlayerIdentity* identity = server_.FindIdentity(player);
  const NetworkPlayerInfo* record = server_.FindPlayerInfo(player);
  if (identity == nullptr || record == nullptr) return false;
  server_.Environment().playerServices.Scripts().Run(
      "onClientReady", {{"_id", static_cast<double>(identity->playerid)},
                        {"_uid", std::string(identity->id.CStr())},
                        {"_name", record->name},
                        {"_agent", record->person}});
  return true;
}

// The script reads _this by position: the start point, the four choices, thirdNumber, then
// backendPlayerId. Moving or inserting an item changes what each index means to the script. The
// last two come from the new-character answer in PollCharacterInfo.
bool ServerLoginQueue::RunNewCharacterScript(const LoginQueueEntry& entry,
                                             const NewCharacterChoice& choice) {
  const auto player = static_cast<int32_t>(entry.player);
  const PlayerIdentity* identity = server_.FindIdentity(player);
  NetworkPlayerInfo* record = server_.FindPlayerInfo(player);
  if (identity == nullptr || record == nullptr) return false;
  record->cameraPosition = entry.startPosition;
  auto values = std::make_shared<PlayerScriptArray>();
  const Vector3& at = entry.startPosition;
  // Scripts take positions as x, z, y.
  values->items.push_back(NumberArray({at.x, at.z, at.y}));
  values->items.push_back(
      NumberArray({static_cast<double>(choice.top), static_cast<double>(choice.bottom),
                   static_cast<double>(choice.shoe), static_cast<double>(choice.characterType)}));
  values->items.emplace_back(static_cast<double>(entry.thirdNumber));
  values->items.emplace_back(static_cast<double>(entry.backendPlayerId));
  server_.Environment().playerServices.Scripts().Run(
      "onClientNew", {{"_this", std::shared_ptr<const PlayerScriptArray>(values)},
                      {"_id", static_cast<double>(identity->playerid)},
                      {"_uid", std::string(identity->id.CStr())},
                      {"_name", record->name}});
  return true;
}

void ServerLoginQueue::SetPlayerInGame(int32_t player) {
  // The flag is set before publishing so that the published players already include this one.
  if (NetworkPlayerInfo* record = server_.FindPlayerInfo(player)) record->inGame = true;
  server_.PublishPlayersInGame();
}

void ServerLoginQueue::Kick(int32_t player) {
  server_.KickPlayer(player, kKickedReason, {});
}

// Forgets the told waits along with the request, so a later login under the same id has its waits
// logged again.
void ServerLoginQueue::DropStorageRequest(int32_t player) {
  requests_.erase(player);
  waitingOnStorage_.erase(player);
  waitingOnLogout_.erase(player);
}

float ServerLoginQueue::LogoutWaitSeconds(int32_t) {
  return server_.Environment().game.Storage().QueueTimeSameServer();
}

// Without connecting statements the queue takes the player on from here. With them the queue is
// not told, and this method does its object step directly.
void ServerLoginQueue::OnPlayerAssigned(int32_t player) {
  if (!connectingStatements_) {
    queue_.OnPlayerAssigned(player);
    return;
  }
  // A mission with connecting statements loads the player itself: the
  // queue let it through, and its objects are made now.
  LstF("LoginQueue: Player %d loading custom mission", player);
  ServerReplication* const replication = server_.Replication();
  if (replication == nullptr) return;
  replication->CreateNetworkObjectsV3(player, initialStateSender_);
  const NetworkPlayerInfo* const record = server_.FindPlayerInfo(player);
  // The character hierarchy can be made only if the mission has already given the record a person;
  // otherwise the player gets just the network objects.
  if (record != nullptr && !record->person.IsNull()) {
    replication->Bubbles().CreateCharacterHierarchy(player, record->person);
  }
}

// Checks first, then gives up the old body, then queues. Once AddRespawn has run, a repeated
// request is refused for as long as the queue still finds the player, so the old character is not
// killed and stored twice.
void ServerLoginQueue::OnRespawnRequest(int32_t player) {
  const NetworkPlayerInfo* record = server_.FindPlayerInfo(player);
  const PlayerIdentity* identity = server_.FindIdentity(player);
  if (record == nullptr || identity == nullptr) return;
  const NetworkId character = record->person;
  const PlayerServices& services = server_.Environment().playerServices;
  // A player still on his way in has no character to give up, and one
  // queued for a new character gets one.
  if (queue_.Find(player) != nullptr) {
    RefuseRespawn(player, record->name, "already joining or respawning");
    return;
  }
  // A creator of 0 means that there is no character to give up, and the player goes straight to
  // the queue.
  if (character.creator != 0) {
    // A living character cannot be given up for a new one.
    if (services.Characters().IsAlive(character)) {
      RefuseRespawn(player, record->name, "his character lives");
      return;
    }
    services.Scripts().Run("onClientRespawn", {{"_id", static_cast<double>(identity->playerid)},
                                               {"_name", record->name}});
    const ServerGameServices& game = server_.Environment().game;
    // The mark is written before the kill and the storing comes last, so the storage is handed a
    // body that is already marked and dead.
    game.CharacterVariables().Write(character, "respawningPlayer", 1.0);
    // An unconscious body dies now: it must not wake up beside the new one.
    services.Characters().Kill(character);
    game.Storage().StoreDeadCharacter(character, identity->id.CStr());
    LstF("CLIENT killed character %s (clientId %d)", IdText(*identity).c_str(), player);
  }
  queue_.AddRespawn(static_cast<uint32_t>(player), record->name);
}

// Every refusal is counted, but the log is held to one line per player in each window so that
// repeated requests cannot flood it.
void ServerLoginQueue::RefuseRespawn(int32_t player, const std::string& name, const char* reason) {
  server_.CountDrop(player, login_queue_drop::kRespawnRefused);
  const uint64_t now = NowUs();
  // The second binding is true when the player had no entry yet, and that first refusal is written
  // whatever the time.
  const auto [last, first] = respawnRefusalLines_.try_emplace(player, now);
  if (!first && now - last->second < kRespawnRefusalLineUs) return;
  // Moved only when a line is written, so the window runs from the last line, not the last
  // refusal: refusals at 0, 4 and 11 s give lines at 0 and 11 s.
  last->second = now;
  LstF("Respawn refused: player %s (%d), %s", ClientText(name).c_str(), player, reason);
}

// A client may answer only for itself, and only while its active entry is in WaitForCreatePlayer.
// An early, late or repeated answer is counted and dropped, so it cannot move the queue on.
void ServerLoginQueue::OnWaitDone(int32_t from, int32_t dpid) {
  if (dpid != from) {
    server_.CountDrop(from, login_queue_drop::kOtherPlayer);
    return;
  }
  const LoginQueueEntry* entry = queue_.FindActive(from);
  if (entry == nullptr || entry->state != LoginQueueState::WaitForCreatePlayer) {
    server_.CountDrop(from, login_queue_drop::kWrongState);
    return;
  }
  queue_.OnWaitDone(from);
}

// The ranges are checked before the queue sees the choice, because it goes on to the new-character
// script. One bad index, such as a top of 1024, drops the whole answer; nothing is clamped.
// Whether the answer came in turn is left to the queue, which returns false if not.
void ServerLoginQueue::OnPreloadCamDone(int32_t from, int32_t dpid,
                                        const NewCharacterChoice& choice) {
  if (dpid != from) {
    server_.CountDrop(from, login_queue_drop::kOtherPlayer);
    return;
  }
  if (!ChoiceInRange(choice.top) || !ChoiceInRange(choice.bottom) || !ChoiceInRange(choice.shoe) ||
      !ChoiceInRange(choice.characterType)) {
    server_.CountDrop(from, login_queue_drop::kBadChoice);
    return;
  }
  if (!queue_.OnPreloadCamDone(from, choice)) {
    server_.CountDrop(from, login_queue_drop::kWrongState);
  }
}

namespace {

void OnRequestRespawnRow(NetworkServer& server, int32_t from, NetworkMessage& message, int32_t) {
  ServerLoginQueue* part = server.LoginQueue();
  RequestRespawnMessage body;
  if (part == nullptr || !ReadNetworkBody(message, nullptr, body)) return;
  // The sender is compared here because OnRespawnRequest takes no dpid; the two rows below pass
  // theirs on and leave the comparison to the part. A body that cannot be read is dropped without
  // being counted.
  if (body.dpid != from) {
    server.CountDrop(from, login_queue_drop::kOtherPlayer);
    return;
  }
  part->OnRespawnRequest(from);
}

void OnWaitDoneRow(NetworkServer& server, int32_t from, NetworkMessage& message, int32_t) {
  ServerLoginQueue* part = server.LoginQueue();
  LoginQueueWaitDoneMessage body;
  if (part == nullptr || !ReadNetworkBody(message, nullptr, body)) return;
  part->OnWaitDone(from, body.dpid);
}

void OnPreloadCamDoneRow(NetworkServer& server, int32_t from, NetworkMessage& message, int32_t) {
  ServerLoginQueue* part = server.LoginQueue();
  LoginQueuePreloadCamDoneMessage body;
  if (part == nullptr || !ReadNetworkBody(message, nullptr, body)) return;
  // The values are matched by position, so their order must follow the struct's fields; swapped
  // indices would still compile and give the character the wrong choices.
  part->OnPreloadCamDone(from, body.dpid,
                         NewCharacterChoice{body.topN, body.bottomN, body.shoeN, body.charTypeN});
}

}  // namespace

// The rows look the queue up through the server at each message, so they can be registered before
// the part exists; until then their messages are ignored.
void AddLoginQueueServerMessageRows(ServerMessageTable& table) {
  table.Set(RequestRespawnMessage::kType, &OnRequestRespawnRow);
  table.Set(LoginQueueWaitDoneMessage::kType, &OnWaitDoneRow);
  table.Set(LoginQueuePreloadCamDoneMessage::kType, &OnPreloadCamDoneRow);
}
