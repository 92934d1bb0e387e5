/*
 * Carries out the script commands for speech, chat lines, radio messages and custom radio
 * channels. Operands are first resolved to a unit with a brain or to the person behind it, and the
 * result then goes to one of four replaceable objects: chat, radio, speech or chat network. Custom
 * channels live in a shared array of records that scripts number from 1. A command that changes a
 * record writes it first, then updates the radio switch where membership matters, and sends the
 * changed part last, because the sender reads the record itself.
 */
#include "bindings/commands/handlers/chat_radio_commands.h"

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "bindings/commands/handlers/broadcast_text.h"
#include "bindings/commands/handlers/client_script_sender.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/utf16_text.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "network/manager/radio_channel_records.h"
#include "world/custom_radio_channels.h"
#include "world/world.h"
#include "world/world_network.h"

namespace chat_radio_commands {
namespace {

// Null means that nothing is installed and the accessors below fall back to a default object.
// These are plain pointers that nothing here deletes, so an installed object must outlive its use.
ScriptChat* installedScriptChat = nullptr;
ScriptRadio* installedScriptRadio = nullptr;
ScriptSpeech* installedScriptSpeech = nullptr;
ScriptChatNetwork* installedChatNetwork = nullptr;

constexpr float kSayTitlesDistance = 100.0f;
constexpr float kSaySpeed = 1.0f;
constexpr int32_t kChatCustomCount = CustomChannel::kCount;

EntityAI* ChatEntityOf(const GameValue& object) { return AsWorldEntityAI(GameValueToWorldObject(object)); }

// The script-side view of the same entity, for its brain and its
// destroyed flag.
ScriptEntityAI* ChatScriptUnitOf(const GameValue& object) {
  ScriptGameObject* const scripted = GameValueToEntityAI(object);
  return scripted != nullptr ? scripted->CastToEntityAI() : nullptr;
}

// A unit with a brain: the entity; null when either is missing.
EntityAI* ChatUnitWithBrain(const GameValue& object) {
  EntityAI* const entity = ChatEntityOf(object);
  ScriptEntityAI* const unit = ChatScriptUnitOf(object);
  // Both views must resolve: the world entity is what gets returned, while the brain can only be
  // reached through the script view.
  if (entity == nullptr || unit == nullptr || unit->GetCommandingBrain() == nullptr) return nullptr;
  return entity;
}

// The person the unit's brain belongs to: the unit itself for a brain of
// its own (the stand-in brain's); null for a brain of another person, whom
// no script value names until the AI's brains exist.
EntityAI* ChatPersonOf(const GameValue& object) {
  EntityAI* const entity = ChatUnitWithBrain(object);
  if (entity == nullptr) return nullptr;
  ScriptEntityAI* const unit = ChatScriptUnitOf(object);
  ScriptEntityAI* const person = unit->GetCommandingBrain()->Person();
  // A brain that names no person counts as the unit's own.
  return person == nullptr || person == unit ? entity : nullptr;
}

RString ChatUpperCase(const RString& text) {
  // The case is mapped on UTF-16 units and not on bytes, since a letter outside ASCII takes
  // several bytes in UTF-8.
  std::vector<uint16_t> units = Utf8ToUtf16(text.CStr());
  MapCase(units, LetterCase::kUpper);
  return RString(Utf16ToUtf8(units).c_str());
}

void WriteUpperChatLine(int32_t channel, EntityAI* sender, const RString& text) {
  TheScriptChat().AddMessage(channel, sender, ChatUpperCase(text));
}

// The custom index 1 to 10 of a number; 0 outside.
int32_t ChatCustomIndexOf(float number) {
  // The number is rounded before the range test, so 3.2 means channel 3, while 10.6 becomes 11 and
  // gives 0.
  const int32_t index = RoundToInt(number);
  return index >= 1 && index <= kChatCustomCount ? index : 0;
}

// Scripts count from 1 and the array from 0. The index must already be in range, as
// ChatCustomIndexOf gives it when it is not 0; an index of 0 would reach outside the array.
CustomChannel& ChatCustomRecord(int32_t index) { return CustomChannels()[static_cast<size_t>(index - 1)]; }

Entity* ChatWorldPlayerPerson() {
  const World* const world = GetWorld();
  return world != nullptr ? world->PlayerPerson() : nullptr;
}

// [index, text] of customChat and customRadio, the speaker and the World's
// player both members of an active channel: the index; else 0.
int32_t ChatUsableCustomIndex(const GameValue& unit, const GameValue& operand, RString& text) {
  if (operand.GetType() != GameArray) return 0;
  const GameArrayType& items = operand.GetArray();
  if (items.Size() != 2 || items[0].GetType() != GameScalar || items[1].GetType() != GameString) return 0;
  const int32_t index = ChatCustomIndexOf(items[0].GetScalar());
  if (index == 0) return 0;
  const CustomChannel& record = ChatCustomRecord(index);
  EntityAI* const person = ChatPersonOf(unit);
  Entity* const player = ChatWorldPlayerPerson();
  if (!record.active || person == nullptr || player == nullptr) return 0;
  if (!record.IsMember(*person) || !record.IsMember(*player)) return 0;
  // The text is written only once every test has passed, so the caller's string stays as it was
  // when the answer is 0.
  text = items[1].GetString();
  return index;
}

// The radio channel of the custom index follows its record: on while the
// record is in use and the World's player is a member.
void ChatUpdateCustomSwitch(int32_t index) {
  const CustomChannel& record = ChatCustomRecord(index);
  Entity* const player = ChatWorldPlayerPerson();
  // Without a World's player the channel is switched off. Commands that change the members call
  // this afterwards, since the player may just have joined or left.
  TheScriptRadio().SetCustomOn(index, record.active && player != nullptr && record.IsMember(*player));
}

void ChatAddMembers(CustomChannel& record, const GameArrayType& units) {
  // The limit counts entries of the list and not people added, so an entry that is skipped still
  // uses up one place.
  const int count = std::min(units.Size(), kMaxRadioChannelUnitsPerCall);
  for (int i = 0; i < count; ++i) {
    EntityAI* const person = ChatPersonOf(units[i]);
    // The membership test keeps a person from being stored twice, also when one call lists the
    // same unit twice.
    if (person == nullptr || record.IsMember(*person)) continue;
    record.units.emplace_back(person);
  }
}

void ChatRemoveMembers(CustomChannel& record, const GameArrayType& units) {
  const int count = std::min(units.Size(), kMaxRadioChannelUnitsPerCall);
  for (int i = 0; i < count; ++i) {
    EntityAI* const person = ChatPersonOf(units[i]);
    if (person == nullptr) continue;
    const auto found = std::find_if(record.units.begin(), record.units.end(),
                                    [person](const ObjectLink& unit) { return unit.Get() == person; });
    // Erasing the first match is enough, because ChatAddMembers does not store a person a second
    // time.
    if (found != record.units.end()) record.units.erase(found);
  }
}

// Shared body of the three say commands. The speaker is a single object or a pair [speaker,
// target]; the speech is a plain sound name or an array with the distance for titles and,
// optionally, the speed. Operand shapes are checked before the speaker is looked up, so a
// malformed operand is noticed even when nobody could speak.
GameValue SayWithFlag(GameState& state, const GameValue& speakerOperand, const GameValue& speech,
                  int threeD /* 0 no, 1 yes, 2 unless a camera effect */) {
  GameValue speakerValue = speakerOperand;
  GameValue targetValue;
  if (speakerOperand.GetType() == GameArray) {
    const GameArrayType& pair = speakerOperand.GetArray();
    if (!CheckArraySize(state, pair, 2) || !CheckType(state, pair[0], GameObject) ||
        !CheckType(state, pair[1], GameObject))
      return {};
    speakerValue = pair[0];
    targetValue = pair[1];
  }
  RString sound;
  float titlesDistance = kSayTitlesDistance;
  float speed = kSaySpeed;
  if (speech.GetType() == GameArray) {
    const GameArrayType& items = speech.GetArray();
    if (items.Size() < 2 || items.Size() > 3) {
      // The size is 0, 1 or more than 3 here, so this check against 2 cannot pass; its answer is
      // not needed because the command ends either way.
      CheckArraySize(state, items, 2);
      return {};
    }
    if (items.Size() == 3) {
      if (!CheckType(state, items[2], GameScalar)) return {};
      speed = items[2].GetScalar();
    }
    if (!CheckType(state, items[1], GameScalar) || !CheckType(state, items[0], GameString)) return {};
    // For example, ["hit", 50] sets the distance to 50 and leaves the speed at 1, while ["hit",
    // 50, 2] also sets the speed to 2.
    titlesDistance = items[1].GetScalar();
    sound = items[0].GetString();
  } else {
    sound = speech.GetString();
  }
  bool is3D = threeD == 1;
  if (threeD == 2) {
    World* const world = GetWorld();
    // In the undecided case a running camera effect makes the sound flat. With no effect, or with
    // no World at all, it is positional.
    is3D = world == nullptr || world->CurrentCameraEffect() == nullptr;
  }
  EntityAI* const speaker = ChatEntityOf(speakerValue);
  ScriptEntityAI* const unit = ChatScriptUnitOf(speakerValue);
  // A destroyed or unresolved speaker says nothing. The target is not tested, so it is passed as
  // null when there is no pair or its object does not resolve.
  if (speaker == nullptr || unit == nullptr || unit->IsDestroyed()) return {};
  TheScriptSpeech().Say(*speaker, sound, is3D, titlesDistance, speed, ChatEntityOf(targetValue));
  return {};
}

ScriptRadioMessage ChatRadioMessage(const GameValue& unit, const RString& wave) {
  ScriptRadioMessage message;
  message.wave = wave;
  // The sender is null for a unit without a brain. The message is still built, so a caller that
  // needs a sender must test for one beforehand.
  message.sender = ChatUnitWithBrain(unit);
  return message;
}

// The status line of a string or [text, colour class]; false for another
// array size.
bool ReadChatStatusLine(const GameValue& line, RString& text, RString& colorClass) {
  if (line.GetType() != GameArray) {
    // A plain string leaves the colour class untouched, so the caller's initial value stands.
    text = line.GetString();
    return true;
  }
  const GameArrayType& items = line.GetArray();
  if (items.Size() != 2) return false;
  text = items[0].GetString();
  colorClass = items[1].GetString();
  return true;
}

// The World's custom channels as the client's senders read them.
class WorldCustomChannelRecords final : public IRadioChannelRecords {
 public:
  // The index counts from 0 here, unlike the script numbers that ChatCustomRecord takes. The
  // answer points into this object and is overwritten by the next call, so a caller must finish
  // with one channel before asking for another.
  const CustomRadioChannel* Channel(int32_t index) override {
    if (index < 0 || index >= kChatCustomCount) return nullptr;
    const CustomChannel& record = CustomChannels()[static_cast<size_t>(index)];
    channel_.color = record.color;
    channel_.label = record.label.CStr();
    channel_.callSign = record.callSign.CStr();
    channel_.units.clear();
    for (const ObjectLink& unit : record.units) {
      // Links whose object is gone are left out, so the list sent can be shorter than the
      // record's.
      if (Object* const object = unit.Get()) channel_.units.push_back(object);
    }
    return &channel_;
  }

