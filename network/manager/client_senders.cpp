#include "network/manager/client_senders.h"

#include <algorithm>

#include "network/manager/client_radio_channels.h"
#include "network/manager/client_requests.h"
#include "network/manager/mission_variables.h"
#include "network/manager/network_client.h"
#include "network/manager/radio_channel_records.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"

namespace {

constexpr int32_t kServerStatePlaying = 6;

void FillUnits(AutoArray<Ref<NetworkObject>>& list, std::span<NetworkObject* const> units) {
  for (NetworkObject* unit : units) {
    if (unit != nullptr) list.Add(Ref<NetworkObject>(unit));
  }
}

RString Text(std::string_view text) {
  return RString(std::string(text).c_str());
}

}  // namespace

std::string CutText(std::string_view text, size_t limit) {
  size_t count = 0;
  size_t at = 0;
  while (at < text.size()) {
    // A character starts at any byte that is no continuation byte.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
      if (count == limit) break;
      ++count;
    }
    ++at;
  }
  return std::string(text.substr(0, at));
}

int32_t ClientSenders::ChatFlags() const {
  return client_.ServerState() == kServerStatePlaying
             ? network_send_flag::kGuaranteed
             : network_send_flag::kGuaranteed | network_send_flag::kUrgent;
}

int32_t ClientSenders::Send(NetworkSimpleObject& body, int32_t flags) {
  return client_.SendMsgToServer(&body, flags);
}

int32_t ClientSenders::Chat(int32_t channel, NetworkObject* senderPerson,
                            std::span<NetworkObject* const> units, std::string_view text) {
  ChatMessage chat;
  chat.channel = channel;
  chat.sender.Set(senderPerson);
  FillUnits(chat.units, units);
  chat.name = client_.OwnIdentity().name;
  chat.text = Text(CutText(text, kChatTextLimit));
  return Send(chat, ChatFlags());
}

int32_t ClientSenders::ChatToChannel(int32_t channel, std::string_view text) {
  ChatMessage chat;
  chat.channel = channel;
  chat.name = client_.OwnIdentity().name;
  chat.text = Text(CutText(text, kChatTextLimit));
  return Send(chat, ChatFlags());
}

int32_t ClientSenders::ChatWithSender(int32_t channel, std::span<NetworkObject* const> units,
                                      std::string_view senderName, std::string_view text) {
  ChatMessage chat;
  chat.channel = channel;
  FillUnits(chat.units, units);
  chat.name = Text(senderName);
  chat.text = Text(CutText(text, kChatTextLimit));
  return Send(chat, ChatFlags());
}

int32_t ClientSenders::LocalizedChat(int32_t channel, std::span<NetworkObject* const> units,
                                     std::string_view senderName,
                                     const NetworkLocalizedStringArray& args) {
  LocalizedChatMessage chat;
  chat.channel = channel;
  FillUnits(chat.units, units);
  chat.name = Text(senderName);
  chat.args = args;
  return Send(chat, ChatFlags());
}

int32_t ClientSenders::TransmitterChat(float frequency, std::string_view text) {
  TransmitterChatMessage chat;
  chat.frequency = frequency;
  chat.name = client_.OwnIdentity().name;
  chat.text = Text(CutText(text, kChatTextLimit));
  return Send(chat, ChatFlags());
}

