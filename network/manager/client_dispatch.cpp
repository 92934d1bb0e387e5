// The client's dispatcher: the reactions to the server's connection,
// identity, state, time and command messages. Types whose reactions come
// with later parts of the game go to the observer as unhandled.
#include <cmath>
#include <cstring>
#include <random>

#include "banks/bank_registry.h"
#include "core/diagnostics.h"
#include "network/formats/network_format_description.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/client_objects.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"

namespace {

constexpr int32_t kSystemChatChannel = 17;
constexpr int32_t kPlayerChatChannel = 1;

int32_t RandomEmptyChatCount() {
  static thread_local std::minstd_rand generator(std::random_device{}());
  return std::uniform_int_distribution<int32_t>(1, 19)(generator);
}

template <class Body>
bool Read(NetworkMessage& message, NetworkComponent& component, Body& body) {
  return ReceiveNetworkBody(message, &component, body) < 2;
}

// The arguments of a server command, read in order from its content.
class CommandReader {
 public:
  explicit CommandReader(const NetworkRawData& content) : content_(content) {}
  int32_t Int() {
    int32_t value = 0;
    if (content_.Size() - position_ >= 4) {
      std::memcpy(&value, content_.Data() + position_, 4);
      position_ += 4;
    }
    return value;
  }
  std::string Text() {
    std::string text;
    while (position_ < content_.Size()) {
      const char c = static_cast<char>(content_[position_++]);
      if (c == '\0') return text;
      text.push_back(c);
    }
    return {};
  }

 private:
  const NetworkRawData& content_;
  int position_ = 0;
};

}  // namespace

void NetworkClient::OnMessage(int32_t, NetworkMessage& message, int32_t type) {
  if (serverState_ == 0) return;
  if (GetFormat(type) == nullptr) {
    LstF("Client: Bad message %d(%s) format", type, GetNetworkMessageTypeName(type));
    return;
  }
  if (observer_ != nullptr && !observer_->BeforeDispatch(type, message)) return;
  if (Dispatch(message, type)) return;
  if (observer_ != nullptr) {
    observer_->Unhandled(type, message);
    return;
  }
  LstF("Client: Unhandled user message %s", GetNetworkMessageTypeName(type));
}

bool NetworkClient::Dispatch(NetworkMessage& message, int32_t type) {
  if (objects_->Dispatch(message, type)) return true;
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
      if (PlayerIdentity* identity = FindIdentity(body.dpnid)) {
        identity->clientState = body.clientState;
      }
      return true;
    }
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
      HandleKeyMessage(kServerPlayerId, message, type);
      return true;
    default:
      return false;
  }
}

void NetworkClient::OnMsgFormat(NetworkMessage& message) {
  auto* const record = dynamic_cast<NetworkMessageMsgFormat*>(&message);
  if (record == nullptr) return;
  if (record->index < 2 || record->index >= kNetworkMessageTypeCount) return;
  // Both ends are this program: the types keep the formats registered here,
  // and the announcement only marks the type as known to the server.
  announced_.set(static_cast<size_t>(record->index));
}

void NetworkClient::OnPlayer(NetworkMessage& message) {
  PlayerMessage body;
  if (!Read(message, *this, body)) return;
  SetOwnPlayerId(body.player);
  if (body.server) return;
  sigVerRequired_ = body.sigVerRequired;
  spawnToken_ = body.createTime;
  shardId_ = body.shardId.CStr();
  owner_.SetServerVoiceSettings(body.vonCodecQuality, body.vonDisabled);
  const int32_t chats = RandomEmptyChatCount();
  for (int32_t i = 0; i < chats; ++i) {
    ChatMessage chat;
    chat.channel = kPlayerChatChannel;
    SendMsgToServer(&chat, 0);
  }
  ownIdentity_.dpnid = body.player;
  ownIdentity_.idText = RString(idText_.c_str());
  ownIdentity_.id = RString(idText_.c_str());
  ownIdentity_.name = body.name;
  ownIdentity_.version = kNetworkVersion;
  ownIdentity_.build = kBuildNumber;
  ownIdentity_.filesCount = GetBankCount();
  ownIdentity_.platformTicket.Clear();
  for (uint8_t byte : ticket_) ownIdentity_.platformTicket.Add(byte);
  SendMsgToServer(&ownIdentity_, network_send_flag::kGuaranteed);
}

void NetworkClient::OnLogin(NetworkMessage& message) {
  PlayerIdentity identity;
  if (!Read(message, *this, identity)) return;
  Identities().push_back(identity);
  if (identity.dpnid != OwnPlayerId()) return;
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
      identities.erase(it);
      return;
    }
  }
}

void NetworkClient::OnDisconnectMessage(NetworkMessage& message) {
  DisconnectMessage body;
  if (!Read(message, *this, body)) return;
  display_->ChatLine(kSystemChatChannel, "", body.message.CStr());
  display_->Warning(body.message.CStr());
  if (session_) session_->Disconnect();
  clientState_ = client_state::kNone;
  serverState_ = 0;
}

void NetworkClient::OnServerTime(NetworkMessage& message) {
  ServerTimeMessage body;
  if (!Read(message, *this, body)) return;
  clockDifference_ = 0.0f;
  const double serverGameTime = body.timeOnServer * 0.001;
  if (body.initial) clocks_.gameTime = serverGameTime;
  serverTime_ = body.time;
  serverEndTime_ = body.endTime;
  tickDifference_ = static_cast<int32_t>(Ticks() - tickBase_) - body.time;
  if (HasLocalServer()) return;
  clockDifference_ = static_cast<float>(clocks_.gameTime - serverGameTime);
  clocks_.gameTime = serverGameTime;
  clocks_.worldTime.assign(body.timeContent.Data(),
                           body.timeContent.Data() + body.timeContent.Size());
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
      adminLevel_ = reader.Int() & 0xFF;
      display_->ChatLine(kSystemChatChannel, "", "STR_MP_LOGGED");
      break;
    case 12:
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
    default:
      // The monitor, mission list and date commands come with their
      // displays; others are not commands of a client.
      if (observer_ != nullptr) observer_->Unhandled(NetworkCommandMessage::kType, message);
      break;
  }
}
