/*
 * Drives a player from first connection to removal, working on two lists the host owns: the
 * connection records and the identities. CreatePlayerInfo must come first, since AddIdentity and
 * the state changes look the record up by player number and return quietly without one. A
 * disconnect runs in two phases: OnPlayerDisconnected saves the character and enters its uid in
 * disconnecting_, and OnDisconnectFinished, called by a script or by FinishDueDisconnects, takes
 * the uid out again. DisconnectPlayer removes the record and the identity but leaves the uid
 * entry, so a logout wait can outlast the connection.
 */
#include "network/server/player_connection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <utility>

#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "network/manager/network_client.h"
#include "network/manager/network_component.h"
#include "network/messages/network_bodies.h"
#include "network/messages/player_identity.h"
#include "network/server/client_state_transitions.h"
#include "network/server/connection_host.h"
#include "network/server/custom_file_distribution.h"
#include "network/server/custom_file_paths.h"
#include "network/server/kick_off.h"
#include "network/server/player_names.h"
#include "network/server/server_records.h"
#include "network/server/server_state.h"
#include "network/server/session_lock.h"
#include "network/server/spawn_for_player.h"

namespace {

using network_send_flag::kGuaranteed;

constexpr uint32_t kLoopback = 0x7F000001u;
constexpr int32_t kFirstDescribedType = 2;
constexpr int32_t kLastDescribedType = 234;

// The logout wait as configured, in seconds: never negative, at most a day.
double LogoutWaitSeconds(float configured) {
  constexpr double kLongestWait = 86400.0;
  // The finite test comes first because std::clamp would let a NaN through, and the result is
  // later converted to whole milliseconds. NaN and both infinities give 0, -5 gives 0 and 100000
  // gives 86400.
  return std::isfinite(configured) ? std::clamp(double{configured}, 0.0, kLongestWait) : 0.0;
}

float UnitRandom() {
  // Seeded once per thread and kept between calls, so successive records on one thread draw
  // successive values and no lock is needed.
  static thread_local std::minstd_rand generator(std::random_device{}());
  return std::uniform_real_distribution<float>(0.0f, 1.0f)(generator);
}

}  // namespace

void DisconnectingPlayers::Begin(const std::string& uid, DisconnectingPlayer player) {
  // try_emplace leaves an existing entry alone, so a repeated disconnect of the same uid cannot
  // restart its clock or replace its character.
  players_.try_emplace(uid, std::move(player));
}

const DisconnectingPlayer* DisconnectingPlayers::Find(const std::string& uid) const {
  const auto found = players_.find(uid);
  return found != players_.end() ? &found->second : nullptr;
}

DisconnectingPlayer* DisconnectingPlayers::Find(const std::string& uid) {
  const auto found = players_.find(uid);
  return found != players_.end() ? &found->second : nullptr;
}

// Returns copies of the uids, so the caller can erase entries while it walks the result.
// `savesPending` is one flag for all players: while it is set, an entry without a handler waits
// for its limit. With a limit of 5000 an entry is due at 5000 exactly.
std::vector<std::string> DisconnectingPlayers::Due(uint64_t nowMs, bool savesPending) const {
  std::vector<std::string> due;
  for (const auto& [uid, player] : players_) {
    if (nowMs >= player.limitMs || (!player.scripted && !savesPending)) due.push_back(uid);
  }
  return due;
}

bool MatchesLocalClient(const std::string& entry, uint32_t address) {
  if (StrICmp(entry.c_str(), "localhost") == 0) return address == kLoopback;
  unsigned parts[4];
  char rest = 0;
  if (std::sscanf(entry.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3],
                  &rest) != 4) {
    return false;
  }
  uint32_t value = 0;
  for (const unsigned part : parts) {
    if (part > 255) return false;
    value = value << 8 | part;
  }
  return value == address;
}

PlayerConnections::PlayerConnections(IConnectionHost& host, ConnectionSettings settings,
                                     SessionLock& lock, PlayerKicks& kicks,
                                     CustomFileDistribution& files, PlayerServices services)
    : host_(host),
      settings_(std::move(settings)),
      lock_(lock),
      kicks_(kicks),
      files_(files),
      services_(services) {}