 private:
  CustomRadioChannel channel_;
};

// Script index 1 maps to the first custom channel itself, and index 10 to the first plus 9.
int32_t ChatChannelOfIndex(int32_t index) { return index + chat_channel::kFirstCustom - 1; }

}  // namespace
}  // namespace chat_radio_commands

using namespace chat_radio_commands;

ScriptChat& TheScriptChat() {
  static ScriptChat none;
  return installedScriptChat != nullptr ? *installedScriptChat : none;
}
// The previous pointer is handed back, so a caller can install a replacement for a while and then
// restore what was there. Passing null returns to the default object.
ScriptChat* InstallScriptChat(ScriptChat* chat) { return std::exchange(installedScriptChat, chat); }

bool ScriptRadio::CustomOn(int32_t index) {
  return index >= 1 && index <= kChatCustomCount && customOn_[index - 1];
}
void ScriptRadio::SetCustomOn(int32_t index, bool on) {
  if (index < 1 || index > kChatCustomCount) return;
  customOn_[index - 1] = on;
  // The World's radio counts channels from 0, so it gets index - 1. It is told on every valid
  // call, even when the state does not change.
  TheWorldRadio().SetCustomActive(index - 1, on);
}
ScriptRadio& TheScriptRadio() {
  static ScriptRadio none;
  return installedScriptRadio != nullptr ? *installedScriptRadio : none;
}
ScriptRadio* InstallScriptRadio(ScriptRadio* radio) { return std::exchange(installedScriptRadio, radio); }

