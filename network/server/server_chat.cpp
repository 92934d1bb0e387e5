/*
 * Routes the chat, radio, marker, sound, voice, script and weather messages that reach the server.
 * AddChatServerMessageRows leads the listed types to OnMessage, whose switch picks a handler; a
 * handler checks the record and, where needed, the sender's right and rate, then sends to chosen
 * players. Refusals are counted through Drop. Markers, the join list and voice subscriptions are
 * kept so that SendInitialState can replay them to a player who joins, while ForgetPlayer clears
 * what belongs to one who leaves. The last part holds the receiver of script calls, shared by the
 * whole process.
 */
#include "network/server/server_chat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/admin_log.h"
#include "core/math/vector3.h"
#include "core/strings/text_match.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/chat_messages.h"
#include "network/formats/system/chat_radio_and_marker_messages.h"
#include "network/formats/system/connection_messages.h"
#include "network/formats/system/decal_sound_and_weather_messages.h"
#include "network/formats/system/mission_and_file_transfer_messages.h"
#include "network/formats/system/player_action_messages.h"
#include "network/formats/system/script_and_action_messages.h"
#include "network/manager/network_client.h"
#include "network/messages/player_identity.h"
#include "network/messages/script_value.h"
#include "network/server/chat_list_sink.h"
#include "network/server/chat_recipients.h"
#include "network/server/chat_text.h"
#include "network/server/disabled_chat_channels.h"
#include "network/server/network_server.h"
#include "network/server/person_positions.h"
#include "network/server/public_variable_handlers.h"
#include "network/server/radio_channels.h"
#include "network/server/server_administration.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_login_queue.h"
#include "network/server/server_message_table.h"
#include "network/server/server_signatures.h"
#include "network/transport/session/net_server.h"

namespace {

constexpr int32_t kChat = 15;
constexpr int32_t kTransmitterChat = 16;
constexpr int32_t kRadioChat = 17;
constexpr int32_t kRadioChatWave = 18;
constexpr int32_t kTransferFile = 22;
constexpr int32_t kMarkerCreate = 36;
constexpr int32_t kMarkerDelete = 37;
constexpr int32_t kPlaySound = 38;
constexpr int32_t kSoundState = 39;
constexpr int32_t kMissionParams = 86;
constexpr int32_t kAskForAnimationPhase = 89;
constexpr int32_t kMuteList = 93;
constexpr int32_t kVoiceOn = 94;
constexpr int32_t kLocalizedChat = 102;
constexpr int32_t kAskConnectVoice = 118;
constexpr int32_t kMissionStats = 122;
constexpr int32_t kCreateRadioChannel = 142;
constexpr int32_t kRadioChannelLabel = 143;
constexpr int32_t kRadioChannelCallSign = 144;
constexpr int32_t kRadioChannelUnits = 145;
constexpr int32_t kSendAUMsg = 146;
constexpr int32_t kPublicVariableTo = 148;
constexpr int32_t kBroadcastDeath = 150;
constexpr int32_t kScriptRPC = 158;
constexpr int32_t kSubscribeRadios = 177;
constexpr int32_t kSubscribePASReceivers = 178;
constexpr int32_t kApplyWeather = 211;
constexpr int32_t kWeatherInit = 212;
constexpr int32_t kWeatherUpdateNow = 213;
constexpr int32_t kWeatherStorm = 214;

// A new type needs an entry here as well as a case in OnMessage: without the entry it gets no row
// from this part, and without the case it falls to the default and is ignored.
constexpr int32_t kChatRowTypes[] = {
    kChat,
    kTransmitterChat,
    kRadioChat,
    kRadioChatWave,
    kTransferFile,
    kMarkerCreate,
    kMarkerDelete,
    kPlaySound,
    kSoundState,
    kMissionParams,
    kAskForAnimationPhase,
    kMuteList,
    kVoiceOn,
    kLocalizedChat,
    kAskConnectVoice,
    kMissionStats,
    kCreateRadioChannel,
    kRadioChannelLabel,
    kRadioChannelCallSign,
    kRadioChannelUnits,
    kSendAUMsg,
    kPublicVariableTo,
    kBroadcastDeath,
    kScriptRPC,
    kSubscribeRadios,
    kSubscribePASReceivers,
    kApplyWeather,
    kWeatherInit,
    kWeatherUpdateNow,
    kWeatherStorm,
};

// Creator numbers of a network id. OnAnimationPhase treats creator 1 as an object of the map; 0
// means no object there, and everyone as the recipient of a script call.
constexpr int32_t kStaticMapObject = 1;
constexpr int32_t kNoCreator = 0;

// Gives null when the message is of another class, so the result has to be tested before use.
template <class Record>
Record* As(NetworkMessage& message) {
  return dynamic_cast<Record*>(&message);
}

// A field of a record whose class has no typed members, found by its item
// name and data type in the type's format.
template <class T>
T* ItemOf(NetworkMessage& message, int32_t type, const char* name, NetworkDataType dataType) {
  // Null when the type has no format or no bound item fits both name and data type. T must be the
  // C++ type that belongs to dataType, since the cast below relies on that match alone.
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
  if (format == nullptr) return nullptr;
  for (int i = 0; i < format->NItems(); ++i) {
    const NetworkMessageFormatItem& item = format->Item(i);
    if (item.offset == NetworkMessageFormatItem::kUnbound || item.value.DataType() != dataType ||
        std::strcmp(item.name.CStr(), name) != 0) {
      continue;
    }
    return static_cast<T*>(message.Field(item.offset));
  }
  return nullptr;
}

// The items the two chat types share; text only for Chat.
struct ChatView {
  int32_t* channel = nullptr;
  NetworkRef* sender = nullptr;
  NetworkRefArray* units = nullptr;
  RString* name = nullptr;
  RString* text = nullptr;