void PlayerConnections::CreatePlayer(int32_t player, uint8_t flags, const std::string& name,
                                     uint32_t address) {
  // The lock is tested only on this path; a direct call of CreatePlayerInfo makes a record in a
  // locked session too.
  if (lock_.IsLocked()) {
    host_.SessionKickOff(player, session_code::kLocked, {});
    return;
  }
  CreatePlayerInfo(player, flags, name, address);
}

NetworkPlayerInfo* PlayerConnections::CreatePlayerInfo(int32_t player, uint8_t flags,
                                                       const std::string& name, uint32_t address) {
  const bool local = player == kLocalPlayerId;
  const std::string given = local && settings_.dedicated ? "__SERVER__" : ClientText(name);
  std::vector<std::string> others;
  // The player's own record is left out, so its present name does not count as taken.
  for (const Ref<NetworkPlayerInfo>& record : host_.PlayerRecords()) {
    if (static_cast<int32_t>(record->player) != player) others.push_back(record->name);
  }
  const std::string unique = UniquePlayerName(given, others);
  // A repeated call changes nothing and sends no second welcome; the name worked out above is then
  // discarded.
  if (NetworkPlayerInfo* existing = FindPlayerRecord(host_, player)) return existing;

  Ref<NetworkPlayerInfo> created(
      new NetworkPlayerInfo(static_cast<uint32_t>(player), host_.NowMs(), UnitRandom()));
  created->name = unique;
  created->queueValue = flags;
  for (const std::string& entry : settings_.localClients) {
    if (MatchesLocalClient(entry, address)) created->localClient = 1;
  }
  // -1 stands for no message of the day to show and 0 for its start. The server's own player gets
  // -1 even when there is one.
  if (settings_.dedicated) created->motdPosition = local || !settings_.hasMotd ? -1 : 0;
  // The record has to be in the list before SendWelcome, because SetPlayerClientState finds it
  // there by number and would otherwise send no state. The list's reference also keeps the
  // returned pointer valid after `created` goes out of scope.
  host_.PlayerRecords().push_back(created);
  NetworkPlayerInfo& record = *created;
  SendWelcome(record);
  if (settings_.dedicated) {
    host_.ConsoleLine(local ? "The server's own player connected"
                            : "Player " + unique + " connecting");
  }
  return &record;
}

void PlayerConnections::SendWelcome(NetworkPlayerInfo& record) {
  const int32_t player = static_cast<int32_t>(record.player);
  const bool local = player == kLocalPlayerId;
  // Both ends are included, so 233 formats go out, ahead of the other messages of the welcome.
  for (int32_t type = kFirstDescribedType; type <= kLastDescribedType; ++type) {
    host_.SendMessageFormat(player, type);
  }
  SetPlayerClientState(player, client_state::kConnected);
  // The keys and the extra signed files go only to remote players, and only when signatures are
  // checked at all.
  if (settings_.verifySignatures > 0 && !local) {
    for (ConnectionSettings::AcceptedKey key : settings_.acceptedKeys) {
      RString name(key.name.c_str());
      NetworkRawData content;
      content.Resize(static_cast<int>(key.content.size()));
      for (size_t i = 0; i < key.content.size(); ++i) content[static_cast<int>(i)] = key.content[i];
      AcceptedKeyMessage message(name, content);
      host_.SendBody(player, message, kGuaranteed);
    }
    NetworkStringArray list;
    for (const std::string& file : settings_.additionalSignedFiles) list.Add(RString(file.c_str()));
    AdditionalSignedFilesMessage files(list);
    host_.SendBody(player, files, kGuaranteed);
  }
  PlayerMessage welcome;
  welcome.player = player;
  welcome.name = RString(record.name.c_str());
  welcome.shardId = RString(settings_.shardId.c_str());
  // True only for the dedicated server's own player; a player hosting a non-dedicated session gets
  // false.
  welcome.server = settings_.dedicated && local;
  welcome.vonDisabled = settings_.vonDisabled;
  welcome.vonCodecQuality = settings_.vonCodecQuality;
  welcome.sigVerRequired = settings_.verifySignatures;
  welcome.createTime = SpawnTokenOf(record.connectTime);
  host_.SendBody(player, welcome, kGuaranteed);
  if (!local) host_.StartKeyExchange(player);
  ServerInfoMessage info;
  info.hostname = RString(settings_.hostName.c_str());
  host_.SendBody(player, info, kGuaranteed);
}