ScriptSpeech& TheScriptSpeech() {
  static ScriptSpeech none;
  return installedScriptSpeech != nullptr ? *installedScriptSpeech : none;
}
ScriptSpeech* InstallScriptSpeech(ScriptSpeech* speech) { return std::exchange(installedScriptSpeech, speech); }

NetworkManager& ScriptChatNetwork::Manager() {
  // A manager held by this object takes precedence over the one of the process.
  return manager_ != nullptr ? *manager_ : GetNetworkManager();
}

void ScriptChatNetwork::SendRadioChannel(int32_t channel, int32_t kind) {
  NetworkManagerForwarding::Of(Manager()).Send([channel, kind](ClientSenders& senders) {
    // The records object lives inside the lambda, so it exists for the whole call that may read
    // the channel pointer it gives out.
    WorldCustomChannelRecords records;
    return senders.RadioChannel(channel, kind, records);
  });
}
bool ScriptChatNetwork::SendStatusChat(int32_t client, const RString& text, const RString& colorClass) {
  const int32_t player = PlayerOfClientId(client, Manager());
  // Player 0 stands for a client id that matches nobody, and nothing is sent.
  if (player == 0) return false;
  return NetworkManagerForwarding::Of(Manager()).SendStatusChat(player, text.CStr(), colorClass.CStr());
}
ScriptChatNetwork& TheScriptChatNetwork() {
  static ScriptChatNetwork process;
  return installedChatNetwork != nullptr ? *installedChatNetwork : process;
}
ScriptChatNetwork* InstallScriptChatNetwork(ScriptChatNetwork* network) {
  return std::exchange(installedChatNetwork, network);
}