  // The text is not asked for, because ViewChat leaves it null for localized chat; code that uses
  // it has to test it separately.
  bool Complete() const {
    return channel != nullptr && sender != nullptr && units != nullptr && name != nullptr;
  }
};

// Chat has typed members and is viewed directly, while localized chat is looked up by item name. A
// failed cast or a missing item leaves null pointers, which Complete reports. The pointers reach
// into the message itself, so writing through them changes what is sent on.
ChatView ViewChat(NetworkMessage& message, int32_t type) {
  ChatView view;
  if (type == kChat) {
    if (auto* const record = As<NetworkChatRecord>(message)) {
      view = {&record->channel, &record->sender, &record->units, &record->name, &record->text};
    }
    return view;
  }
  view.channel = ItemOf<int32_t>(message, type, "channel", NetworkDataType::Integer);
  view.sender = ItemOf<NetworkRef>(message, type, "sender", NetworkDataType::Ref);
  view.units = ItemOf<NetworkRefArray>(message, type, "units", NetworkDataType::RefArray);
  view.name = ItemOf<RString>(message, type, "name", NetworkDataType::String);
  return view;
}

// A view into the array's own storage: it holds while the array lives and is not changed.
std::span<const NetworkRef> UnitsOf(const NetworkRefArray& units) {
  return {units.Data(), static_cast<size_t>(units.Size())};
}

// Adds the height to the horizontal part: 3 across and 4 up give 9 + 16 = 25.
float DistanceSquared(const Vector3& a, const Vector3& b) {
  const float dy = a.y - b.y;
  return HorizontalDistanceSquared(a, b) + dy * dy;
}

}  // namespace

// The log writer and the address lookup are kept as functions. The lookup holds a reference to the
// server, asks for its session at each call and answers false while there is none.
ServerChat::ServerChat(NetworkServer& server)
    : server_(server),
      adminLog_([](std::string_view line) { TheAdminLog().WriteLine(line); }),
      observedAddress_([&server](int32_t player, NetAddress& address) {
        return server.Session() != nullptr && server.Session()->GetPlayerAddress(player, address);
      }) {}

ServerChat::~ServerChat() = default;

// The login queue must exist by now: without one the initial state sender is not set, and joining
// players are not sent the stored state through it. Both callbacks capture this, so the object
// must outlive their use.
void ServerChat::InstallHooks() {
  server_.Hooks().playerRemoved.push_back([this](int32_t player) { ForgetPlayer(player); });
  // A player entering the game gets the join-in-progress list with its
  // first network objects.
  if (ServerLoginQueue* queue = server_.LoginQueue()) {
    queue->SetInitialStateSender([this](int32_t player) { SendInitialState(player); });
  }
}

// Markers and join-list entries are not touched when a player leaves; ClearJoinState empties
// those.
void ServerChat::ForgetPlayer(int32_t player) {
  subscriptions_.RemovePlayer(player);
  rates_.RemovePlayer(player);
  muteLists_.erase(player);
  voiceEndpoints_.erase(player);
}

// Subscriptions stay, although SendInitialState replays them too, because they go with their
// player in ForgetPlayer.
void ServerChat::ClearJoinState() {
  joinList_.Clear();
  markers_.Clear();
}

// Decides on broadcasting, global radio, marker rights and mission parameters. The administrator
// is read afresh at each call, so a change of the role counts from the next message.
bool ServerChat::IsPrivileged(int32_t player) const {
  return player == kLocalPlayerId || player == server_.Administrator();
}

void ServerChat::Drop(int32_t player, const char* reason) {
  server_.CountDrop(player, reason);
}

// The local player is not limited. For others a refusal is counted here with the given reason, so
// the caller just returns and must not drop the message again.
bool ServerChat::Allow(int32_t player, PlayerRateKind kind, const char* reason) {
  if (player == kLocalPlayerId) return true;
  ServerConnectionHost* const connections = server_.Connections();
  const uint64_t now = connections != nullptr ? connections->NowMs() : 0;
  if (rates_.Allow(player, kind, now)) return true;
  Drop(player, reason);
  return false;
}

// Chat goes guaranteed whether or not a mission runs; outside the Playing state the urgent flag is
// added.
int32_t ServerChat::ChatFlags() const {
  const bool playing = server_.State() == static_cast<int32_t>(NetworkServerState::Playing);
  return network_send_flag::kGuaranteed | (playing ? 0 : network_send_flag::kUrgent);
}

// Gathers what the free function of the same name needs. The leading :: in the call selects that
// function; without it the name would resolve to this member.
std::vector<int32_t> ServerChat::GetChannelRecipients(int32_t sender, int32_t channel) {
  ChatChannelContext context;
  context.sender = sender;
  context.channel = channel;
  context.mayBroadcast = IsPrivileged(sender);
  if (IsCustomRadioChannel(channel)) {
    // Chat channels 6 to 15 are the custom channels 0 to 9, so chat channel 8 asks for custom
    // channel 2. For other channels channelUnits stays unset.
    context.channelUnits = server_.Environment().game.RadioChannels().ChannelUnits(channel - 6);
  }
  std::vector<int32_t> recipients;
  ::GetChannelRecipients(recipients, server_.Players(), context);
  return recipients;
}

std::vector<int32_t> ServerChat::GetUnitRecipients(int32_t sender,
                                                   std::span<const NetworkRef> units) {
  std::vector<int32_t> recipients;
  ::GetUnitRecipients(recipients, server_.Players(), sender, units);
  return recipients;
}

// Serves radio and markers. OnChat calls ChatRecipients itself, because it needs the list before
// it decides about the rate.
void ServerChat::RouteChat(int32_t from, NetworkMessage& message, int32_t type, int32_t channel,
                           std::span<const NetworkRef> units, bool byUnitsBeyondGlobal,
                           int32_t flags) {
  // A send may kick and so change the players; the list is ours.
  const std::vector<int32_t> recipients =
      ChatRecipients(from, channel, units, byUnitsBeyondGlobal);
  server_.SendToEach(recipients, message, type, flags);
}

