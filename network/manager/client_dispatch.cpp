// The client's dispatcher: the reactions to the server's connection,
// identity, state, time, mission and command messages. The chat, game and
// object rows are in their own files; a type with no row goes to the
// observer as unhandled.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/difficulty.h"
#include "banks/bank_registry.h"
#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "network/formats/network_format_description.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/login_and_server_state_messages.h"
#include "network/manager/client_file_transfers.h"
#include "network/manager/client_objects.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"

namespace {

constexpr int32_t kPlayerChatChannel = 1;

// Gives 1 to 19, both ends included. The generator is seeded once per thread, so later calls
// continue one sequence.
int32_t RandomEmptyChatCount() {
  static thread_local std::minstd_rand generator(std::random_device{}());
  return std::uniform_int_distribution<int32_t>(1, 19)(generator);
}

// On false the body must not be used: the handlers here return without changing any state.
bool Read(NetworkMessage& message, NetworkComponent& component, NetworkSimpleObject& body) {
  return ReadNetworkBody(message, &component, body);
}

// The arguments of a server command, read in order from its content.
class CommandReader {
 public:
  // Keeps a reference, not a copy, so the content must outlive the reader. Reads past the end give
  // zero or an empty text instead of failing, so callers need no length checks of their own.
  explicit CommandReader(const NetworkRawData& content) : content_(content) {}
  int32_t Int() {
    int32_t value = 0;
    // With fewer than four bytes left the result is 0 and the position stays put, so AtEnd() can
    // still be false after a failed read.
    if (content_.Size() - position_ >= 4) {
      std::memcpy(&value, content_.Data() + position_, 4);
      position_ += 4;
    }
    return value;
  }
  float Float() {
    // The same four bytes reinterpreted as a float; content that is too short gives bits 0 and so
    // 0.0f.
    const int32_t bits = Int();
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
  }
  std::string Text() {
    std::string text;
    while (position_ < content_.Size()) {
      const char c = static_cast<char>(content_[position_++]);
      if (c == '\0') return text;
      text.push_back(c);
    }
    // A text without its terminator is dropped whole, although its bytes are consumed. From
    // "ab\0cd" the first call gives "ab", the second gives "" and leaves the reader at the end.
    return {};
  }
  uint8_t Byte() { return position_ < content_.Size() ? content_[position_++] : 0; }
  bool AtEnd() const { return position_ >= content_.Size(); }

 private:
  const NetworkRawData& content_;
  int position_ = 0;
};

// A mission list entry: three texts, a value list (a kind byte and a text)
// and four numbers.
NetworkClient::MissionListEntry ReadMissionListEntry(CommandReader& reader, std::string name) {
  // The caller has already read the name, because an empty name is what ends the list. The reads
  // below must keep this order, since the content carries no field markers; a truncated entry ends
  // in empty texts and zeros.
  NetworkClient::MissionListEntry entry;
  entry.name = std::move(name);
  entry.text1 = reader.Text();
  entry.text2 = reader.Text();
  entry.valueKind = reader.Byte();
  entry.values = reader.Text();
  for (int32_t& number : entry.numbers) number = reader.Int();
  return entry;
}

// The folder the game reads the mission's files from. A "$" name is the
// client's own user data folder or a folder below it; any other name is
// taken as it stands, but only as a relative one. Nothing for a name that
// climbs out of its folder.
std::optional<std::string> MissionFileFolderOf(const std::string& dataFolder,
                                               const std::string& fileDir) {
  if (fileDir.empty()) return std::string();
  const std::string root = dataFolder.empty() ? "." : dataFolder;
  if (fileDir.front() == '$') {
    // A name made only of "$" and slashes, such as "$\", means the data folder itself, so there is
    // nothing left to resolve.
    if (fileDir.find_first_not_of("$\\/") == std::string::npos) return root;
    return ResolveUserDataName(dataFolder, fileDir);
  }
  // Catches a leading slash of either kind and a drive prefix such as "C:".
  const bool absolute = fileDir.front() == '\\' || fileDir.front() == '/' ||
                        (fileDir.size() > 1 && fileDir[1] == ':');
  // The name is resolved below the root only to test that it stays inside; the resolved path is
  // thrown away and the relative name is returned unchanged.
  if (absolute || !ResolveUserDataName(root, "$\\" + fileDir)) return std::nullopt;
  return fileDir;
}

std::string FormatServerMonitor(CommandReader& reader) {
  const float fps = reader.Float();
  // Taken as unsigned so that a value above 2^31 does not print as negative. For example
  // 3000000000 prints as 3000.
  const auto memory = static_cast<uint32_t>(reader.Int());
  const float outgoing = reader.Float();
  const float incoming = reader.Float();
  // A braced list is evaluated from left to right, so the four reads happen in content order. As
  // direct arguments of snprintf their order would be unspecified.
  const int32_t values[4] = {reader.Int(), reader.Int(), reader.Int(), reader.Int()};
  char text[256];
  // The printed order differs from the content order: incoming comes before outgoing, and the last
  // two numbers are swapped. An incoming value of 12500 prints as 100.
  std::snprintf(text, sizeof text, "STR_SERVER_MONITOR %.1f %.0f %.0f %.0f %d %d %d %d", fps,
                memory * 1e-6, incoming * 0.008, outgoing * 0.008, values[0], values[1], values[3],
                values[2]);
  return text;
}

}  // namespace