GameValue Say(GameState* state, const GameValue& speaker, const GameValue& speech) {
  return SayWithFlag(*state, speaker, speech, 2);
}
GameValue Say2D(GameState* state, const GameValue& speaker, const GameValue& speech) {
  return SayWithFlag(*state, speaker, speech, 0);
}
GameValue Say3D(GameState* state, const GameValue& speaker, const GameValue& speech) {
  return SayWithFlag(*state, speaker, speech, 1);
}

GameValue GlobalChat(GameState*, const GameValue& unit, const GameValue& text) {
  EntityAI* const sender = ChatUnitWithBrain(unit);
  // Chat lines are dropped when the radio reports its channel as off.
  if (sender != nullptr && TheScriptRadio().GlobalOn())
    WriteUpperChatLine(chat_channel::kGlobal, sender, text.GetString());
  return {};
}

GameValue VehicleChat(GameState*, const GameValue& vehicle, const GameValue& text) {
  EntityAI* const sender = ChatUnitWithBrain(vehicle);
  // The operand has to be the vehicle itself and has to have a brain; a person sitting in it is
  // refused by the kind test.
  if (sender == nullptr || !sender->IsKindOf(NetworkObjectKind::Transport)) return {};
  if (TheScriptRadio().VehicleOn(*sender)) WriteUpperChatLine(chat_channel::kVehicle, sender, text.GetString());
  return {};
}

GameValue CustomChat(GameState*, const GameValue& unit, const GameValue& operand) {
  RString text;
  const int32_t index = ChatUsableCustomIndex(unit, operand, text);
  // Two conditions apply: membership of the speaker and the player in the record, and the radio's
  // own switch for that channel.
  if (index != 0 && TheScriptRadio().CustomOn(index))
    WriteUpperChatLine(ChatChannelOfIndex(index), ChatUnitWithBrain(unit), text);
  return {};
}

GameValue GlobalRadio(GameState*, const GameValue& unit, const GameValue& message) {
  // No sender is required here, unlike in the other radio commands: a unit without a brain still
  // queues its message, with a null sender.
  TheScriptRadio().EnqueueGlobal(ChatRadioMessage(unit, message.GetString()));
  return {};
}