// Chooses between the channel and the named units. A global channel goes by channel. Beyond that,
// chat passes false, so an empty unit list falls back to the channel; radio and markers pass true,
// so an empty list is still looked up by units and does not widen to the whole channel.
std::vector<int32_t> ServerChat::ChatRecipients(int32_t from, int32_t channel,
                                                std::span<const NetworkRef> units,
                                                bool byUnitsBeyondGlobal) {
  const bool byChannel = IsGlobalChatChannel(channel) || (!byUnitsBeyondGlobal && units.empty());
  return byChannel ? GetChannelRecipients(from, channel) : GetUnitRecipients(from, units);
}

// Types that need no more than a check of the sender are dealt with in the switch, the others in
// their own method. Handlers may rewrite the message in place before it goes out, so the caller
// should not count on its old content.
void ServerChat::OnMessage(int32_t from, NetworkMessage& message, int32_t type) {
  switch (type) {
    case kChat:
    case kLocalizedChat:
      OnChat(from, message, type);
      return;
    case kTransmitterChat:
      OnTransmitterChat(from, message, type);
      return;
    case kRadioChat:
    case kRadioChatWave:
      OnRadioChat(from, message, type);
      return;
    case kTransferFile:
    case kMissionStats:
    case kBroadcastDeath:
      if (from != kLocalPlayerId) return Drop(from, chat_drop_reason::kServerOnly);
      server_.Relay(from, message, type, kClientStateMissionReceived);
      return;
    case kMarkerCreate:
      OnMarkerCreate(from, message, type);
      return;
    case kMarkerDelete:
      OnMarkerDelete(from, message, type);
      return;
    case kPlaySound:
      OnPlaySound(from, message, type);
      return;
    case kSoundState:
      server_.Relay(from, message, type, client_state::kPlaying, true);
      return;
    case kSubscribeRadios:
    case kSubscribePASReceivers:
      OnSubscription(from, message, type);
      return;
    case kMissionParams:
      OnMissionParams(from, message, type);
      return;
    case kAskForAnimationPhase:
      OnAnimationPhase(from, message, type);
      return;
    case kMuteList:
      OnMuteList(from, message, type);
      return;
    case kVoiceOn:
      OnVoiceOn(from, message, type);
      return;
    case kAskConnectVoice:
      OnAskConnectVoice(from, message, type);
      return;
    case kCreateRadioChannel:
    case kRadioChannelLabel:
    case kRadioChannelCallSign:
    case kRadioChannelUnits:
      if (from != kLocalPlayerId) return Drop(from, chat_drop_reason::kServerOnly);
      AddInitAndRemoveOverridden(type, message);
      server_.Relay(from, message, type, client_state::kConnected);
      return;
    case kSendAUMsg:
      OnSendAUMsg(from, message, type);
      return;
    case kPublicVariableTo:
      OnPublicVariableTo(from, message, type);
      return;
    case kScriptRPC:
      OnScriptRPC(from, message, type);
      return;
    case kApplyWeather:
    case kWeatherUpdateNow:
    case kWeatherStorm:
      if (from != kLocalPlayerId) return Drop(from, chat_drop_reason::kServerOnly);
      AddInitAndRemoveOverridden(type, message);
      server_.Relay(from, message, type, client_state::kPlaying, true);
      return;
    case kWeatherInit:
      OnWeatherInit(from, message, type);
      return;
    default:
      return;
  }
}

// The order of steps matters. Recipients come first, because the rate exemption for empty lines
// depends on them. Identity and rate are checked before the name, the sender and the text are
// rewritten, and the send follows the rewriting. The chat list, the log and the anti-cheat come
// last, so they see the same corrected fields as the recipients.
void ServerChat::OnChat(int32_t from, NetworkMessage& message, int32_t type) {
  const ChatView chat = ViewChat(message, type);
  if (!chat.Complete()) return Drop(from, chat_drop_reason::kUnreadable);
  const int32_t channel = *chat.channel;
  if (channel < 0) {
    // Not chat: the client's bank count for the signature checks.
    if (type != kChat || server_.FindPlayerInfo(from) == nullptr) return;
    // Undoes an XOR with the player number and clears the sign bit that marked the message as no
    // chat. From player 5, a channel with the bits 0x80000006 becomes 0x80000003 after the XOR and
    // 3 after the mask.
    const int32_t count = (from ^ channel) & 0x7FFFFFFF;
    ServerSignatures* const signatures = server_.Signatures();
    // A count that the check refuses gets the player kicked; while the server has no signatures
    // part the count is ignored.
    if (signatures != nullptr && !signatures->CheckBankCount(from, count)) {
      server_.KickPlayer(from, 0, "");
    }
    return;
  }
  // Only the server's own player speaks on a channel the mission disabled.
  if (from != kLocalPlayerId &&
      server_.Environment().game.DisabledChatChannels().IsDisabled(channel)) {
    return Drop(from, chat_drop_reason::kDisabledChannel);
  }
  // The false lets a line without units go by its channel.
  const std::vector<int32_t> recipients =
      ChatRecipients(from, channel, UnitsOf(*chat.units), false);
  // Every client pads its login with empty lines that reach nobody. They
  // cost nothing to handle, and charging them would spend a new player's
  // allowance before the first line the player types.
  const bool emptyToNobody = type == kChat && recipients.empty() && chat.text->IsEmpty();
  // Left null for the local player on purpose, so a null identity means "not logged in" only
  // together with the test of the sender.
  const PlayerIdentity* const identity =
      from != kLocalPlayerId ? server_.FindIdentity(from) : nullptr;
  if (from != kLocalPlayerId && identity == nullptr) {
    // The login is not through yet (the ticket or the ban list may still
    // refuse it): nobody hears a player the server cannot name.
    if (!emptyToNobody) Drop(from, chat_drop_reason::kNotLoggedIn);
    return;
  }
  // An empty line to nobody skips the charge but runs on; the send below then has an empty list.
  if (!emptyToNobody && !Allow(from, PlayerRateKind::Chat, chat_drop_reason::kChatRate)) return;
  if (from != kLocalPlayerId) {
    // Others see the sender as the server knows it, whatever the client wrote.
    *chat.name = identity->name;
    // Without a record the sender becomes a default reference, so the one the client wrote is
    // still replaced.
    const NetworkPlayerInfo* const record = server_.FindPlayerInfo(from);
    *chat.sender = record != nullptr ? record->person.ToRef() : NetworkRef{};
    if (chat.text != nullptr && CharacterCount(chat.text->CStr()) > kChatTextLimit) {
      *chat.text = RString(CutToCharacters(chat.text->CStr(), kChatTextLimit).c_str());
    }
  }
  server_.SendToEach(recipients, message, type, ChatFlags());
  // The server's own chat list names the sender as the server knows it.
  if (type == kChat && identity != nullptr && channel < chat_channel::kStatus &&
      !chat.text->IsEmpty()) {
    // The identity is null for the local player, so its own lines do not come through here.
    AddPlayerChatListLine(channel, identity->name.CStr(), chat.text->CStr());
  }
  // Channel 17, empty lines and lines without a sender reference stay out of the log.
  if (type == kChat && channel != 17 && chat.text != nullptr && !chat.text->IsEmpty() &&
      (chat.sender->creator != 0 || chat.sender->id != 0)) {
    WriteChatLog(*chat.sender, chat.name->CStr(), chat.text->CStr());
  }
  // Unlike the log above, this also gets empty lines and those on channel 17.
  if (type == kChat && chat.text != nullptr && server_.AntiCheatRunning()) {
    server_.AntiCheat().ChatLine(from, channel, chat.text->CStr());
  }
}