void NetworkClient::NoReaction(int32_t type, NetworkMessage& message) {
  // Without an observer the message is dropped silently, unlike in OnMessage, which logs it.
  if (observer_ != nullptr) observer_->Unhandled(type, message);
}

void NetworkClient::ToGame(ClientGamePart part, NetworkMessage& message, int32_t type) {
  // Dispatch reports these types as handled whatever the game answers, so a refusal by the game
  // reaches the observer only from here.
  if (!game_->Apply(part, type, message)) NoReaction(type, message);
}

void NetworkClient::OnMessage(int32_t, NetworkMessage& message, int32_t type) {
  // OnDisconnectMessage sets this state to 0, so whatever still arrives after a disconnect is
  // ignored.
  if (serverState_ == 0) return;
  if (GetFormat(type) == nullptr) {
    LstF("Client: Bad message %d(%s) format", type, GetNetworkMessageTypeName(type));
    return;
  }
  // The observer sees the message before any reaction and can consume it by returning false; it is
  // then neither dispatched nor reported as unhandled.
  if (observer_ != nullptr && !observer_->BeforeDispatch(type, message)) return;
  if (Dispatch(message, type)) return;
  if (observer_ != nullptr) {
    observer_->Unhandled(type, message);
    return;
  }
  LstF("Client: Unhandled user message %s", GetNetworkMessageTypeName(type));
}

