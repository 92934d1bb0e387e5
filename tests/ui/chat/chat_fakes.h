/*
 * Gives the chat classes a world and a network that tests control through public fields. The
 * queries answer from flags, maps and lists that a test fills beforehand; the requests leave
 * counters, flags or, on the network side, lines in one ordered list of strings. Events go through
 * Broadcast, which notes chat lines and then calls the handlers a test has added. Entities are
 * held mostly as raw pointers, so the test keeps them alive with the Refs it gets from NewEntity.
 * Tests compare the recorded strings word for word, so a change of wording here has to be made
 * there too.
 */
#pragma once
// A World and a network for the chat that answer from plain fields and
// record what the chat asked of them.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "entities/entity.h"
#include "game/events/game_events.h"
#include "src/system/engine_events.h"
#include "ui/chat/chat_surroundings.h"

namespace chat_test {

// Makes an entity with no type or shape behind it, used for its identity alone. The caller has to
// keep the Ref, because the fakes store what Get() returns.
inline Ref<Entity> NewEntity() {
  return Ref<Entity>(new Entity(nullptr, nullptr, CreationRecord{}));
}

// The player's surroundings. As built, nobody is controlled, the player is on foot, no device is
// switched on and the clock stands at 0, so a test sets just what its rule depends on.
class FakeChatWorld : public ChatPlayerWorld {
 public:
  Entity* controlled = nullptr;
  bool inVehicle = false;
  // The custom channels are keyed by their own index here and in the maps below. Index 0 is chat
  // channel 6, so an entry for 2 concerns channel 8.
  std::set<int32_t> memberOfCustom;
  std::map<int32_t, uint32_t> customColors;
  Entity* realPlayerUnit = nullptr;
  int32_t realPlayerLifeState = 0;
  ChatVoiceDevices devices;
  // The devices the player carries or can reach. Listing a device here does not switch it on; that
  // takes an entry in switchedOn, which transmitters, public-address devices and megaphones share.
  std::set<const Entity*> switchedOn;
  std::set<int32_t> disabled;
  int chatChannelEvents = 0;
  std::vector<Entity*> crew;
  std::vector<Entity*> near;
  float lastNearRadius = 0.0f;
  std::map<int32_t, std::vector<Entity*>> customMembers;
  std::map<const Entity*, ChatSenderFacts> senders;
  std::map<int32_t, std::string> callSigns;
  ChatStamp now;
  // A chat event as it was broadcast. The texts are copied into strings, so the record outlives
  // the event.
  struct Heard {
    int32_t channel;
    std::string from;
    std::string text;
    std::string second;
  };
  std::vector<Heard> heard;