// Finds the id by walking the players to the one whose person is the sender and asking for its
// identity. "Unknown" stays when no person matches or the matching player has no identity. With
// plain text a line reads: Chat("Scout"(id=42)): hello.
void ServerChat::WriteChatLog(const NetworkRef& sender, std::string_view name,
                              std::string_view text) {
  std::string id = "Unknown";
  for (const Ref<NetworkPlayerInfo>& player : server_.Players()) {
    if (player->person.ToRef() != sender) continue;
    if (const PlayerIdentity* identity =
            server_.FindIdentity(static_cast<int32_t>(player->player))) {
      id = identity->id.CStr();
    }
    break;
  }
  adminLog_("Chat(\"" + LogLineText(name) + "\"(id=" + LogLineText(id) +
            ")): " + LogLineText(text));
}

// Sends the line to the players whose subscribed radio frequencies match, with the distance to the
// speaker filled in. A speaker without a person or a known position ends it quietly, with no drop
// counted but the rate already charged; such a listener is skipped.
void ServerChat::OnTransmitterChat(int32_t from, NetworkMessage& message, int32_t type) {
  auto* const chat = As<NetworkTransmitterChatRecord>(message);
  if (chat == nullptr) return Drop(from, chat_drop_reason::kUnreadable);
  if (!Allow(from, PlayerRateKind::Chat, chat_drop_reason::kChatRate)) return;
  const NetworkPlayerInfo* const sender = server_.FindPlayerInfo(from);
  if (sender == nullptr || sender->person.IsNull()) return;
  IPersonPositions& positions = server_.Environment().game.PersonPositions();
  const std::optional<Vector3> origin = positions.PersonPosition(from);
  if (!origin) return;
  if (from != kLocalPlayerId) {
    const PlayerIdentity* const identity = server_.FindIdentity(from);
    chat->name = identity != nullptr ? identity->name : RString("");
    if (CharacterCount(chat->text.CStr()) > kChatTextLimit) {
      chat->text = RString(CutToCharacters(chat->text.CStr(), kChatTextLimit).c_str());
    }
  }
  // A copy of the table: a send may remove a player, and ForgetPlayer then changes the
  // subscriptions.
  const std::vector<VoiceSubscriptionTable::Entry> entries = subscriptions_.radios.Entries();
  for (const VoiceSubscriptionTable::Entry& entry : entries) {
    if (entry.player == from) continue;
    const NetworkPlayerInfo* const listener = server_.FindPlayerInfo(entry.player);
    if (listener == nullptr || listener->person.IsNull()) continue;
    const std::optional<Vector3> heard = positions.PersonPosition(entry.player);
    if (!heard) continue;
    // The table holds frequencies as 32-bit patterns, which FrequencyOf turns back into numbers.
    // The loop does not stop at a match, so two matching values in an entry bring the listener two
    // messages.
    for (const uint32_t bits : entry.values) {
      if (!RadioFrequenciesMatch(FrequencyOf(bits), chat->frequency)) continue;
      // Each listener gets its own distance; the queued messages must not
      // share one record.
      const NetworkMessageRef copy = message.Clone();
      auto* const record = copy ? As<NetworkTransmitterChatRecord>(*copy) : nullptr;
      if (record == nullptr) continue;
      // Height counts here, whereas OnPlaySound measures along the ground.
      record->distanceSqr = DistanceSquared(*origin, *heard);
      server_.SendMessage(entry.player, *copy, type, ChatFlags());
    }
  }
}