GameValue VehicleRadio(GameState*, const GameValue& unit, const GameValue& message) {
  EntityAI* const sender = ChatUnitWithBrain(unit);
  if (sender == nullptr) return {};
  // The operand is the speaking unit and the vehicle is found from it. If the radio names no
  // vehicle for the unit, nothing is queued.
  if (EntityAI* const vehicle = TheScriptRadio().VehicleOf(*sender))
    TheScriptRadio().EnqueueVehicle(*vehicle, ChatRadioMessage(unit, message.GetString()));
  return {};
}

GameValue DirectSay(GameState*, const GameValue& unit, const GameValue& message) {
  // The queue belongs to the person behind the brain, so a unit whose brain belongs to somebody
  // else says nothing.
  if (EntityAI* const person = ChatPersonOf(unit))
    TheScriptRadio().EnqueueDirect(*person, ChatRadioMessage(unit, message.GetString()));
  return {};
}

GameValue CustomRadio(GameState*, const GameValue& unit, const GameValue& operand) {
  RString wave;
  const int32_t index = ChatUsableCustomIndex(unit, operand, wave);
  // The radio's switch is not asked here, as CustomChat does; membership in an active record is
  // enough to queue the message.
  if (index != 0) TheScriptRadio().EnqueueCustom(index, ChatRadioMessage(unit, wave));
  return {};
}

GameValue StatusChat(GameState*, const GameValue& line) {
  RString text;
  RString colorClass;
  if (!ReadChatStatusLine(line, text, colorClass)) return {};
  // The form of the operand picks the call: an array brings its own colour class, while a string
  // becomes an ordinary line of the status channel without a sender. Neither text is put into
  // upper case, unlike the lines that units speak.
  if (line.GetType() == GameArray) {
    TheScriptChat().AddStatusMessage(text, colorClass);
  } else {
    TheScriptChat().AddMessage(chat_channel::kStatus, nullptr, text);
  }
  return {};
}

GameValue StatusChatToPlayer(GameState*, const GameValue& player, const GameValue& line) {
  RString text;
  RString colorClass;
  if (!ReadChatStatusLine(line, text, colorClass)) return {};
  // The number is a client id, rounded to an integer. The answer of the send is dropped, so the
  // script does not learn whether the player was found.
  TheScriptChatNetwork().SendStatusChat(RoundToInt(player.GetScalar()), text, colorClass);
  return {};
}

GameValue SystemChat(GameState*, const GameValue& text) {
  TheScriptChat().AddMessage(chat_channel::kSystem, nullptr, text.GetString());
  return {};
}

GameValue ClearRadio(GameState*) {
  // This clears the chat; nothing here touches messages already queued on the radio.
  TheScriptChat().Clear();
  return {};
}

GameValue EnableRadio(GameState*, const GameValue& enabled) {
  if (World* const world = GetWorld()) world->SetRadioEnabled(enabled.GetBool());
  return {};
}

GameValue EnableSentences(GameState*, const GameValue& enabled) {
  if (World* const world = GetWorld()) world->SetSentencesEnabled(enabled.GetBool());
  return {};
}

// Turns an array of four numbers, red, green, blue and alpha, into one packed value. On failure
// argb keeps what the caller put there, and RadioChannelCreate relies on this for its default
// colour.
bool ScriptColorToArgb(GameState& state, const GameValue& color, int32_t& argb) {
  if (!CheckType(state, color, GameArray)) return false;
  const GameArrayType& items = color.GetArray();
  if (!CheckArraySize(state, items, 4)) return false;
  uint32_t channels[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (!CheckType(state, items[i], GameScalar)) return false;
    // Each part is clamped after scaling, so 1.5 ends as 255 and -1 as 0.
    channels[i] = static_cast<uint32_t>(std::clamp(RoundToInt(items[i].GetScalar() * 255.0f), 0, 255));
  }
  // The shifts are done on unsigned values because an alpha of 128 or more reaches the top bit.
  // [1, 0.2, 0, 1] gives 255, 51, 0, 255 and packs to 0xFFFF3300.
  argb = static_cast<int32_t>((channels[3] << 24) | (channels[0] << 16) | (channels[1] << 8) | channels[2]);
  return true;
}

