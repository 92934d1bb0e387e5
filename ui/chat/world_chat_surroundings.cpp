/*
 * Answers the chat's two interfaces from the live game: WorldChatPlayer from the World, the
 * persons' brains, the custom channel table and the config, NetworkManagerChat from the network
 * manager. The methods look these up anew on every call instead of keeping pointers, so a World
 * that comes or goes between calls is noticed. Recipients are gathered as raw entity pointers by
 * the World side or the network side, and the send methods turn them into network objects just
 * before sending.
 */
#include "ui/chat/world_chat_surroundings.h"

#include "app/difficulty.h"
#include "app/startup_options.h"
#include "banks/stringtable/stringtable_set.h"
#include "bindings/scripting/game_mission_session.h"
#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "config/readers/color_readers.h"
#include "core/clock.h"
#include "core/time.h"
#include "entities/person.h"
#include "entities/person_brain.h"
#include "game/inventory/item_transmitter.h"
#include "game/weapons/item_megaphone.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "network/messages/player_identity.h"
#include "src/system/engine.h"
#include "ui/chat/chat_channels.h"
#include "unitai/ai_brain.h"
#include "vehicles/transport/transport.h"
#include "world/custom_radio_channels.h"
#include "world/game_globals.h"
#include "world/radio_text.h"
#include "world/world.h"
#include "world/world_script_host.h"

namespace {

// The kind test is what makes the static_cast valid; other entities give null.
const Person* PersonOf(const Entity& entity) {
  return entity.IsKindOf(NetworkObjectKind::Person) ? static_cast<const Person*>(&entity) : nullptr;
}

// Walks from person to brain to unit to vehicle, and a gap at any link gives null. A person
// without a unit therefore counts as on foot, and an entity that is not a person has no vehicle
// here.
Transport* VehicleOf(const Entity& entity) {
  const Person* const person = PersonOf(entity);
  const PersonBrain* const brain = person != nullptr ? person->Brain() : nullptr;
  const AIBrain* const unit = brain != nullptr ? brain->Unit() : nullptr;
  return unit != nullptr ? unit->GetVehicleIn() : nullptr;
}

const ItemTransmitter* TransmitterOf(const Entity& entity) {
  return entity.IsKindOf(NetworkObjectKind::ItemTransmitter)
             ? static_cast<const ItemTransmitter*>(&entity)
             : nullptr;
}

NetworkManagerForwarding Network() {
  return NetworkManagerForwarding::Of(GetNetworkManager());
}

// Copies the pointers one by one because a span of Entity* cannot be viewed as one of
// NetworkObject*. Order and count stay the same.
std::vector<NetworkObject*> NetworkObjectsOf(std::span<Entity* const> entities) {
  return std::vector<NetworkObject*>(entities.begin(), entities.end());
}

}  // namespace

Entity* WorldChatPlayer::ControlledEntity() {
  const World* const world = GetWorld();
  return world != nullptr ? world->GetPlayerOn() : nullptr;
}

bool WorldChatPlayer::InVehicle(const Entity& entity) {
  return VehicleOf(entity) != nullptr;
}

bool WorldChatPlayer::IsCustomChannelMember(int32_t custom, const Entity& entity) {
  // The interface counts custom channels from 0, while this check wants the chat channel number,
  // so the offset that ChatList::LoadConfig subtracts is added back.
  return CustomChannelAvailable(custom + chat_channel::kFirstCustom, &entity);
}

// The life state is meaningful only when the result is not null; without a World or a player the
// radio is not even asked.
Entity* WorldChatPlayer::RealPlayerUnit(int32_t& lifeState) {
  const World* const world = GetWorld();
  Entity* const player = world != nullptr ? world->GetRealPlayer() : nullptr;
  if (player == nullptr || !TheWorldRadio().RealPlayerUnit(player, lifeState)) return nullptr;
  return player;
}