// Brings both radio types down to the same few pointers. The text stays null for the wave type,
// and units stays null when neither class fits, which marks the message as unreadable. Identity
// and the right to the global channel are checked before the rate, so a message refused for those
// costs no allowance.
void ServerChat::OnRadioChat(int32_t from, NetworkMessage& message, int32_t type) {
  int32_t channel = 0;
  NetworkRefArray* units = nullptr;
  NetworkRef* sender = nullptr;
  RString* text = nullptr;
  if (auto* const radio = As<NetworkRadioChatRecord>(message)) {
    channel = radio->channel;
    units = &radio->units;
    sender = &radio->sender;
    text = &radio->text;
  } else if (auto* const wave = As<NetworkRadioChatWaveRecord>(message)) {
    channel = wave->channel;
    units = &wave->units;
    sender = &wave->sender;
  }
  if (units == nullptr) return Drop(from, chat_drop_reason::kUnreadable);
  if (from != kLocalPlayerId && server_.FindIdentity(from) == nullptr) {
    return Drop(from, chat_drop_reason::kNotLoggedIn);
  }
  if (IsGlobalChatChannel(channel) && !IsPrivileged(from)) {
    return Drop(from, chat_drop_reason::kGlobalChannel);
  }
  if (!Allow(from, PlayerRateKind::Chat, chat_drop_reason::kChatRate)) return;
  if (from != kLocalPlayerId) {
    // Others hear a player's radio from the player's own person, whatever
    // unit the client named: the receivers speak it with that unit's voice.
    const NetworkPlayerInfo* const record = server_.FindPlayerInfo(from);
    *sender = record != nullptr ? record->person.ToRef() : NetworkRef{};
    if (text != nullptr && CharacterCount(text->CStr()) > kChatTextLimit) {
      *text = RString(CutToCharacters(text->CStr(), kChatTextLimit).c_str());
    }
  }
  // Sent without the urgent flag that ChatFlags may add. The true keeps a non-global channel to
  // its units.
  RouteChat(from, message, type, channel, UnitsOf(*units), true, network_send_flag::kGuaranteed);
}

// The marker table decides and stores first. A refusal returns before the routing, so clients are
// not shown a marker that the server did not accept.
void ServerChat::OnMarkerCreate(int32_t from, NetworkMessage& message, int32_t type) {
  auto* const create = As<NetworkMarkerCreateRecord>(message);
  // The marker is a record nested in the message; a missing one, or one of another class, makes
  // the whole message unreadable.
  auto* const marker =
      create != nullptr && create->marker ? As<NetworkMarkerRecord>(*create->marker) : nullptr;
  if (marker == nullptr) return Drop(from, chat_drop_reason::kUnreadable);
  switch (
      markers_.Create(from, IsPrivileged(from), marker->name.CStr(), create->channel, message)) {
    case MapMarkers::Result::Done:
      break;
    case MapMarkers::Result::NameTooLong:
      return Drop(from, chat_drop_reason::kMarkerName);
    case MapMarkers::Result::NotOwner:
      return Drop(from, chat_drop_reason::kMarkerOwner);
    // Results other than the three above are counted under the marker limit.
    default:
      return Drop(from, chat_drop_reason::kMarkerLimit);
  }
  RouteChat(from, message, type, create->channel, UnitsOf(create->units), true,
            network_send_flag::kGuaranteed);
}

// CheckDelete gives the verdict and the entry is removed after the relay. A refused request is not
// relayed and does not reach Delete.
void ServerChat::OnMarkerDelete(int32_t from, NetworkMessage& message, int32_t type) {
  auto* const marker = As<NetworkMarkerDeleteRecord>(message);
  if (marker == nullptr) return Drop(from, chat_drop_reason::kUnreadable);
  const std::string name = marker->name.CStr();
  if (markers_.CheckDelete(from, IsPrivileged(from), name) != MapMarkers::Result::Done) {
    return Drop(from, chat_drop_reason::kMarkerOwner);
  }
  server_.Relay(from, message, type, client_state::kGameLoaded);
  markers_.Delete(name);
}

// Sends the sound to the other playing players whose person stands within its reach. A player
// without a known position is passed over.
void ServerChat::OnPlaySound(int32_t from, NetworkMessage& message, int32_t type) {
  auto* const sound = As<NetworkPlaySoundRecord>(message);
  if (sound == nullptr) return Drop(from, chat_drop_reason::kUnreadable);
  if (!Allow(from, PlayerRateKind::Sound, chat_drop_reason::kSoundRate)) return;
  // A distance under 0.1 counts as not given, and the reach is taken from the volume: volume 0.5
  // with distance 0 gives 500. The next line then caps the reach at kMaxSoundDistance.
  const float claimed = sound->distance < 0.1f ? sound->volume * 1000.0f : sound->distance;
  const float reach = std::min(claimed, kMaxSoundDistance);
  IPersonPositions& positions = server_.Environment().game.PersonPositions();
  // Copied because a send may remove players; the references in the copy keep the records alive
  // during the loop.
  const std::vector<Ref<NetworkPlayerInfo>> players = server_.Players();
  for (const Ref<NetworkPlayerInfo>& player : players) {
    const auto id = static_cast<int32_t>(player->player);
    if (id == from || player->clientState != client_state::kPlaying || player->person.IsNull()) {
      continue;
    }
    const std::optional<Vector3> position = positions.PersonPosition(id);
    // Not above: a NaN position or reach hears nothing.
    if (!position || !(HorizontalDistanceSquared(*position, sound->position) <= reach * reach)) {
      continue;
    }
    server_.SendMessage(id, message, type, network_send_flag::kGuaranteed);
  }
}

// Serves radios and receivers alike. A client may set its own list alone, while the local player
// may name another player. The new list takes the place of the old one, and a list that Replace
// refuses is not relayed, so clients do not learn of a subscription the server lacks.
void ServerChat::OnSubscription(int32_t from, NetworkMessage& message, int32_t type) {
  int32_t player = 0;
  const NetworkFloatArray* values = nullptr;
  if (auto* const radios = As<NetworkSubscribeRadiosRecord>(message)) {
    player = radios->player;
    values = &radios->frequences;
  } else if (auto* const receivers = As<NetworkSubscribePASReceiversRecord>(message)) {
    player = receivers->player;
    values = &receivers->broadcasterIDs;
  }
  if (values == nullptr) return Drop(from, chat_drop_reason::kUnreadable);
  if (from != kLocalPlayerId && player != from) return Drop(from, chat_drop_reason::kForgedPlayer);
  if (server_.FindPlayerInfo(player) == nullptr) return;
  std::vector<uint32_t> bits;
  bits.reserve(static_cast<size_t>(values->Size()));
  // Stored bit for bit, so that FrequencyOf gives the same value back when the list is matched or
  // replayed.
  for (int i = 0; i < values->Size(); ++i) bits.push_back(BitsOf((*values)[i]));
  VoiceSubscriptionTable& table =
      type == kSubscribeRadios ? subscriptions_.radios : subscriptions_.receivers;
  if (!table.Replace(player, bits)) return Drop(from, chat_drop_reason::kSubscriptionSize);
  server_.Relay(from, message, type, client_state::kPlaying, true);
}