// True means that the type has a row here, not that the message was good: a body that fails to
// read still returns true, so it is not reported as unhandled.
bool NetworkClient::Dispatch(NetworkMessage& message, int32_t type) {
  switch (type) {
    case NetworkMessageMsgFormat::kType:
      OnMsgFormat(message);
      return true;
    case PlayerMessage::kType:
      OnPlayer(message);
      return true;
    case ServerStateMessage::kType: {
      ServerStateMessage body;
      if (Read(message, *this, body)) OnServerStateChanged(body.serverState);
      return true;
    }
    case ClientStateMessage::kType: {
      ClientStateMessage body;
      if (Read(message, *this, body)) OnClientStateChanged(body.clientState);
      return true;
    }
    case PlayerClientStateMessage::kType: {
      PlayerClientStateMessage body;
      if (!Read(message, *this, body)) return true;
      // A state for a player whose identity is not in the list is ignored; no entry is made for
      // it.
      if (PlayerIdentity* identity = FindIdentity(body.dpnid)) {
        identity->clientState = body.clientState;
      }
      return true;
    }
    // The body of this type is a whole PlayerIdentity, which OnLogin reads.
    case 13:
      OnLogin(message);
      return true;
    case LogoutMessage::kType:
      OnLogout(message);
      return true;
    case NetworkCommandMessage::kType:
      OnNetworkCommand(message);
      return true;
    case DisconnectMessage::kType:
      OnDisconnectMessage(message);
      return true;
    case ServerTimeMessage::kType:
      OnServerTime(message);
      return true;
    case ServerAdminMessage::kType: {
      ServerAdminMessage body;
      if (!Read(message, *this, body)) return true;
      serverAdmin_ = body.admin ? 1 : 0;
      gameMaster_ = body.gameMaster;
      return true;
    }
    case ServerInfoMessage::kType: {
      ServerInfoMessage body;
      if (Read(message, *this, body)) hostName_ = body.hostname.CStr();
      return true;
    }
    case kPublicKeyType:
    case kPublicKeyAckType:
      // The sender is given as the server because that is the only peer HandleKeyMessage accepts
      // on a client. Its result is not needed, as both types belong to the key exchange.
      HandleKeyMessage(kServerPlayerId, message, type);
      return true;
    case NetworkMessagePlayerUpdate::kType:
      OnPlayerUpdate(message);
      return true;
    case RemoteMuteListMessage::kType: {
      RemoteMuteListMessage body;
      if (!Read(message, *this, body)) return true;
      // Replaces the whole list, so an empty message clears it.
      remoteMuteList_.assign(body.list.Data(), body.list.Data() + body.list.Size());
      return true;
    }
    case VotingMissionProgressMessage::kType: {
      VotingMissionProgressMessage body;
      if (!Read(message, *this, body)) return true;
      voting_.missions = body.missions;
      voting_.missionVotes = body.missionVotes;
      voting_.diff = body.diff;
      return true;
    }
    case ServerTimeoutMessage::kType: {
      ServerTimeoutMessage body;
      if (Read(message, *this, body)) serverTimeout_ = body.timeout;
      return true;
    }
    case LoginQueueWaitMessage::kType: {
      LoginQueueWaitMessage body;
      if (!Read(message, *this, body)) return true;
      queuedScript_ = true;
      ToGame(ClientGamePart::Missions, message, type);
      return true;
    }
    case LoginQueuePreloadCamMessage::kType:
      OnLoginQueuePreloadCam(message);
      return true;
    case MissionHeaderMessage::kType:
      OnMissionHeader(message);
      return true;
    case MissionParamsMessage::kType:
      OnMissionParams(message);
      return true;
    case MissionStatsMessage::kType: {
      MissionStatsMessage body;
      if (!Read(message, *this, body)) return true;
      // Each count fills two neighbouring fields: 120 to create and 40 to update give 120, 120,
      // 40, 40.
      missionStats_ = {body.toCreate, body.toCreate, body.toUpdate, body.toUpdate};
      return true;
    }
    default:
      // The first of the three that takes the type ends the search, so a type with rows in two of
      // them would reach only the earlier one.
      return DispatchChat(message, type) || DispatchGame(message, type) ||
             DispatchObjects(message, type);
  }
}

void NetworkClient::OnPlayerUpdate(NetworkMessage& message) {
  auto* const update = dynamic_cast<NetworkMessagePlayerUpdate*>(&message);
  if (update == nullptr) return;
  // The player id is read straight from the record, because the identity that receives the
  // transfer has to be found first.
  PlayerIdentity* const identity = FindIdentity(update->dpnid);
  if (identity == nullptr) return;
  NetworkMessageContext context(&message, this, 2, NetworkTransferDirection::RecordToObject);
  // Transfers the record into the stored identity in place, so users of the identity list see the
  // new values without a separate copy step.
  identity->TransferMsg(context);
}

void NetworkClient::OnLoginQueuePreloadCam(NetworkMessage& message) {
  LoginQueuePreloadCamMessage body;
  if (!Read(message, *this, body)) return;
  serverVersion_ = body.serverVersion.CStr();
  queueCameraPosition_ = body.position;
  queueCameraDirection_ = body.direction;
  queueWaiting_ = 1;
  // Only a new character or a negative queue time hands the message to the game at once. With a
  // queue time of 0 or more and no new character, just the camera and version are stored and the
  // client stays marked as waiting.
  if (body.newCharacter || body.queueTime < 0) {
    queuedScript_ = true;
    ToGame(ClientGamePart::Missions, message, LoginQueuePreloadCamMessage::kType);
  }
}