// Adds to what the caller's devices already hold and clears nothing. Every transmitter that passes
// the test is collected, but only the first megaphone that is on: if the walk meets one switched
// off and then one switched on, the second is taken.
void WorldChatPlayer::CollectVoiceDevices(const Entity& controlled, ChatVoiceDevices& devices) {
  if (!controlled.IsKindOf(NetworkObjectKind::EntityAI)) return;
  // The inventory is listed through a non-const entity and the items are kept as non-const
  // references, hence the cast.
  auto& owner = const_cast<EntityAI&>(static_cast<const EntityAI&>(controlled));
  for (EntityAI* const item : owner.ListInventory(EntityAI::Enumeration::kPreOrder)) {
    // The listing can contain the owner itself, which is not one of its own devices.
    if (item == &owner) continue;
    if (const ItemTransmitter* const transmitter = TransmitterOf(*item)) {
      // Both the radio state and the item itself have to be on. A transmitter that fails this is
      // simply passed over.
      if (transmitter->State().IsOn() && transmitter->IsOn())
        devices.transmitters.emplace_back(item);
    } else if (item->IsKindOf(NetworkObjectKind::ItemMegaphone) && devices.megaphone.IsNull() &&
               static_cast<const ItemMegaphone*>(item)->IsOn()) {
      devices.megaphone = Ref<Entity>(item);
    }
  }
}

bool WorldChatPlayer::TransmitterTuning(const Entity& item, float& first, float& second) {
  const ItemTransmitter* const transmitter = TransmitterOf(item);
  // Tests the radio state alone, not the item's own IsOn as the collecting walk does. On false
  // both outputs stay as they were.
  if (transmitter == nullptr || !transmitter->State().IsOn()) return false;
  first = transmitter->State().Frequency();
  second = transmitter->State().Range();
  return true;
}

bool WorldChatPlayer::PublicAddressOn(const Entity& device, int32_t& id) {
  return false;
}

bool WorldChatPlayer::MegaphoneWorking(const Entity& item, float& first, float& second) {
  if (!item.IsKindOf(NetworkObjectKind::ItemMegaphone)) return false;
  const auto& megaphone = static_cast<const ItemMegaphone&>(item);
  if (!megaphone.IsOn()) return false;
  const auto* const type = static_cast<const ItemMegaphoneType*>(megaphone.GetType());
  // An item without a type falls back to the default range and gain, so a megaphone that is on
  // always yields both values.
  first = type != nullptr ? type->Range() : ItemMegaphoneType::kDefaultRange;
  second = type != nullptr ? type->Gain() : ItemMegaphoneType::kDefaultGain;
  return true;
}

bool WorldChatPlayer::CustomChannelColor(int32_t custom, uint32_t& color) {
  const CustomChannel& channel = CustomChannels()[static_cast<size_t>(CustomRadioIndex(custom))];
  // An inactive channel leaves the colour unwritten; ChatList::LoadConfig then uses the global
  // channel's colour.
  if (!channel.active) return false;
  color = static_cast<uint32_t>(channel.color);
  return true;
}

bool WorldChatPlayer::IsChannelDisabled(int32_t channel) {
  return game::TheDisabledChatChannels().IsDisabled(channel);
}

void WorldChatPlayer::RaiseChatChannelEvent() {
  if (World* const world = GetWorld()) world->RaiseChatChannelEvent();
}

// Adds nobody when the sender is on foot. The sender is not left out, so a living sender found
// among the crew becomes a recipient too.
void WorldChatPlayer::VehicleCrew(const Entity& sender, std::vector<Entity*>& recipients) {
  const Transport* const vehicle = VehicleOf(sender);
  if (vehicle == nullptr) return;
  vehicle->FindCrew([&recipients](Person& person) {
    const PersonBrain* const brain = person.Brain();
    if (brain != nullptr && brain->Unit() != nullptr && brain->lifeState != kChatDeadLifeState) {
      recipients.push_back(&person);
    }
    // False for each person, because the callback gathers the crew instead of picking one member.
    return false;
  });
}

// Measures in three dimensions, so height counts. The recipients are raw pointers and do not keep
// the persons alive once the local references are gone.
void WorldChatPlayer::PlayersNear(const Entity& sender, float radius,
                                  std::vector<Entity*>& recipients) {
  const World* const world = GetWorld();
  if (world == nullptr) return;
  std::vector<Ref<Entity>> players;
  world->GetPlayerPersons(players);
  const Vector3 centre = sender.GetVisualState().Position();
  for (const Ref<Entity>& player : players) {
    // Compares squares to spare the root, and the edge is included: with a radius of 20, an offset
    // of (12, 0, 16) gives 144 + 256 = 400, which is not above 400.
    if ((player->GetVisualState().Position() - centre).SquaredSize() > radius * radius) continue;
    // Checks the whole list, so persons the caller put in beforehand are not added twice.
    if (std::find(recipients.begin(), recipients.end(), player.Get()) == recipients.end()) {
      recipients.push_back(player.Get());
    }
  }
}