// The right is checked before the two values are written, so a refused message leaves the stored
// pair as it was.
void ServerChat::OnMissionParams(int32_t from, NetworkMessage& message, int32_t type) {
  auto* const params = As<NetworkMissionParamsRecord>(message);
  if (params == nullptr) return Drop(from, chat_drop_reason::kUnreadable);
  if (!IsPrivileged(from)) return Drop(from, chat_drop_reason::kNotPermitted);
  missionParams_[0] = params->param1;
  missionParams_[1] = params->param2;
  server_.Relay(from, message, type, client_state::kConnected);
}

// Goes three ways by the object's creator. No creator: the request is ignored. An object outside
// the map: it is handed to the local player. A map object: the sender's reach is tested, and the
// change is passed to the other playing clients. The local player is not tested for reach.
void ServerChat::OnAnimationPhase(int32_t from, NetworkMessage& message, int32_t type) {
  auto* const phase = As<NetworkAskForAnimationPhaseRecord>(message);
  if (phase == nullptr) return Drop(from, chat_drop_reason::kUnreadable);
  const NetworkId object(phase->vehicle);
  if (object.creator == kNoCreator) return;
  if (object.creator != kStaticMapObject) {
    server_.SendMessage(kLocalPlayerId, message, type, network_send_flag::kGuaranteed);
    return;
  }
  if (from != kLocalPlayerId) {
    // A door of the map opens only for a player standing at it; while the
    // world cannot tell, nobody's request is taken.
    const std::optional<bool> reaches =
        server_.Environment().game.PersonPositions().CanReach(from, object, kReachMargin);
    if (!reaches.value_or(false)) return Drop(from, chat_drop_reason::kOutOfReach);
  }
  AddInitAndRemoveOverridden(type, message);
  const std::vector<Ref<NetworkPlayerInfo>> players = server_.Players();
  for (const Ref<NetworkPlayerInfo>& player : players) {
    const auto id = static_cast<int32_t>(player->player);
    if (id == from || player->clientState != client_state::kPlaying) continue;
    server_.SendMessage(id, message, type, 0);
  }
}

// Stores the names this player mutes, then tells the players anew who mutes them. The size and the
// player's record are checked before the map is touched, so an unknown sender leaves no entry
// behind.
void ServerChat::OnMuteList(int32_t from, NetworkMessage& message, int32_t) {
  auto* const list = As<NetworkTextListRecord>(message);
  if (list == nullptr) return Drop(from, chat_drop_reason::kUnreadable);
  if (static_cast<size_t>(list->list.Size()) > kMaxMuteListNames) {
    return Drop(from, chat_drop_reason::kMuteListSize);
  }
  if (server_.FindPlayerInfo(from) == nullptr) return;
  // The first list creates the entry and a later one replaces it, so an empty list lifts the
  // player's mutes.
  std::vector<std::string>& names = muteLists_[from];
  names.clear();
  for (int i = 0; i < list->list.Size(); ++i) names.emplace_back(list->list[i].CStr());
  // A copy, because each round sends a message and a send may change the identities.
  const std::vector<PlayerIdentity> identities = server_.Identities();
  for (const PlayerIdentity& identity : identities) SendRemoteMuteList(identity);
}

// Turns the mute lists round for one player: the message holds the numbers of those who mute that
// name. If player 3 mutes Fox and Owl and player 7 mutes Owl, then Owl is sent 3 and 7, and Fox is
// sent 3. Names must match exactly, letter case included. An empty list is sent as well, which is
// how a player learns that the last mute was lifted.
void ServerChat::SendRemoteMuteList(const PlayerIdentity& identity) {
  Ref<NetworkMessageRemoteMuteList> message(new NetworkMessageRemoteMuteList);
  const std::string name = identity.name.CStr();
  for (const auto& [player, names] : muteLists_) {
    if (std::find(names.begin(), names.end(), name) != names.end()) message->list.Add(player);
  }
  if (server_.FindPlayerInfo(identity.dpnid) == nullptr) return;
  server_.SendMessage(identity.dpnid, *message, NetworkMessageRemoteMuteList::kType,
                      network_send_flag::kGuaranteed);
}

// The player number in the record must be the sender's own, except when it comes from the local
// player.
void ServerChat::OnVoiceOn(int32_t from, NetworkMessage& message, int32_t type) {
  auto* const voice = As<NetworkVoiceOnRecord>(message);
  if (voice == nullptr) return Drop(from, chat_drop_reason::kUnreadable);
  if (from != kLocalPlayerId && voice->dpnid != from) {
    return Drop(from, chat_drop_reason::kForgedPlayer);
  }
  server_.Relay(from, message, type, client_state::kConnected);
}