namespace {

// The addons a mission needs that this client's configuration lacks.
// A mission played from its bank names that bank among its addons; the
// client is about to receive it, so no configuration of its own has it yet.
bool IsTheMissionsOwnBank(const MissionHeaderMessage& header, const char* name) {
  // The comparison ignores case, and the empty file name is ruled out first so that it cannot
  // match an empty addon name.
  return header.noCopy && !header.fileName.IsEmpty() && StrICmp(name, header.fileName.CStr()) == 0;
}

std::vector<std::string> MissingAddons(const MissionHeaderMessage& header) {
  std::vector<std::string> missing;
  const ParamEntryPtr patches = GlobalConfig().FindEntry("CfgPatches");
  for (int i = 0; i < header.addOns.Size(); ++i) {
    const char* const name = header.addOns[i].CStr();
    if (IsTheMissionsOwnBank(header, name)) continue;
    // Only entries of CfgPatches itself count, not inherited ones. If the configuration has no
    // CfgPatches class, every addon except the mission's own bank is reported missing.
    const bool present = patches && patches->IsClass() && patches->FindEntryNoInheritance(name);
    if (!present) missing.emplace_back(name);
  }
  return missing;
}

std::string MissingAddonsText(const std::vector<std::string>& missing) {
  std::string text = "Missing addons:";
  for (size_t i = 0; i < missing.size(); ++i) {
    text += i == 0 ? " " : ", ";
    text += missing[i];
  }
  return text;
}

}  // namespace

void NetworkClient::TakeDifficulty(const char* name) {
  const int index = TheDifficultySettings().FindDifficulty(name);
  // An unknown name keeps the difficulty that was set before.
  if (index < 0) {
    LstF("Unknown difficulty: %s", name);
    return;
  }
  difficulty_ = index;
}

void NetworkClient::OnMissionHeader(NetworkMessage& message) {
  // Made on the heap because missionHeader_ takes it over below and keeps it after this call.
  auto body = std::make_unique<MissionHeaderMessage>();
  if (!Read(message, *this, *body)) return;
  const std::string fileDir = body->fileDir.CStr();
  std::optional<std::string> folder = MissionFileFolderOf(ClientDataFolder(), fileDir);
  if (!folder) LstF("Client: mission folder %s refused: it leaves its folder", fileDir.c_str());
  // A refused name leaves the folder empty, the same as a header that names no folder; the rest of
  // the header is still processed.
  missionFileFolder_ = folder.value_or(std::string());
  // Copied out before the move, after which body is null.
  const bool updateOnly = body->updateOnly;
  missionHeader_ = std::move(body);
  // An update refreshes the stored header and the folder only; the addon check, the difficulty and
  // the client state stay as they were.
  if (updateOnly) return;
  const std::vector<std::string> missing = MissingAddons(*missionHeader_);
  // This check comes before missionReceived_ is set, so a header with missing addons neither marks
  // the mission as received nor advances the state.
  if (!missing.empty()) {
    Disconnect(MissingAddonsText(missing));
    return;
  }
  TakeDifficulty(missionHeader_->diffName.CStr());
  missionReceived_ = true;
  // Only ever moves forward: a client already past this state is not sent back by a repeated
  // header.
  if (clientState_ < client_state::kMissionSelected) {
    SetClientState(client_state::kMissionSelected);
  }
}

void NetworkClient::OnMissionParams(NetworkMessage& message) {
  MissionParamsMessage body;
  if (!Read(message, *this, body)) return;
  missionParam1_ = body.param1;
  missionParam2_ = body.param2;
  missionParamsArray_.assign(body.paramsArray.Data(),
                             body.paramsArray.Data() + body.paramsArray.Size());
  // The parameters are stored either way, but an update must not ask for the mission file again or
  // set the client back to the asked state.
  if (body.updateOnly) return;
  AskMissionFileMessage ask;
  // Carries whether OnMissionHeader has accepted a header, so the header has to be handled before
  // the parameters.
  ask.valid = missionReceived_;
  SendMsgToServer(&ask, network_send_flag::kGuaranteed);
  SetClientState(client_state::kMissionAsked);
}