  Entity* ControlledEntity() override { return controlled; }
  bool InVehicle(const Entity&) override { return inVehicle; }
  bool IsCustomChannelMember(int32_t custom, const Entity&) override {
    return memberOfCustom.contains(custom);
  }
  // The life state is written even when there is no unit.
  Entity* RealPlayerUnit(int32_t& lifeState) override {
    lifeState = realPlayerLifeState;
    return realPlayerUnit;
  }
  void CollectVoiceDevices(const Entity&, ChatVoiceDevices& found) override { found = devices; }
  // The two numbers are fixed and are written for a switched-off item as well, so the result alone
  // says whether the item can be used.
  bool TransmitterTuning(const Entity& item, float& first, float& second) override {
    first = 91.3f;
    second = 1000.0f;
    return switchedOn.contains(&item);
  }
  // The id is the same for any device, which is why the tests look for "address 7".
  bool PublicAddressOn(const Entity& device, int32_t& id) override {
    id = 7;
    return switchedOn.contains(&device);
  }
  bool MegaphoneWorking(const Entity& item, float& first, float& second) override {
    first = 50.0f;
    second = 1.0f;
    return switchedOn.contains(&item);
  }
  // A custom channel without a colour returns false and leaves color as it was, so the caller can
  // fall back to another one.
  bool CustomChannelColor(int32_t custom, uint32_t& color) override {
    const auto found = customColors.find(custom);
    if (found == customColors.end()) return false;
    color = found->second;
    return true;
  }
  bool IsChannelDisabled(int32_t channel) override { return disabled.contains(channel); }
  void RaiseChatChannelEvent() override { ++chatChannelEvents; }
  // The recipients are added to what the list already holds, here and in the two methods that
  // follow.
  void VehicleCrew(const Entity&, std::vector<Entity*>& recipients) override {
    recipients.insert(recipients.end(), crew.begin(), crew.end());
  }
  // The radius is noted but does not filter: everyone in near is returned whatever the distance.
  void PlayersNear(const Entity&, float radius, std::vector<Entity*>& recipients) override {
    lastNearRadius = radius;
    recipients.insert(recipients.end(), near.begin(), near.end());
  }
  void CustomChannelMembers(int32_t custom, std::vector<Entity*>& recipients) override {
    // An index without an entry gets an empty list and thus has no members.
    const std::vector<Entity*>& members = customMembers[custom];
    recipients.insert(recipients.end(), members.begin(), members.end());
  }
  ChatSenderFacts SenderFacts(const Entity& sender) override {
    const auto found = senders.find(&sender);
    return found != senders.end() ? found->second : ChatSenderFacts{};
  }
  std::string CallSign(int32_t custom, const Entity&) override { return callSigns[custom]; }
  // The angle brackets show in a label which part came from the string table, as in "<STR_DRIVER>
  // (Annie)".
  std::string Localized(const char* key) override { return std::string("<") + key + ">"; }
  ChatStamp Now() override { return now; }
  // The line is noted before the handlers run. When a handler adds chat lines of its own, their
  // events come through here nested, and heard keeps the outer line ahead of them. A handler must
  // not add to handlers, since the loop is walking that list.
  void Broadcast(const zrn::Event& event) override {
    if (const auto* chat = dynamic_cast<const game::ChatMessageEvent*>(&event)) {
      heard.push_back({chat->channel, std::string(chat->from), std::string(chat->text),
                       std::string(chat->secondText)});
    }
    for (const auto& handler : handlers) handler(event);
  }
  std::vector<std::function<void(const zrn::Event&)>> handlers;

  bool scriptGameClient = false;
  bool uiRunning = false;
  bool voiceSpeakers = false;
  // The transparent comparison lets find take the string_view without building a string.
  std::map<std::string, uint32_t, std::less<>> styles;
  int styleLookups = 0;
  bool voiceToggled = false;
  int voiceEnds = 0;
  std::vector<int32_t> voiceStates;

  bool IsScriptGameClient() override { return scriptGameClient; }
  bool IsUIRunning() override { return uiRunning; }
  bool ShowsVoiceSpeakers() override { return voiceSpeakers; }
  bool StyleColor(std::string_view style, uint32_t& color) override {
    // Failed lookups count as well, so a test can see whether they are repeated.
    ++styleLookups;
    const auto found = styles.find(style);
    if (found == styles.end()) return false;
    color = found->second;
    return true;
  }
  bool VoiceToggled() override { return voiceToggled; }
  void ClearVoiceToggle() override { voiceToggled = false; }
  // Ends the transmission but leaves the toggle alone, which is cleared by a call of its own.
  void EndVoiceTransmission() override {
    ++voiceEnds;
    transmitting = false;
  }
  bool VoiceTransmissionRunning() override { return transmitting; }
  // Both flags are set here: a push-to-talk key starts with toggled false, the voice toggle with
  // true.
  void BeginVoiceTransmission(bool toggled) override {
    transmitting = true;
    voiceToggled = toggled;
  }
  // What the world considers a running transmission. The network has a flag of the same name that
  // tests set separately, and the two are not linked.
  bool transmitting = false;
};

// The network side. Requests are appended to calls in the order they arrive, so a test can check
// the order as well as the content, and clears the list when it wants to look at a single step.
class FakeChatNetwork : public ChatNetwork {
 public:
  int32_t clientState = 0;
  bool hasServer = false;
  bool globalAllowed = false;
  std::string localName = "Local";
  std::map<int32_t, std::string> identities;
  std::vector<std::string> calls;
  std::vector<Entity*> transmitterRecipients;
  float megaphoneRange = 30.0f;