void PlayerConnections::ApplyClientState(NetworkPlayerInfo& record, int32_t state) {
  record.clientState = state;
  // The state is held twice, in the record and in the identity. Before AddIdentity there is no
  // identity, and only the record is written.
  if (PlayerIdentity* identity = FindPlayerIdentity(host_, static_cast<int32_t>(record.player))) {
    identity->clientState = state;
  }
}

void PlayerConnections::TellOthersOfState(int32_t player, int32_t state) {
  PlayerClientStateMessage others;
  others.dpnid = player;
  others.clientState = state;
  for (const Ref<NetworkPlayerInfo>& other : host_.PlayerRecords()) {
    const int32_t id = static_cast<int32_t>(other->player);
    // The player itself is skipped here; SetPlayerClientState sends it a message of its own.
    // Records still at CREATED are left out.
    if (id != player && other->clientState > client_state::kCreated)
      host_.SendBody(id, others, kGuaranteed);
  }
}

// Sets a state by the server's decision: no transition is judged and none of the host's login,
// assignment or playing hooks run, unlike in OnClientStateChanged. The player is told as well as
// the others.
void PlayerConnections::SetPlayerClientState(int32_t player, int32_t state) {
  NetworkPlayerInfo* record = FindPlayerRecord(host_, player);
  if (record == nullptr) return;
  ApplyClientState(*record, state);
  ClientStateMessage own;
  own.clientState = state;
  host_.SendBody(player, own, kGuaranteed);
  TellOthersOfState(player, state);
}

void PlayerConnections::OnClientStateChanged(int32_t player, int32_t state) {
  NetworkPlayerInfo* record = FindPlayerRecord(host_, player);
  if (record == nullptr) return;
  // Read before ApplyClientState overwrites it; the check for leaving PLAYING at the end depends
  // on it.
  const int32_t old = record->clientState;
  // Remote reports must pass the transition rules, and the refused ones are counted against the
  // player unless they are merely ignored. The server's own player is only filtered for repeats
  // and for a late PLAYER_ASSIGNED, which would set it back.
  if (player != kLocalPlayerId) {
    switch (JudgeClientStateReport(old, state, host_.ServerState())) {
      case ClientStateReport::Accepted:
        break;
      case ClientStateReport::Ignored:
        return;
      case ClientStateReport::EarlyPlaying:
        host_.CountDrop(player, client_state_drop::kEarlyPlaying);
        return;
      case ClientStateReport::Illegal:
        host_.CountDrop(player, client_state_drop::kIllegal);
        LstF("Server: player %d reported client state %d from %d; dropped", player, state, old);
        return;
    }
  } else if (state == old ||
             (state == client_state::kPlayerAssigned && old > client_state::kPlayerAssigned)) {
    return;
  }
  ApplyClientState(*record, state);
  TellOthersOfState(player, state);
  if (state == client_state::kLoggedIn) host_.OnPlayerLoggedIn(player);
  if (state == client_state::kPlayerAssigned) host_.OnPlayerAssigned(player);
  if (state == client_state::kPlaying) host_.OnPlayerPlaying(player);
  if (state == client_state::kGameFinished && host_.ServerState() == server_state::kPlaying) {
    host_.RemovePlayerSlot(player, record->person);
  }
  // Leaving PLAYING during a running mission starts the first phase of the disconnect although the
  // connection stays. A step from PLAYING to GAME_FINISHED meets both this test and the slot
  // removal above.
  if (old == client_state::kPlaying && state != client_state::kPlaying &&
      host_.ServerState() == server_state::kPlaying) {
    OnPlayerDisconnected(player);
  }
}