int32_t ClientSenders::CreateMarker(int32_t channel, NetworkObject* senderPerson,
                                    std::span<NetworkObject* const> units,
                                    NetworkMessageRef marker) {
  if (client_.ClientState() < client_state::kMissionReceived) return -1;
  MarkerCreateMessage create;
  create.channel = channel;
  create.sender.Set(senderPerson);
  FillUnits(create.units, units);
  create.marker.record = std::move(marker);
  return Send(create, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::DeleteMarker(std::string_view name) {
  if (client_.ClientState() < client_state::kMissionReceived) return -1;
  MarkerDeleteMessage marker;
  marker.name = Text(name);
  return Send(marker, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::PlaySound(std::string_view name, const Vector3& position,
                                 const Vector3& speed, float volume, float frequency,
                                 float distance) {
  if (client_.ClientState() != client_state::kPlaying) return -1;
  PlaySoundMessage sound;
  sound.name = Text(name);
  sound.position = position;
  sound.speed = speed;
  sound.volume = volume;
  sound.frequency = frequency;
  sound.distance = distance;
  sound.creator = client_.CreatorId();
  sound.soundId = ++soundId_;
  return Send(sound, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::RemoveProjectileDecals(NetworkObject* person) {
  if (client_.ClientState() != client_state::kPlaying) return -1;
  RemoveProjectileDecalsMessage decals;
  decals.person.Set(person);
  return Send(decals, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::BowState(NetworkObject* person, int32_t state) {
  if (client_.ClientState() != client_state::kPlaying) return -1;
  BowStateMessage bow;
  bow.person.Set(person);
  bow.state = state;
  return Send(bow, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::RequestRespawn() {
  RequestRespawnMessage respawn;
  respawn.dpid = client_.OwnPlayerId();
  return Send(respawn, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::Suicide(NetworkObject* person) {
  SuicideMessage suicide;
  suicide.person.Set(person);
  return Send(suicide, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::SelectPlayer(int32_t player, const NetworkId& person,
                                    const Vector3& position) {
  SelectPlayerMessage select;
  select.player = player;
  select.creator = person.creator;
  select.id = person.id;
  select.position = position;
  select.respawn = false;
  return Send(select, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::ScriptRPC(NetworkObject* recipient, NetworkObject* target, int32_t type,
                                 std::span<const uint8_t> parameters) {
  ScriptRPCMessage rpc;
  rpc.recipient.Set(recipient);
  rpc.rpcTarget.Set(target);
  rpc.rpcType = type;
  for (const uint8_t byte : parameters) rpc.rpcParams.Add(byte);
  return Send(rpc, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::SendAUMessage(std::span<const uint8_t> value) {
  SendAUMsgMessage message;
  for (const uint8_t byte : value) message.value.Add(byte);
  return Send(message, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::SynchronizeVariable(NetworkObject* vehicle, std::string_view name,
                                           float coef, std::string_view handler) {
  SynchronizeVariableMessage variable;
  variable.veh.Set(vehicle);
  variable.name = Text(name);
  variable.coef = coef;
  variable.handler = Text(handler);
  return Send(variable, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::ProcessRecipe(std::string_view recipe, NetworkObject* person,
                                     NetworkObject* item1, NetworkObject* item2) {
  ProcessRecipeMessage process;
  process.recipe = Text(recipe);
  process.person.Set(person);
  process.item1.Set(item1);
  process.item2.Set(item2);
  return Send(process, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::RadioChatWave(int32_t channel, std::span<NetworkObject* const> units,
                                     std::string_view wave, NetworkObject* sender,
                                     std::string_view senderName) {
  RadioChatWaveMessage radio;
  radio.channel = channel;
  FillUnits(radio.units, units);
  radio.wave = Text(wave);
  radio.sender.Set(sender);
  radio.senderName = Text(senderName);
  return Send(radio, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::ClientDiag(std::string_view text) {
  ClientDiagToServerMessage diag;
  diag.response = Text(text.substr(0, kClientDiagLimit));
  return Send(diag, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::InventoryCommand(int32_t type, NetworkMessageRef item0Source,
                                        NetworkMessageRef item0Destination,
                                        NetworkMessageRef item1Source,
                                        NetworkMessageRef item1Destination) {
  InventoryCommandMessage command;
  command.type = type;
  command.item0_src.record = std::move(item0Source);
  command.item0_dst.record = std::move(item0Destination);
  command.item1_src.record = std::move(item1Source);
  command.item1_dst.record = std::move(item1Destination);
  return Send(command, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::SendIdentity() {
  PlayerIdentity identity = client_.OwnIdentity();
  return Send(identity, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::WeatherInit(int32_t player, WeatherInitMessage& state) {
  state.player = player;
  return Send(state, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::WeatherUpdateNow(const WeatherValues& weather) {
  WeatherUpdateNowMessage update;
  update.type = weather.type;
  update.overcast = weather.overcast;
  update.fog = weather.fog;
  update.rain = weather.rain;
  update.rainDelta = weather.rainDelta;
  update.nextChangeDelta = weather.nextChangeDelta;
  return Send(update, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::WeatherStorm(const WeatherValues& weather) {
  WeatherStormMessage storm;
  storm.stormThreshold = weather.stormThreshold;
  storm.lightningTimeout = weather.lightningTimeout;
  return Send(storm, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::UploadFile(std::string_view path, std::span<const uint8_t> bytes) {
  const size_t segments = (bytes.size() + kUploadSegmentSize - 1) / kUploadSegmentSize;
  for (size_t index = 0; index < segments; ++index) {
    const size_t offset = index * kUploadSegmentSize;
    const std::span<const uint8_t> segment =
        bytes.subspan(offset, std::min(kUploadSegmentSize, bytes.size() - offset));
    TransferFileToServerMessage transfer;
    transfer.path = Text(path);
    for (const uint8_t byte : segment) transfer.data.Add(byte);
    transfer.totSize = static_cast<int32_t>(bytes.size());
    transfer.offset = static_cast<int32_t>(offset);
    transfer.totSegments = static_cast<int32_t>(segments);
    transfer.curSegment = static_cast<int32_t>(index);
    if (Send(transfer, network_send_flag::kGuaranteed) < 0) return static_cast<int32_t>(index);
  }
  return static_cast<int32_t>(segments);
}

int32_t ClientSenders::RadioChat(int32_t channel, NetworkObject* sender,
                                 std::span<NetworkObject* const> units, std::string_view text,
                                 const NetworkSentence& sentence, std::string_view wordsClass) {
  RadioChatMessage radio;
  radio.channel = channel;
  radio.sender.Set(sender);
  FillUnits(radio.units, units);
  radio.text = Text(text);
  radio.sentence = sentence;
  radio.wordsClass = Text(wordsClass);
  return Send(radio, network_send_flag::kGuaranteed);
}

int32_t ClientSenders::RadioChannel(int32_t channel, int32_t part, IRadioChannelRecords& records) {
  if (part < static_cast<int32_t>(RadioChannelPart::Create) ||
      part > static_cast<int32_t>(RadioChannelPart::Units)) {
    return -1;
  }
  const CustomRadioChannel* const record = records.Channel(CustomRadioChannelRecordIndex(channel));
  if (record == nullptr) return -1;
  switch (static_cast<RadioChannelPart>(part)) {
    case RadioChannelPart::Create: {
      CreateRadioChannelMessage message;
      message.channel = channel;
      message.color = record->color;
      message.label = Text(record->label);
      message.callSign = Text(record->callSign);
      FillUnits(message.units, record->units);
      return Send(message, network_send_flag::kGuaranteed);
    }
    case RadioChannelPart::Label: {
      RadioChannelLabelMessage message;
      message.channel = channel;
      message.label = Text(record->label);
      return Send(message, network_send_flag::kGuaranteed);
    }
    case RadioChannelPart::CallSign: {
      RadioChannelCallSignMessage message;
      message.channel = channel;
      message.callSign = Text(record->callSign);
      return Send(message, network_send_flag::kGuaranteed);
    }
    case RadioChannelPart::Units: {
      RadioChannelUnitsMessage message;
      message.channel = channel;
      FillUnits(message.units, record->units);
      return Send(message, network_send_flag::kGuaranteed);
    }
  }
  return -1;
}

int32_t ClientSenders::LoginQueueWaitDone() {
  LoginQueueWaitDoneMessage done;
  done.dpid = client_.OwnPlayerId();
  return Send(done, network_send_flag::kGuaranteed);
}

