/*
 * Joins the server to the parts that handle connections, logins, kicks, bans, custom files,
 * uploads and administrator commands. Frame hooks and received messages come in here and go down
 * to those parts; the parts reach the server, the session, the economy and the storage back
 * through this host, so they need not know the server themselves. The kept configuration and the
 * session settings must be read before the host is built, because the constructor takes its
 * settings from them. InstallHooks then ties it to the server's frame. Leaving players go through
 * DisconnectPlayer, which clears what the parts hold for them.
 */
#include "network/server/server_connection_host.h"

#include "app/console.h"
#include "app/data_signatures.h"
#include "app/settings_file.h"
#include "banks/stringtable/stringtable_set.h"
#include "core/diagnostics.h"
#include "network/formats/network_format_description.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_bodies.h"
#include "network/server/chat_list_sink.h"
#include "network/server/economy_players.h"
#include "network/server/economy_settings.h"
#include "network/server/mission_cycle.h"
#include "network/server/network_server.h"
#include "network/server/player_slots.h"
#include "network/server/player_status.h"
#include "network/server/server_login_queue.h"
#include "network/server/server_mission_cycle.h"
#include "network/server/storage_backend.h"
#include "network/server/tracking_observers.h"
#include "network/transport/session/net_server.h"

namespace {

// The frame duration the pacing assumes while the engine's frame times
// are out of reach.
constexpr float kAssumedFrameMs = 20.0f;

// The tickets given, else the platform's checks, else the stand-in; the
// platform's checks fall back to the stand-in's rule while it has no pipe.
std::unique_ptr<IPlatformTickets> OwnTickets(IPlatformTickets* given, NetworkServer& server) {
  // Null here means the caller's tickets are used. They stay the caller's property and must
  // outlive the host, which keeps a reference to them.
  if (given != nullptr) return nullptr;
  const KeptConfig& kept = server.Kept();
  if (std::unique_ptr<IPlatformTickets> checks = server.GamePlatform().MakeTicketChecks(
          kept.allowUnauthenticatedPlayers, kept.disablePublisherBanKick)) {
    return checks;
  }
  // Reached when the platform offers no checks, so the constructor has an object to bind
  // `tickets_` to whenever none was given.
  return std::make_unique<NoPlatformTickets>(kept.allowUnauthenticatedPlayers);
}

// Custom files and uploads both take this root, so they work in the same folder. Without a
// temporary folder it is "Tmp", relative to the working directory.
std::string PlayersRoot(const NetworkServer& server) {
  return server.TemporaryFolder().empty() ? std::string("Tmp") : server.TemporaryFolder();
}

}  // namespace

// Gathers the values once, for the constructor. Configuration read after that does not reach the
// connections through these settings.
ConnectionSettings ConnectionSettingsFor(const NetworkServer& server) {
  const KeptConfig& kept = server.Kept();
  ConnectionSettings settings;
  settings.dedicated = server.Dedicated();
  settings.verifySignatures = kept.verifySignatures;
  settings.additionalSignedFiles = kept.additionalSignedFiles;
  // The key folders are read only when signatures are verified; at 0 or below the accepted keys
  // stay empty.
  if (kept.verifySignatures > 0) {
    for (const SignatureKey& key : LoadSignatureKeys(DefaultSignatureKeyFolders())) {
      settings.acceptedKeys.push_back(
          {key.name.CStr(), std::vector<uint8_t>(key.key.begin(), key.key.end())});
    }
  }
  settings.hasMotd = !kept.motd.empty();
  settings.hostName = server.SessionSettings().hostName;
  settings.shardId = TheEconomySettings().shard.Text();
  settings.localClients = kept.localClients;
  return settings;
}