void PlayerConnections::OnPlayerClientState(int32_t from, int32_t player, int32_t state) {
  if (from != kLocalPlayerId) {
    // The drop is counted against the sender, not against the player the message names.
    host_.CountDrop(from, client_state_drop::kNotFromServer);
    return;
  }
  SetPlayerClientState(player, state);
}

void PlayerConnections::AddIdentity(const PlayerIdentity& accepted) {
  const int32_t player = accepted.dpnid;
  NetworkPlayerInfo* record = FindPlayerRecord(host_, player);
  if (record == nullptr) return;
  const std::string idText = accepted.id.CStr();
  // Without a usable id nothing is stored: the player is kicked and its record stays until the
  // removal.
  if (idText.empty() || idText == "ERROR") {
    kicks_.KickOff(player, kick_reason::kAuthFailed);
    return;
  }
  std::vector<PlayerIdentity>& identities = host_.Identities();
  identities.push_back(accepted);
  PlayerIdentity& identity = identities.back();
  identity.playerid = host_.TakePlayerNumber();
  if (player == kLocalPlayerId) {
    identity.rights |= 8;
  } else if (settings_.verifySignatures > 0) {
    DataSignatureAskMessage ask;
    ask.index = -2;
    // A setting of 1 asks for level 0; 2 and above ask for level 2.
    ask.level = settings_.verifySignatures > 1 ? 2 : 0;
    host_.SendBody(player, ask, kGuaranteed);
  }
  identity.name = RString(record->name.c_str());
  identity.clientState = client_state::kConnected;
  // The copy the loop below sends; `identities` may grow under it.
  PlayerIdentity joined = identity;

  // Has to go out before the loop below, which sends files under these same names; sent afterwards
  // it would cover the fresh files as well.
  DeleteCustomFilesMessage deleted;
  for (const PlayerIdentity& other : identities) {
    if (other.dpnid != player) deleted.list.Add(other.name);
  }
  if (deleted.list.Size() > 0) host_.SendBody(player, deleted, kGuaranteed);
  bool localHasIt = false;
  // The newcomer gets each other player's files before that player's identity. The newcomer is in
  // the list too, so the last send of the loop also gives it its own identity.
  for (PlayerIdentity& other : identities) {
    if (other.dpnid != player) {
      if (IsCustomFace(other.face.CStr())) files_.SendPlayerFaceFile(player, other.name.CStr());
      files_.SendPlayerSoundFiles(player, other.name.CStr());
      host_.SendBody(player, other, kGuaranteed);
    }
    host_.SendBody(other.dpnid, joined, kGuaranteed);
    localHasIt = localHasIt || other.dpnid == kLocalPlayerId;
  }
  // On a dedicated server the local client is told even when it has no identity in the list yet.
  if (settings_.dedicated && !localHasIt) host_.SendBody(kLocalPlayerId, joined, kGuaranteed);

  ServerStateMessage serverState;
  serverState.serverState = host_.ServerState();
  host_.SendBody(player, serverState, kGuaranteed);

  // Looked up afresh, since the reference taken at the push would dangle if the list had grown
  // during the sends.
  PlayerIdentity* stored = FindPlayerIdentity(host_, player);
  stored->minPing = 10;
  stored->avgPing = 100;
  stored->maxPing = 1000;
  stored->minBandwidth = 14;
  stored->avgBandwidth = 28;
  stored->maxBandwidth = 33;
  if (player != kLocalPlayerId && settings_.dedicated) {
    host_.ConsoleLine("Player " + record->name + " connected (id=" + idText + ")");
    LstF("Player \"%s\" is connected (id=%s)", record->name.c_str(), ClientText(idText).c_str());
  }
  host_.ForceSessionInfoUpdate();
  host_.RunServerEvent(kOnUserConnectedEvent, stored->playerid);
}