void NetworkClient::OnMsgFormat(NetworkMessage& message) {
  auto* const record = dynamic_cast<NetworkMessageMsgFormat*>(&message);
  if (record == nullptr) return;
  // The range check also protects the set() below, which throws for a position outside the bitset.
  if (record->index < 2 || record->index >= kNetworkMessageTypeCount) return;
  // Both ends are this program: the types keep the formats registered here,
  // and the announcement only marks the type as known to the server.
  announced_.set(static_cast<size_t>(record->index));
}

void NetworkClient::OnPlayer(NetworkMessage& message) {
  PlayerMessage body;
  if (!Read(message, *this, body)) return;
  // Set before the early return, so the server's own client learns its player id too; the rest,
  // including the identity reply, is for remote clients.
  SetOwnPlayerId(body.player);
  if (body.server) return;
  sigVerRequired_ = body.sigVerRequired;
  spawnToken_ = body.createTime;
  hasSpawnToken_ = true;
  shardId_ = body.shardId.CStr();
  owner_.SetServerVoiceSettings(body.vonCodecQuality, body.vonDisabled);
  // Sends 1 to 19 chat messages with no text set, without the guaranteed flag, ahead of the
  // identity.
  const int32_t chats = RandomEmptyChatCount();
  for (int32_t i = 0; i < chats; ++i) {
    ChatMessage chat;
    chat.channel = kPlayerChatChannel;
    SendMsgToServer(&chat, 0);
  }
  ownIdentity_.dpnid = body.player;
  ownIdentity_.idText = RString(idText_.c_str());
  ownIdentity_.id = RString(idText_.c_str());
  // The platform's id text is its decimal user id; the server checks the
  // two against the platform's word.
  ownIdentity_.platformUserId = static_cast<int64_t>(std::strtoull(idText_.c_str(), nullptr, 10));
  ownIdentity_.name = body.name;
  ownIdentity_.version = kNetworkVersion;
  ownIdentity_.build = kBuildNumber;
  ownIdentity_.filesCount = GetBankCount();
  // ownIdentity_ is a member that outlives this call; without the clear, a second player message
  // would append the ticket to the old one.
  ownIdentity_.platformTicket.Clear();
  for (uint8_t byte : ticket_) ownIdentity_.platformTicket.Add(byte);
  SendMsgToServer(&ownIdentity_, network_send_flag::kGuaranteed);
}

void NetworkClient::OnLogin(NetworkMessage& message) {
  PlayerIdentity identity;
  if (!Read(message, *this, identity)) return;
  // Every player's login is recorded, not only this client's; the steps after the next line are
  // for its own.
  Identities().push_back(identity);
  if (identity.dpnid != OwnPlayerId()) return;
  // From here on the client has a creator id; ClientCameraObjects::EnterPlay makes no objects
  // while it is 0.
  creatorId_ = identity.playerid;
  if (clientState_ < client_state::kLoggedIn) SetClientState(client_state::kLoggedIn);
  AskConnectVoiceMessage voice;
  voice.verNo = kBuildNumber;
  SendMsgToServer(&voice, network_send_flag::kGuaranteed);
}

void NetworkClient::OnLogout(NetworkMessage& message) {
  LogoutMessage body;
  if (!Read(message, *this, body)) return;
  std::vector<PlayerIdentity>& identities = Identities();
  for (auto it = identities.begin(); it != identities.end(); ++it) {
    if (it->dpnid == body.dpnid) {
      // The erase invalidates the iterator, so the loop has to end here.
      identities.erase(it);
      return;
    }
  }
}

void NetworkClient::OnDisconnectMessage(NetworkMessage& message) {
  DisconnectMessage body;
  if (!Read(message, *this, body)) return;
  // The text is shown before the session is closed and the states are cleared.
  display_->ChatLine(kSystemChatChannel, "", body.message.CStr());
  display_->Warning(body.message.CStr());
  if (session_) session_->Disconnect();
  clientState_ = client_state::kNone;
  // Makes OnMessage ignore everything that follows.
  serverState_ = 0;
}