// C++ initializes members in the order the class declares them, not in the order of this list.
// `ownTickets_` must come before `tickets_`, which may refer to its object, and `kicks_`, `bans_`,
// `files_` and the other parts before those that receive them. The parts get the host while it is
// still being built, so their constructors must not call back into members that come later.
ServerConnectionHost::ServerConnectionHost(NetworkServer& server, const std::string& userFolder,
                                           IPlatformTickets* tickets, PlayerServices services,
                                           const std::string& banFile)
    : server_(server),
      ownTickets_(OwnTickets(tickets, server)),
      tickets_(tickets ? *tickets : *ownTickets_),
      services_(services),
      lock_(*this),
      kicks_(*this),
      bans_(banFile),
      files_(*this, PlayersRoot(server), userFolder),
      uploads_(*this, kicks_, services.FileValidator(), PlayersRoot(server),
               TheEngineSettings().network.maxCustomFileSize),
      logins_(*this, kicks_, bans_, tickets_, files_),
      connections_(*this, ConnectionSettingsFor(server), lock_, kicks_, files_, services),
      rows_(*this, connections_, logins_, uploads_, files_),
      commands_(*this, kicks_, bans_, lock_) {
  if (const std::string warning =
          UnauthenticatedPlayersWarning(server.Kept().allowUnauthenticatedPlayers);
      !warning.empty()) {
    ConsolePrintF("%s", warning.c_str());
    LstF("%s", warning.c_str());
  }
}

ServerConnectionHost::~ServerConnectionHost() = default;

// The hooks capture `this`, so the host must live as long as the server may run them. Call it
// once: playerRemoved is a list, and a second call would add its step again, while the other hooks
// are simply replaced.
void ServerConnectionHost::InstallHooks() {
  ServerFrameHooks& hooks = server_.Hooks();
  hooks.createPlayer = [this](const CreatedPlayer& player) { OnSessionPlayerCreated(player); };
  hooks.playerRemoved.push_back([this](int32_t player) {
    // Mirrors OnSessionPlayerCreated, which does not add the local player to the economy. The
    // tracking observer is removed for the local player too.
    if (player != kLocalPlayerId) server_.Environment().game.EconomyPlayers().RemovePlayer(player);
    server_.Environment().game.TrackingObservers().RemoveObserver(player);
  });
  hooks.disconnectPlayer = [this](int32_t player, bool dropSessionPlayer) {
    DisconnectPlayer(player, dropSessionPlayer);
  };
  hooks.kick = [this](int32_t player, int32_t reason, const std::string& text) {
    kicks_.KickOff(player, reason, text);
  };
  hooks.kickedIdentities = [this] {
    // A kick does not disconnect at once: the player stays until the grace time has ended,
    // measured in the whole seconds of WorldSeconds(). Disconnects that fall due are finished
    // afterwards in the same step.
    for (const int32_t player : kicks_.GraceEnded(WorldSeconds())) DisconnectPlayer(player, false);
    connections_.FinishDueDisconnects();
  };
  hooks.customFiles = [this] {
    // Step() hands over the identities whose login is complete. They join the connections first,
    // and then the platform is told of one more accepted player.
    for (const PlayerIdentity& identity : logins_.Step()) {
      connections_.AddIdentity(identity);
      server_.GamePlatform().PlayerIdentityAccepted();
    }
  };
}

void ServerConnectionHost::OnSessionPlayerCreated(const CreatedPlayer& player) {
  server_.OpenChannel(player.id);
  // The session delivers the address in network byte order; the connections work with host order.
  connections_.CreatePlayer(player.id, player.hostFlag, player.name,
                            HostOrderIp(player.ipNetworkOrder));
  // The economy keeps spawns away from players, not from the server itself.
  if (player.id != kLocalPlayerId && server_.FindPlayerInfo(player.id) != nullptr)
    server_.Environment().game.EconomyPlayers().AddPlayer(player.id);
}

void ServerConnectionHost::DisconnectPlayer(int32_t player, bool dropSessionPlayer) {
  // Logins and uploads let go of the player first, so neither still holds work for one whose
  // connection is being taken down.
  logins_.DropPlayer(player);
  uploads_.DropPlayer(player);
  connections_.DisconnectPlayer(player, dropSessionPlayer);
  // The removal is announced only once the record is gone. If it is still there after the call
  // above, the playerRemoved steps do not run from here.
  if (server_.FindPlayerInfo(player) == nullptr) server_.NotifyPlayerRemoved(player);
  // The local player ends here: its channel stays open, and the administrator role is not taken
  // back.
  if (player == kLocalPlayerId) return;
  server_.CloseChannel(player);
  if (server_.administrator_ == player) {
    // The role returns to the server's own player, and the lock is released with it, so a session
    // locked by a departed administrator does not stay closed to others.
    server_.SetAdministrator(kServerPlayerId);
    lock_.Set(false);
  }
}