// First phase: saves the character, enters the uid with a limit and runs the script handler.
// Without an identity nothing happens; without a character the handler still runs, with an empty
// `_agent` and a `_queueTime` of 0, but no entry is made and the result is false.
bool PlayerConnections::OnPlayerDisconnected(int32_t player) {
  const PlayerIdentity* identity = FindPlayerIdentity(host_, player);
  const NetworkPlayerInfo* record = FindPlayerRecord(host_, player);
  if (identity == nullptr) return false;
  const std::string uid = identity->id.CStr();
  const std::string name = identity->name.CStr();
  std::vector<PlayerScriptVariable> variables{
      {"_id", static_cast<double>(identity->playerid)}, {"_uid", uid}, {"_name", name}};
  const NetworkId character = record ? record->person : NetworkId{};
  if (character.creator == 0) {
    variables.push_back({"_agent", NetworkId{}});
    variables.push_back({"_queueTime", 0.0});
    services_.Scripts().Run("onPlayerDisconnected", variables);
    return false;
  }
  // Done before the save, so that what is stored is the character after it has left the vehicle.
  services_.Characters().MoveOutOfVehicle(character);
  const bool savedDead = host_.SaveCharacter(character, uid, true);
  LstF("DISCONNECT: Player %s (uid: %s)", name.c_str(), ClientText(uid).c_str());
  services_.World().OnPlayerLeft(player, uid);
  // `record` cannot be null here: a character with a non-zero creator can only have come from it.
  const bool timedOut = record->kicked && record->kickReason == kick_reason::kAuthTimeout;
  // A player kicked for an authentication timeout, or one whose save reports it dead, gets no wait
  // and no second save at the end.
  const bool noWait = timedOut || savedDead;
  const double wait = noWait ? 0.0 : LogoutWaitSeconds(host_.LogoutWaitSeconds());
  variables.push_back({"_agent", character});
  variables.push_back({"_queueTime", wait});
  // Entered before the handler runs, which may end the disconnect at once.
  DisconnectingPlayer leaving;
  leaving.character = character;
  leaving.name = name;
  leaving.saveAgain = !noWait;
  leaving.beganMs = host_.NowMs();
  // A wait of 10.5 s puts the limit 10500 ms after the beginning.
  leaving.limitMs = leaving.beganMs + static_cast<uint64_t>(wait * 1000.0);
  // Asked before Begin, which keeps an older entry. Without this the lines after the handler would
  // add the grace time to that older limit on each repeated call.
  const bool known = disconnecting_.Contains(uid);
  disconnecting_.Begin(uid, std::move(leaving));
  const bool scripted = services_.Scripts().Run("onPlayerDisconnected", variables);
  // A handler may have ended the disconnect already.
  if (DisconnectingPlayer* entered = known ? nullptr : disconnecting_.Find(uid)) {
    entered->scripted = scripted;
    // With a wait of 15 s the limit moves from 15000 to 25000 ms after the beginning.
    if (scripted) entered->limitMs += DisconnectingPlayers::kScriptGraceMs;
  }
  return true;
}

// Second phase. With no character (creator 0) only the entry is removed. `uid` must not refer to
// the map's own key, because the log line reads it after the erase.
bool PlayerConnections::OnDisconnectFinished(const NetworkId& character, const std::string& uid) {
  if (character.creator != 0) {
    const DisconnectingPlayer* found = disconnecting_.Find(uid);
    // The save comes before the character is deleted or killed. The first phase's entry decides
    // whether it is made; a uid without an entry is not saved again.
    if (found != nullptr && found->saveAgain) host_.SaveCharacter(character, uid, false);
    // A living character leaves the world with its player; a dead or
    // unconscious one stays as a body that can be looted.
    if (services_.Characters().IsAlive(character)) {
      services_.Characters().Delete(character);
    } else {
      services_.Characters().Kill(character);
    }
  }
  disconnecting_.Erase(uid);
  LstF("LOGINQUEUE: Player %s disconnect finished", ClientText(uid).c_str());
  return true;
}