void WorldChatPlayer::CustomChannelMembers(int32_t custom, std::vector<Entity*>& recipients) {
  const CustomChannel& channel = CustomChannels()[static_cast<size_t>(CustomRadioIndex(custom))];
  for (const ObjectLink& unit : channel.units) {
    // A link that gives no object is skipped, as is a member that is not a person.
    if (Object* const member = unit.Get()) {
      if (member->IsKindOf(NetworkObjectKind::Person))
        recipients.push_back(static_cast<Person*>(member));
    }
  }
}

ChatSenderFacts WorldChatPlayer::SenderFacts(const Entity& sender) {
  ChatSenderFacts facts;
  const Person* const person = PersonOf(sender);
  if (person == nullptr) return facts;
  facts.hasPerson = true;
  facts.personName = person->GetPersonName();
  // The network player id comes first: a person with id 37 gives 37, the real player without an id
  // gives 1, and anyone else 0.
  facts.playerId = person->HasPlayerId() ? person->RemotePlayer() : person->IsRealPlayer() ? 1 : 0;
  if (const Transport* const vehicle = VehicleOf(sender)) {
    facts.inVehicle = true;
    // Compares identities, so other crew members are in the vehicle without driving it.
    facts.drives = vehicle->Driver() == person;
    facts.aircraft = std::string_view(vehicle->GetControllerClassName()) == "Aircraft";
  }
  return facts;
}

std::string WorldChatPlayer::CallSign(int32_t custom, const Entity& sender) {
  const CustomChannel& channel = CustomChannels()[static_cast<size_t>(CustomRadioIndex(custom))];
  const RadioSenderFacts facts = TheRadioSenders().Facts(sender);
  return FormatCallSign(channel, &facts);
}

std::string WorldChatPlayer::Localized(const char* key) {
  const RString text = FindLocalizedText(key);
  // A key without a text is returned itself, so a label shows "STR_DRIVER" instead of nothing.
  return text.IsNull() ? std::string(key) : std::string(text.CStr());
}

ChatStamp WorldChatPlayer::Now() {
  ChatStamp stamp;
  stamp.date = TheGameGlobals().clock;
  // Goes through 64 bits so that a count past 32 bits wraps: 4294967796 becomes 500. Casting a
  // floating-point value that large straight to 32 bits would be undefined. Ages have to be taken
  // as unsigned differences to survive the wrap.
  stamp.realMs = static_cast<uint32_t>(static_cast<uint64_t>(GetPerformanceTime(1000.0)));
  stamp.gameMs = static_cast<uint32_t>(GlobalGameTime.Milliseconds());
  return stamp;
}

void WorldChatPlayer::Broadcast(const zrn::Event& event) {
  // Without an engine the event is dropped; ChatList has stored the line by then, so only the
  // announcement is lost.
  if (zrn::Engine* const engine = zrn::GetEngine()) engine->BroadcastEvent(event);
}

bool WorldChatPlayer::IsScriptGameClient() {
  return TheWorldScriptHost().IsGameClient();
}

bool WorldChatPlayer::ShowsVoiceSpeakers() {
  for (int index = 0; index < kDifficultyFlagCount; ++index) {
    // The flag is found by name, so its position in the table may change; if the name is absent,
    // speakers are not listed.
    if (std::string_view(kDifficultyFlagNames[index]) == "VonID") {
      return TheDifficultySettings().GetDifficultyFlag(index);
    }
  }
  return false;
}