bool ServerConnectionHost::OnMessage(int32_t from, NetworkMessage& message, int32_t type) {
  // False leaves the message to other handlers. A message of a type handled here gives true even
  // when it cannot be read; it is then counted as a drop and goes no further.
  if (!PlayerMessageRows::Handles(type)) return false;
  if (!rows_.OnMessage(from, message, type)) CountDrop(from, "unreadable connection message");
  return true;
}

int32_t ServerConnectionHost::SendBody(int32_t player, NetworkSimpleObject& body, int32_t flags) {
  return server_.SendMsg(player, &body, flags);
}

std::vector<Ref<NetworkPlayerInfo>>& ServerConnectionHost::PlayerRecords() {
  return server_.players_;
}

std::vector<PlayerIdentity>& ServerConnectionHost::Identities() {
  return server_.Identities();
}

void ServerConnectionHost::CountDrop(int32_t player, const char* reason) {
  server_.CountDrop(player, reason);
}

void ServerConnectionHost::SendLoginAnswers(int32_t player) {
  server_.SendServerTime(player, true);
  ServerAdminMessage admin;
  // Says that the new player is not the administrator, while gameMaster names the player who is.
  admin.admin = false;
  admin.gameMaster = server_.administrator_;
  SendBody(player, admin, network_send_flag::kGuaranteed);
}

void ServerConnectionHost::SessionKickOff(int32_t player, int32_t code, const std::string& text) {
  if (NetServer* session = server_.Session()) session->KickOff(player, code, text);
}

void ServerConnectionHost::SessionSetLocked(bool locked) {
  NetServer* session = server_.Session();
  if (session == nullptr) return;
  session->SetLocked(locked);
  // The flags carry the lock and the password state together, so they are set again whenever the
  // lock changes.
  session->SetSessionFlags(locked, server_.PasswordSet());
}

void ServerConnectionHost::ForceSessionInfoUpdate() {
  server_.ForceSessionInfoUpdate();
}

// Puts the line into the server's own chat list and sends it to the players that have an identity,
// so one still logging in does not get it. An exceptPlayer of 0 leaves nobody out.
void ServerConnectionHost::SystemChat(const std::string& text, bool console, int32_t exceptPlayer) {
  if (console) ConsolePrintF("%s", text.c_str());
  AddChatListLine(kSystemChatChannel, {}, text);
  ChatMessage chat;
  chat.channel = kSystemChatChannel;
  chat.text = RString(text.c_str());
  for (const PlayerIdentity& identity : server_.Identities()) {
    if (exceptPlayer != 0 && identity.dpnid == exceptPlayer) continue;
    SendBody(identity.dpnid, chat, network_send_flag::kGuaranteed);
  }
}

std::string ServerConnectionHost::LocalizedText(const char* key) {
  const RString text = FindLocalizedText(key);
  // A missing text becomes an empty string, because building a std::string from a null pointer is
  // undefined.
  return text.IsNull() ? std::string() : std::string(text.CStr());
}

int32_t ServerConnectionHost::EstimatePlayerBandwidth(int32_t player, int32_t sharing) {
  return server_.EstimatePlayerBandwidth(player, sharing);
}

int32_t ServerConnectionHost::LocalClientGameState() {
  // dynamic_cast gives null both for a missing client and for one of another class; either way the
  // state reads as 0.
  const auto* local = dynamic_cast<const NetworkClient*>(server_.Manager().Client());
  return local != nullptr ? local->ServerState() : 0;
}

float ServerConnectionHost::MeanFrameMs() {
  return kAssumedFrameMs;
}

void ServerConnectionHost::SendMessageFormat(int32_t player, int32_t type) {
  const NetworkMessageFormat* format = server_.GetFormat(type);
  if (format == nullptr) return;
  const NetworkMessageRef record = CreateNetworkMessage(NetworkMessageMsgFormat::kType);
  if (!record) return;
  // The index tells the receiver which message type the format describes, and the context below
  // then writes the format itself into the same record. If the format is unknown or the transfer
  // fails, nothing is sent.
  static_cast<NetworkMessageMsgFormat&>(*record).index = type;
  NetworkMessageContext context(record.Get(), &server_, -1,
                                NetworkTransferDirection::ObjectToRecord);
  // Sending only reads the format.
  if (const_cast<NetworkMessageFormat*>(format)->TransferMsg(context) != kNetworkTransferOk) return;
  server_.SendMsg(player, *record, NetworkMessageMsgFormat::kType, network_send_flag::kGuaranteed);
}