void PlayerConnections::FinishDueDisconnects() {
  if (disconnecting_.Size() == 0) return;
  const uint64_t now = host_.NowMs();
  for (const std::string& uid : disconnecting_.Due(now, host_.CharacterSavesPending())) {
    const DisconnectingPlayer* player = disconnecting_.Find(uid);
    // Ending one disconnect may already have ended another on the list, so each uid is looked up
    // again.
    if (player == nullptr) continue;
    // An entry with a handler becomes due only through its limit, so reaching this point means the
    // handler did not end it in time.
    if (player->scripted) {
      LstF("Warning: onPlayerDisconnected did not end the disconnect of player %s (uid %s) "
           "within %llu s; the server ends it",
           ClientText(player->name).c_str(), ClientText(uid).c_str(),
           static_cast<unsigned long long>((now - player->beganMs) / 1000));
    }
    // Copied out because OnDisconnectFinished erases the entry `player` points to.
    const NetworkId character = player->character;
    OnDisconnectFinished(character, uid);
  }
}

// Removes the record first, then the slot, then the identity, and tells the remaining players
// last. The steps after the record run even if there was none. The server's own player cannot be
// removed this way.
void PlayerConnections::DisconnectPlayer(int32_t player, bool dropSessionPlayer) {
  if (player == kLocalPlayerId) {
    ErrF("Not implemented.");
    return;
  }
  NetworkId character;
  if (NetworkPlayerInfo* record = FindPlayerRecord(host_, player)) {
    // The first phase needs both the record and the identity, so it runs before either is removed.
    // If it already ran when the player left PLAYING, Begin keeps that entry and its limit.
    if (record->clientState >= client_state::kConnected &&
        record->clientState <= client_state::kPlaying) {
      OnPlayerDisconnected(player);
    }
    const PlayerIdentity* identity = FindPlayerIdentity(host_, player);
    const std::string idText = identity ? identity->id.CStr() : "Unknown";
    if (settings_.dedicated) {
      host_.ConsoleLine("Player " + record->name + " disconnected");
      LstF("Player \"%s\"(id=%s) has been disconnected", record->name.c_str(),
           ClientText(idText).c_str());
    }
    // Kept for RemovePlayerSlot below; `record` must not be used once the list has dropped it.
    character = record->person;
    files_.DropPending(player);
    std::erase_if(host_.PlayerRecords(), [player](const Ref<NetworkPlayerInfo>& other) {
      return static_cast<int32_t>(other->player) == player;
    });
    // Player numbers start over only when the last record is gone, the server's own included.
    if (host_.PlayerRecords().empty()) host_.ResetPlayerNumbers();
  }
  host_.RemovePlayerSlot(player, character);
  std::vector<PlayerIdentity>& identities = host_.Identities();
  for (auto it = identities.begin(); it != identities.end(); ++it) {
    if (it->dpnid != player) continue;
    // The event runs while the identity is still in the list, so a handler can still find the
    // number it is given.
    host_.RunServerEvent(kOnUserDisconnectedEvent, it->playerid);
    identities.erase(it);
    if (const NetworkPlayerInfo* still = FindPlayerRecord(host_, player)) {
      LstF("Server error: identity deleted, player info still exist (%s, id %d)",
           still->name.c_str(), player);
    }
    // The erase has invalidated the iterator, so the loop must stop here.
    break;
  }
  kicks_.Forget(player);
  // The departed identity is already off the list, so the logout goes only to those who remain,
  // and to the local client even without an identity. When the session is to drop the player, no
  // logout is sent from here.
  if (!dropSessionPlayer) {
    LogoutMessage logout;
    logout.dpnid = player;
    bool localHasIt = false;
    for (const PlayerIdentity& other : host_.Identities()) {
      host_.SendBody(other.dpnid, logout, kGuaranteed);
      localHasIt = localHasIt || other.dpnid == kLocalPlayerId;
    }
    if (!localHasIt) host_.SendBody(kLocalPlayerId, logout, kGuaranteed);
  }
  host_.ForceSessionInfoUpdate();
  if (dropSessionPlayer) host_.SessionDropPlayer(player);
}