// Looks in the default layout even when the list was loaded from another class. On false the
// colour stays unwritten.
bool WorldChatPlayer::StyleColor(std::string_view style, uint32_t& color) {
  const ParamEntryPtr layout = GlobalConfig().FindEntry("RscChatListDefault");
  if (!layout) return false;
  // Copied into a string because a string_view need not end in a null character, which the lookup
  // by C string needs.
  const ParamEntryPtr entry = layout->FindEntry(std::string(style).c_str());
  if (!entry || !entry->IsArray()) return false;
  PackedColor packed;
  PackedColorFromConfig(*entry, packed);
  color = packed.value;
  return true;
}

int32_t NetworkManagerChat::ClientState() {
  return Network().GetClientState();
}

bool NetworkManagerChat::HasServer() {
  return GetNetworkManager().Server() != nullptr;
}

std::string NetworkManagerChat::LocalPlayerName() {
  std::string name;
  // IdentityName writes the name only when it finds an identity; otherwise the name from the
  // launch settings is used.
  if (IdentityName(Network().GetLocalPlayerId(), name)) return name;
  return TheLaunchSettings().playerName;
}

bool NetworkManagerChat::IdentityName(int32_t player, std::string& name) {
  const PlayerIdentity* const identity = Network().FindIdentity(player);
  if (identity == nullptr) return false;
  name = identity->name.CStr();
  return true;
}

// Appends without clearing, so a caller that reuses its vector has to empty it first. Without an
// identity list nothing is added.
void NetworkManagerChat::Identities(std::vector<ChatIdentity>& players) {
  const std::vector<PlayerIdentity>* const identities = Network().GetIdentities();
  if (identities == nullptr) return;
  for (const PlayerIdentity& identity : *identities)
    players.push_back({identity.dpnid, identity.name.CStr()});
}

int32_t NetworkManagerChat::LocalPlayerId() {
  return Network().GetLocalPlayerId();
}

bool NetworkManagerChat::IsPlayerTalking(int32_t player) {
  bool speaking = false;
  // Filled because the call reports two flags; only the first decides whether the player is
  // talking.
  bool second = false;
  Network().GetPlayerVoiceState(player, speaking, second);
  return speaking;
}

void NetworkManagerChat::StopVoiceTransmission() {
  Network().StopVoiceCapture();
}

void NetworkManagerChat::SetVoiceChannel(int32_t chatChannel) {
  Network().SetVoiceChannel(chatChannel);
}

void NetworkManagerChat::SendChat(int32_t channel, Entity& sender,
                                  std::span<Entity* const> recipients, std::string_view text) {
  const std::vector<NetworkObject*> units = NetworkObjectsOf(recipients);
  // The lambda holds the arguments and the local vector by reference, so it must run before this
  // method returns. The same goes for the other sends below.
  Network().Send(
      [&](ClientSenders& senders) { return senders.Chat(channel, &sender, units, text); });
}

void NetworkManagerChat::SendTransmitterChat(std::string_view text) {
  // The frequency travels with the tuned transmitter; a process without one
  // sends on none.
  Network().Send([&](ClientSenders& senders) { return senders.TransmitterChat(0.0f, text); });
}

void NetworkManagerChat::SendChatWithoutUnit(int32_t channel, std::string_view text) {
  Network().Send([&](ClientSenders& senders) { return senders.ChatToChannel(channel, text); });
}

void NetworkManagerChat::SendServerCommand(std::string_view text) {
  Network().ServerCommand(std::string(text));
}

void NetworkManagerChat::SendRadioChat(int32_t channel, Entity* sender,
                                       std::span<Entity* const> recipients, std::string_view text,
                                       std::string_view extra) {
  const std::vector<NetworkObject*> units = NetworkObjectsOf(recipients);
  Network().Send([&](ClientSenders& senders) {
    // Passes an empty sentence, so the message carries only the text and the extra string.
    return senders.RadioChat(channel, sender, units, text, NetworkSentence{}, extra);
  });
}

void NetworkManagerChat::SendRadioChatWave(int32_t channel, std::span<Entity* const> recipients,
                                           std::string_view text, Entity* sender,
                                           std::string_view wave) {
  const std::vector<NetworkObject*> units = NetworkObjectsOf(recipients);
  Network().Send([&](ClientSenders& senders) {
    // The sender call takes the wave before the text, the reverse of this method's order. Both are
    // string views, so swapping them would still compile.
    return senders.RadioChatWave(channel, units, wave, sender, text);
  });
}