void NetworkClient::OnServerTime(NetworkMessage& message) {
  ServerTimeMessage body;
  if (!Read(message, *this, body)) return;
  // Stays 0 when the server runs in this process, since that case returns before a difference is
  // computed.
  clockDifference_ = 0.0f;
  const double serverGameTime = body.timeOnServer * 0.001;
  // On the initial message the clock takes the server's time first, so the difference computed
  // below is 0 and joining is not treated as a clock jump.
  if (body.initial) clocks_.gameTime = serverGameTime;
  serverTime_ = body.time;
  serverEndTime_ = body.endTime;
  // Millisecond clocks wrap: the difference is taken modulo 2^32.
  tickDifference_ = static_cast<int32_t>(static_cast<uint32_t>(Ticks() - tickBase_) -
                                         static_cast<uint32_t>(body.time));
  if (HasLocalServer()) return;
  // Must be taken before the clock is overwritten. A positive value means this client was ahead:
  // 125.3 s here against 125.0 s gives 0.3, enough to notify the world but not to be logged.
  clockDifference_ = static_cast<float>(clocks_.gameTime - serverGameTime);
  clocks_.gameTime = serverGameTime;
  ReadGameClocks({body.timeContent.Data(), static_cast<size_t>(body.timeContent.Size())},
                 clocks_.dates);
  // The sun, the moon and the light follow a clock that jumped; the
  // world's answer does not matter to the clock itself.
  if (std::abs(clockDifference_) > 0.1f) {
    game_->Apply(ClientGamePart::World, ServerTimeMessage::kType, message);
  }
  if (std::abs(clockDifference_) > 10.0f) {
    LstF("CLIENT:Glob.time - SERVER:Glob.time too huge %0.2fs", clockDifference_);
  }
}

void NetworkClient::OnNetworkCommand(NetworkMessage& message) {
  NetworkCommandMessage body;
  if (!Read(message, *this, body)) return;
  CommandReader reader(body.content);
  switch (body.type) {
    case 1:
      admin_ = true;
      // Only the low byte is kept, so the level is within 0 to 255; a command without content
      // gives level 0.
      adminLevel_ = reader.Int() & 0xFF;
      display_->ChatLine(kSystemChatChannel, "", "STR_MP_LOGGED");
      break;
    case 12:
      // The content is a time already elapsed, turned into a start on this client's own tick
      // clock: at tick 90000 a value of 30000 gives 60000.
      playStartTime_ = Ticks() - static_cast<uint32_t>(reader.Int());
      break;
    case 16:
      admin_ = false;
      adminLevel_ = 0;
      display_->ChatLine(kSystemChatChannel, "", "STR_MP_LOGGED_OUT");
      break;
    case 18:
      LstF("%s", reader.Text().c_str());
      break;
    case 21:
      display_->ChatLine(kSystemChatChannel, "", reader.Text());
      break;
    case 23:
      commandValues_[0] = reader.Int();
      commandValues_[1] = reader.Int();
      break;
    case 10:
      display_->ChatLine(kSystemChatChannel, "", FormatServerMonitor(reader));
      break;
    case 11: {
      missionListEntries_.clear();
      // An entry is at least its name's terminator: the list cannot
      // outgrow the message.
      for (std::string name = reader.Text(); !name.empty(); name = reader.Text()) {
        missionListEntries_.push_back(ReadMissionListEntry(reader, std::move(name)));
      }
      missionList_ = true;
      break;
    }
    case 24:
      // The game gets the whole message, not the reader, so it reads the content from the start.
      ToGame(ClientGamePart::World, message, NetworkCommandMessage::kType);
      break;
    case 25: {
      // The value lists of the entries of the last list, in its order.
      const int32_t count = reader.Int();
      // The end check bounds the loop by the content, whatever count says; each pass consumes at
      // least the kind byte. A zero or negative count changes nothing.
      for (int32_t i = 0; i < count && !reader.AtEnd(); ++i) {
        const uint8_t kind = reader.Byte();
        std::string values = reader.Text();
        // Values beyond the last known entry are dropped, and entries beyond the received values
        // keep what they had.
        if (static_cast<size_t>(i) >= missionListEntries_.size()) break;
        MissionListEntry& entry = missionListEntries_[static_cast<size_t>(i)];
        entry.valueKind = kind;
        entry.values = std::move(values);
      }
      break;
    }
    default:
      // Other command types are ignored without a report, because Dispatch has already counted the
      // message as handled.
      break;
  }
}