// Claims a free custom channel on the server and gives its script number; 0 means that none was
// made, be it off the server, with all channels in use or with an array of the wrong size.
GameValue RadioChannelCreate(GameState* state, const GameValue& operand) {
  if (!TheWorldNetwork().IsServer()) return GameValue(0.0f);
  int32_t index = 0;
  // The loop ends at the first record not in use: with 1 and 2 active and 3 free, the answer is 3.
  for (int32_t i = 1; i <= kChatCustomCount && index == 0; ++i) {
    if (!ChatCustomRecord(i).active) index = i;
  }
  if (index == 0) return GameValue(0.0f);
  const GameArrayType& items = operand.GetArray();
  if (items.Size() != 4) return GameValue(0.0f);
  CustomChannel& record = ChatCustomRecord(index);
  const int32_t channel = ChatChannelOfIndex(index);
  // Opaque black stays in place when the colour operand cannot be read, and creation goes on with
  // it.
  int32_t color = static_cast<int32_t>(0xFF000000u);
  ScriptColorToArgb(*state, items[0], color);
  record.color = color;
  TheScriptChat().SetChannelColor(channel, color);
  // A label that is empty or no string leaves the record's present label alone.
  if (items[1].GetType() == GameString && !items[1].GetString().IsEmpty())
    record.label = CutBroadcastText(items[1].GetString());
  if (items[2].GetType() == GameString) record.callSign = CutBroadcastText(items[2].GetString());
  if (items[3].GetType() == GameArray) {
    // Entries that name no person are skipped, and even an empty list marks the record as in use.
    ChatAddMembers(record, items[3].GetArray());
    record.active = true;
  }
  TheScriptRadio().SetCustomOn(index, true);
  // Sent last, because the sender reads colour, label, call sign and units out of the record at
  // this moment.
  TheScriptChatNetwork().SendRadioChannel(channel, static_cast<int32_t>(RadioChannelPart::Create));
  return GameValue(static_cast<float>(index));
}

GameValue RadioChannelAdd(GameState*, const GameValue& indexValue, const GameValue& units) {
  const int32_t index = ChatCustomIndexOf(indexValue.GetScalar());
  if (index == 0) return {};
  ChatAddMembers(ChatCustomRecord(index), units.GetArray());
  // The switch also depends on the record being in use, so adding the player to an inactive record
  // does not turn the channel on.
  ChatUpdateCustomSwitch(index);
  TheScriptChatNetwork().SendRadioChannel(ChatChannelOfIndex(index), static_cast<int32_t>(RadioChannelPart::Units));
  return {};
}

GameValue RadioChannelRemove(GameState*, const GameValue& indexValue, const GameValue& units) {
  const int32_t index = ChatCustomIndexOf(indexValue.GetScalar());
  if (index == 0) return {};
  ChatRemoveMembers(ChatCustomRecord(index), units.GetArray());
  // Taking out the World's player switches the channel off for this machine, while the record
  // itself stays in use, even with no members left.
  ChatUpdateCustomSwitch(index);
  TheScriptChatNetwork().SendRadioChannel(ChatChannelOfIndex(index), static_cast<int32_t>(RadioChannelPart::Units));
  return {};
}

GameValue RadioChannelSetCallSign(GameState*, const GameValue& indexValue, const GameValue& callSign) {
  const int32_t index = ChatCustomIndexOf(indexValue.GetScalar());
  if (index == 0) return {};
  // An empty call sign is stored as it is, whereas an empty label gets a substitute.
  ChatCustomRecord(index).callSign = CutBroadcastText(callSign.GetString());
  TheScriptChatNetwork().SendRadioChannel(ChatChannelOfIndex(index),
                                          static_cast<int32_t>(RadioChannelPart::CallSign));
  return {};
}

GameValue RadioChannelSetLabel(GameState*, const GameValue& indexValue, const GameValue& label) {
  const int32_t index = ChatCustomIndexOf(indexValue.GetScalar());
  if (index == 0) return {};
  const RString text = label.GetString();
  if (text.IsEmpty()) {
    // A channel is thus not left without a label by this command: an empty text for channel 3
    // stores CUSTOM3.
    const std::string fallback = "CUSTOM" + std::to_string(index);
    ChatCustomRecord(index).label = fallback.c_str();
  } else {
    ChatCustomRecord(index).label = CutBroadcastText(text);
  }
  TheScriptChatNetwork().SendRadioChannel(ChatChannelOfIndex(index), static_cast<int32_t>(RadioChannelPart::Label));
  return {};
}