void ServerConnectionHost::StartKeyExchange(int32_t player) {
  // The qualified name calls the NetworkComponent version directly, without virtual dispatch, so
  // an override in the server is not entered. HandleKeyMessage does the same.
  server_.NetworkComponent::StartKeyExchange(player);
}

void ServerConnectionHost::HandleKeyMessage(int32_t player, NetworkMessage& message, int32_t type) {
  server_.NetworkComponent::HandleKeyMessage(player, message, type);
}

bool ServerConnectionHost::SaveCharacter(const NetworkId& character, const std::string& uid,
                                         bool aliveOnly) {
  ServerMissionCycle* const missions = server_.MissionCycle();
  // Also false when there is no mission cycle, so false does not tell a refused save from one that
  // could not be tried.
  return missions != nullptr && missions->Status().SaveCharacter(character, uid, aliveOnly);
}

bool ServerConnectionHost::CharacterSavesPending() {
  return server_.Environment().game.Storage().IsPendingRequest();
}

float ServerConnectionHost::LogoutWaitSeconds() {
  return server_.Environment().game.Storage().QueueTimeSameServer();
}

void ServerConnectionHost::RemovePlayerSlot(int32_t player, const NetworkId& character) {
  // The leading :: is needed, since this method's own name hides the free function. That one
  // clears the slot and returns the ids the player owned; the character is killed only if it is
  // among them and has a creator other than 0.
  for (const NetworkId& owned :
       ::RemovePlayerSlot(server_.objects_, server_.playerSlots_, player)) {
    // Missions keep departed players' characters only when they say so;
    // until missions are read, none does.
    if (character.creator != 0 && owned == character) services_.Characters().KillAndHide(character);
  }
  CleanupPlayerMessage cleanup;
  cleanup.dpnid = player;
  cleanup.creator = character.creator;
  cleanup.id = static_cast<int32_t>(character.id);
  // Goes to the local player rather than the departed one, and is sent even when no character was
  // removed.
  SendBody(kLocalPlayerId, cleanup, network_send_flag::kGuaranteed);
}

void ServerConnectionHost::SessionDropPlayer(int32_t player) {
  NetServer* session = server_.Session();
  if (session == nullptr) return;
  // Waiting messages are cancelled before the player is destroyed, while the session still knows
  // the id.
  session->CancelPlayerMessages(player);
  session->finishDestroyPlayer(player);
  // The session reports the destruction it was asked for: nothing more to do.
  session->ProcessSystemMessages([](const CreatedPlayer&) {}, [](int32_t) {});
}

void ServerConnectionHost::ConsoleLine(const std::string& text) {
  ConsolePrintF("%s", text.c_str());
}

void ServerConnectionHost::RunServerEvent(int32_t event, int32_t playerNumber) {
  server_.RunServerEvent(static_cast<ServerScriptEvent>(event), playerNumber);
}

void ServerConnectionHost::OnPlayerLoggedIn(int32_t player) {
  if (ServerMissionCycle* missions = server_.MissionCycle()) {
    missions->Cycle().OnPlayerLoggedIn(player);
  }
}

void ServerConnectionHost::OnPlayerAssigned(int32_t player) {
  if (ServerLoginQueue* queue = server_.LoginQueue()) queue->OnPlayerAssigned(player);
}

void ServerConnectionHost::OnPlayerPlaying(int32_t player) {
  // The record may be gone by now, and then no start time is stored; the server time is sent in
  // either case.
  if (NetworkPlayerInfo* record = server_.FindPlayerInfo(player)) {
    record->playingSince = ToWireTime(CurrentNetworkGameClock().NowMs());
  }
  server_.SendServerTime(player, true);
}

int32_t ServerConnectionHost::ServerState() {
  return server_.State();
}

int32_t ServerConnectionHost::TakePlayerNumber() {
  return server_.TakePlayerNumber();
}

void ServerConnectionHost::ResetPlayerNumbers() {
  server_.playerNumberCounter_ = 2;
}

uint32_t ServerConnectionHost::WorldSeconds() {
  // Now() is in milliseconds and the division drops the rest: 1999 gives 1. Times compared with
  // this value, such as the end of a kick's grace, are therefore exact to a second only.
  return static_cast<uint32_t>(server_.Now() / 1000);
}

uint64_t ServerConnectionHost::NowMs() {
  return server_.Now();
}