// Notes the sender's voice endpoint and introduces it to the other players. Without a player
// record or an observed address it stops before storing anything, so voiceEndpoints_ holds only
// endpoints with an address the lookup supplied.
void ServerChat::OnAskConnectVoice(int32_t from, NetworkMessage& message, int32_t) {
  auto* const ask = As<NetworkAskConnectVoiceRecord>(message);
  if (ask == nullptr) return Drop(from, chat_drop_reason::kUnreadable);
  NetworkPlayerInfo* const record = server_.FindPlayerInfo(from);
  NetAddress observed;
  if (record == nullptr || !observedAddress_(from, observed)) return;
  // What the client claims as its public endpoint is never passed on: the
  // session's own view of it is.
  const NetworkVoiceEndpoint sender = VoiceEndpointOf(from, observed, *ask);
  voiceEndpoints_[from] = sender;
  record->voicePublicAddress = observed.ip;
  record->voicePublicPort = observed.port;
  // The private address and port are taken as the client states them; the public pair above is the
  // observed one.
  record->voicePrivateAddress = static_cast<uint32_t>(ask->privateAddr);
  record->voicePrivatePort = static_cast<uint32_t>(ask->voicePort);
  std::vector<NetworkVoiceEndpoint> others;
  for (const Ref<NetworkPlayerInfo>& player : server_.Players()) {
    const auto id = static_cast<int32_t>(player->player);
    if (id == from) continue;
    // A player who asked before has a stored endpoint. For one who has not, an endpoint is made
    // from the number and the observed address; if that address is unknown too, the player is left
    // out.
    const auto known = voiceEndpoints_.find(id);
    if (known != voiceEndpoints_.end()) {
      others.push_back(known->second);
      continue;
    }
    NetworkVoiceEndpoint other;
    other.dpnid = id;
    if (observedAddress_(id, other.observed)) others.push_back(other);
  }
  // Sending starts after the walk over the players has ended, since a send may change their list.
  for (const NetworkVoiceIntroduction& introduction : IntroduceVoice(sender, others)) {
    server_.SendMessage(introduction.recipient, *introduction.message,
                        NetworkMessageConnectVoiceDirect::kType, network_send_flag::kGuaranteed);
  }
}

// Takes an array of two elements from the local player. The first chooses the recipients: a number
// says how many players, an array gives their names. A value of another shape is ignored without a
// drop. Decoding serves to find the recipients; the message goes on unchanged.
void ServerChat::OnSendAUMsg(int32_t from, NetworkMessage& message, int32_t type) {
  auto* const update = As<NetworkSendAUMsgRecord>(message);
  if (update == nullptr) return Drop(from, chat_drop_reason::kUnreadable);
  if (from != kLocalPlayerId) return Drop(from, chat_drop_reason::kServerOnly);
  ScriptValue value;
  ScriptValueReadOptions options;
  options.onServer = true;
  if (!ReadScriptValueFromBuffer(value, update->value.Data(),
                                 static_cast<size_t>(update->value.Size()), options) ||
      value.kind != ScriptValueKind::Array || value.elements.size() != 2) {
    return;
  }
  const ScriptValue& whom = value.elements[0];
  const std::vector<Ref<NetworkPlayerInfo>> players = server_.Players();
  if (whom.kind == ScriptValueKind::Scalar) {
    // Rounded down, so 2.7 asks for two players and 0.5 for none.
    const double wanted = std::floor(static_cast<double>(whom.scalar));
    double sent = 0.0;
    for (const Ref<NetworkPlayerInfo>& player : players) {
      const auto id = static_cast<int32_t>(player->player);
      if (id == from) continue;
      // Written as a negation so that a NaN count ends the loop at once, as zero and negative
      // counts do.
      if (!(sent < wanted)) break;
      // Counted before the state is looked at: with a count of 2 and the first player not yet
      // connected, just the second gets the message.
      sent += 1.0;
      if (player->clientState >= client_state::kConnected) {
        server_.SendMessage(id, message, type, network_send_flag::kGuaranteed);
      }
    }
    return;
  }
  if (whom.kind != ScriptValueKind::Array) return;
  for (const Ref<NetworkPlayerInfo>& player : players) {
    const auto id = static_cast<int32_t>(player->player);
    if (id == from || player->clientState < client_state::kConnected) continue;
    const PlayerIdentity* const identity = server_.FindIdentity(id);
    // The identity's name goes first; the name in the player record stands in for a player without
    // an identity.
    const std::string name = identity != nullptr ? identity->name.CStr() : player->name;
    const bool named = std::any_of(
        whom.elements.begin(), whom.elements.end(), [&name](const ScriptValue& element) {
          return element.kind == ScriptValueKind::String && EqualsIgnoringAsciiCase(element.text, name);
        });
    // A player named twice in the array still gets one message.
    if (named) server_.SendMessage(id, message, type, network_send_flag::kGuaranteed);
  }
}

// Works in two directions. From the local player the message goes to the player it names, if there
// is one. From a client it must name the local player, decode under the options for a remote
// sender and have a handler for its name. The decoded value is not used further: reading it is the
// check, and the original message is forwarded.
void ServerChat::OnPublicVariableTo(int32_t from, NetworkMessage& message, int32_t type) {
  auto* const variable = As<NetworkPublicVariableToRecord>(message);
  if (variable == nullptr) return Drop(from, chat_drop_reason::kUnreadable);
  if (from == kLocalPlayerId) {
    if (server_.FindPlayerInfo(variable->player) == nullptr) return;
    server_.SendMessage(variable->player, message, type, network_send_flag::kGuaranteed);
    return;
  }
  if (variable->player != kLocalPlayerId) return Drop(from, chat_drop_reason::kForgedPlayer);
  ScriptValue value;
  ScriptValueReadOptions options;
  options.remoteSender = true;
  options.onServer = true;
  if (!ReadScriptValueFromBuffer(value, variable->value.Data(),
                                 static_cast<size_t>(variable->value.Size()), options)) {
    return Drop(from, chat_drop_reason::kValueKind);
  }
  // With no handlers set, the default answers no, and a client's variable is dropped just below.
  IPublicVariableHandlers& handlers =
      handlers_ != nullptr ? *handlers_ : NoPublicVariableHandlers();
  if (!handlers.HasHandler(variable->name.CStr())) return Drop(from, chat_drop_reason::kNoHandler);
  server_.SendMessage(kLocalPlayerId, message, type, network_send_flag::kGuaranteed);
}