  int32_t ClientState() override { return clientState; }
  bool HasServer() override { return hasServer; }
  bool GlobalChatAllowed() override { return globalAllowed; }
  std::string LocalPlayerName() override { return localName; }
  // An unknown player returns false and leaves name untouched; the label then uses the name from
  // the sender's facts.
  bool IdentityName(int32_t player, std::string& name) override {
    const auto found = identities.find(player);
    if (found == identities.end()) return false;
    name = found->second;
    return true;
  }
  std::vector<ChatIdentity> players;
  // Player ids link the fields below with players. The local player's talking is read from
  // transmitting, that of the others from talking.
  int32_t localId = 0;
  bool transmitting = false;
  std::set<int32_t> talking;
  std::map<int32_t, int32_t> voiceChannels;

  void Identities(std::vector<ChatIdentity>& found) override { found = players; }
  int32_t LocalPlayerId() override { return localId; }
  bool IsTransmitting() override { return transmitting; }
  bool IsPlayerTalking(int32_t player) override { return talking.contains(player); }
  // A player without an entry has no voice channel to report, which differs from an entry of 0,
  // the direct channel.
  bool PlayerVoiceChannel(int32_t player, int32_t& voiceChannel) override {
    const auto found = voiceChannels.find(player);
    if (found == voiceChannels.end()) return false;
    voiceChannel = found->second;
    return true;
  }
  void StopVoiceTransmission() override { calls.push_back("stop voice"); }
  void SetVoiceState(int32_t state) override {
    calls.push_back("voice state " + std::to_string(state));
  }
  void SetVoiceTransmission(bool on) override {
    calls.push_back(on ? "transmit on" : "transmit off");
  }
  // The tuning is not recorded, so a test can see that the call was made but not with which
  // values.
  void TuneTransmitter(float, float) override { calls.push_back("tune"); }
  void SelectPublicAddress(int32_t id) override {
    calls.push_back("address " + std::to_string(id));
  }
  void SetMegaphoneParameters(float, float) override { calls.push_back("megaphone"); }
  void SetVoiceChannel(int32_t channel) override {
    calls.push_back("voice " + std::to_string(channel));
  }
  void TransmitterRecipients(const Entity&, int32_t, std::vector<Entity*>& recipients) override {
    recipients.insert(recipients.end(), transmitterRecipients.begin(), transmitterRecipients.end());
  }
  // Adds nobody, so the public-address channel has no recipients in these tests.
  void PublicAddressRecipients(const Entity&, int32_t, std::vector<Entity*>&) override {}
  float MegaphoneRange(const Entity&, int32_t) override { return megaphoneRange; }
  // The number of recipients is recorded and not who they are: "chat 5 to 1 hello" is one
  // recipient on the direct channel.
  void SendChat(int32_t channel, Entity&, std::span<Entity* const> recipients,
                std::string_view text) override {
    calls.push_back("chat " + std::to_string(channel) + " to " + std::to_string(recipients.size()) +
                    " " + std::string(text));
  }
  void SendTransmitterChat(std::string_view text) override {
    calls.push_back("transmitter " + std::string(text));
  }
  void SendChatWithoutUnit(int32_t channel, std::string_view text) override {
    calls.push_back("unitless " + std::to_string(channel) + " " + std::string(text));
  }
  void SendServerCommand(std::string_view text) override {
    calls.push_back("command " + std::string(text));
  }
  void SendRadioChat(int32_t channel, Entity*, std::span<Entity* const> recipients,
                     std::string_view text, std::string_view) override {
    calls.push_back("radio " + std::to_string(channel) + " to " +
                    std::to_string(recipients.size()) + " " + std::string(text));
  }
  void SendRadioChatWave(int32_t channel, std::span<Entity* const> recipients,
                         std::string_view text, Entity*, std::string_view) override {
    calls.push_back("wave " + std::to_string(channel) + " to " + std::to_string(recipients.size()) +
                    " " + std::string(text));
  }
};

}  // namespace chat_test