// A client's call passes the size and rate checks, then goes to the installed receiver together
// with what the server knows of the sender. The local player's call is sent out to clients, and
// neither the limits nor the receiver apply to it.
void ServerChat::OnScriptRPC(int32_t from, NetworkMessage& message, int32_t type) {
  auto* const call = As<NetworkScriptRPCRecord>(message);
  if (call == nullptr) return Drop(from, chat_drop_reason::kUnreadable);
  if (from != kLocalPlayerId) {
    // Parameters this large are no script's call: they are refused before
    // anything reads them.
    if (static_cast<size_t>(call->rpcParams.Size()) > kMaxScriptRpcParamBytes)
      return Drop(from, chat_drop_reason::kScriptRpcSize);
    if (!Allow(from, PlayerRateKind::ScriptRpc, chat_drop_reason::kScriptRpcRate)) return;
    // The flag is false while the server has no administration part.
    const ServerAdministration* const administration = server_.Administration();
    const ScriptRpcSender sender{from, administration != nullptr && administration->IsAdministrator(from)};
    // A call the receiver takes ends here; sending it to the local player as well would have it
    // handled twice.
    if (TheScriptRpcReceiver().Receive(sender, *call)) return;
    server_.SendMessage(kLocalPlayerId, message, type, network_send_flag::kGuaranteed);
    return;
  }
  // A recipient without a creator means everyone who has at least received the mission. Otherwise
  // the player's person must equal the recipient, and the client state is not looked at.
  const bool everyone = call->recipient.creator == kNoCreator;
  const std::vector<Ref<NetworkPlayerInfo>> players = server_.Players();
  for (const Ref<NetworkPlayerInfo>& player : players) {
    const auto id = static_cast<int32_t>(player->player);
    if (id == kLocalPlayerId) continue;
    const bool addressed = everyone ? player->clientState >= kClientStateMissionReceived
                                    : player->person.ToRef() == call->recipient;
    if (addressed) server_.SendMessage(id, message, type, network_send_flag::kGuaranteed);
  }
}

// Goes to the one player named in the record. Unlike the other weather types it is neither relayed
// nor passed through AddInitAndRemoveOverridden.
void ServerChat::OnWeatherInit(int32_t from, NetworkMessage& message, int32_t type) {
  auto* const weather = As<NetworkWeatherInitRecord>(message);
  if (weather == nullptr) return Drop(from, chat_drop_reason::kUnreadable);
  if (from != kLocalPlayerId) return Drop(from, chat_drop_reason::kServerOnly);
  if (server_.FindPlayerInfo(weather->player) == nullptr) return;
  server_.SendMessage(weather->player, message, type, network_send_flag::kGuaranteed);
}

// Brings a joining player up to date in a fixed order: join-list entries, markers, then the radio
// and receiver subscriptions of the other players. The first two lists are copied, because a send
// may change what they come from.
void ServerChat::SendInitialState(int32_t player) {
  if (server_.FindPlayerInfo(player) == nullptr) return;
  const std::vector<JoinInProgressList::Entry> entries = joinList_.Entries();
  for (const JoinInProgressList::Entry& entry : entries) {
    if (entry.message) {
      server_.SendMessage(player, *entry.message, entry.type, network_send_flag::kGuaranteed);
    }
  }
  const std::vector<MapMarkers::Entry> markers = markers_.Entries();
  for (const MapMarkers::Entry& marker : markers) {
    // A marker on a narrower channel is not replayed, so a newcomer does not see what was drawn
    // for other units.
    if (marker.message && IsGlobalChatChannel(marker.channel)) {
      server_.SendMessage(player, *marker.message, kMarkerCreate, network_send_flag::kGuaranteed);
    }
  }
  for (const VoiceSubscriptionTable::Entry& entry : subscriptions_.radios.Entries()) {
    if (entry.player == player) continue;
    // Subscriptions are stored as values and not as messages, so a new message is built for each
    // subscribed player.
    Ref<NetworkMessageSubscribeRadios> message(new NetworkMessageSubscribeRadios);
    message->player = entry.player;
    for (const uint32_t bits : entry.values) message->frequences.Add(FrequencyOf(bits));
    server_.SendMessage(player, *message, kSubscribeRadios, network_send_flag::kGuaranteed);
  }
  for (const VoiceSubscriptionTable::Entry& entry : subscriptions_.receivers.Entries()) {
    if (entry.player == player) continue;
    Ref<NetworkMessageSubscribePASReceivers> message(new NetworkMessageSubscribePASReceivers);
    message->player = entry.player;
    // Broadcaster ids were stored through BitsOf as well, so FrequencyOf restores them despite its
    // name.
    for (const uint32_t bits : entry.values) message->broadcasterIDs.Add(FrequencyOf(bits));
    server_.SendMessage(player, *message, kSubscribePASReceivers, network_send_flag::kGuaranteed);
  }
}

// The handler asks for the chat part when a message arrives, so rows may be added before that part
// exists; until then the messages are ignored.
void AddChatServerMessageRows(ServerMessageTable& table) {
  const ServerMessageHandler handler = [](NetworkServer& server, int32_t from,
                                          NetworkMessage& message, int32_t type) {
    if (ServerChat* const chat = server.Chat()) chat->OnMessage(from, message, type);
  };
  for (const int32_t type : kChatRowTypes) table.Set(type, handler);
}

namespace {

// Leaves every call to be passed on to the server's own client.
class PassOnScriptRpcReceiver final : public IScriptRpcReceiver {
 public:
  bool Receive(const ScriptRpcSender&, const NetworkScriptRPCRecord&) override { return false; }
};

// Not owned: nothing here deletes the receiver, so whoever installed it must take it out again
// before destroying it.
IScriptRpcReceiver* installedScriptRpcReceiver = nullptr;

}  // namespace

// OnScriptRPC asks for the receiver at each call, so a newly installed one counts from the next
// message. A kept reference would miss the change.
IScriptRpcReceiver& TheScriptRpcReceiver() {
  static PassOnScriptRpcReceiver passOn;
  return installedScriptRpcReceiver != nullptr ? *installedScriptRpcReceiver : passOn;
}

// The result is null when the default was in force, and passing that null back later restores the
// default. Nested installers should therefore undo their changes in reverse order.
IScriptRpcReceiver* InstallScriptRpcReceiver(IScriptRpcReceiver* receiver) {
  IScriptRpcReceiver* const previous = installedScriptRpcReceiver;
  installedScriptRpcReceiver = receiver;
  return previous;
}
