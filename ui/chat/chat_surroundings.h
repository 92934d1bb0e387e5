#pragma once
// What the chat reads of the World, the player and the network manager, and
// what it asks the network to send: two narrow interfaces, so that the
// channel rules, the message labels and the sends stay apart from the
// layers that answer them. The process gives the chat the World's and the
// network manager's; tests give their own.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ref_count.h"
#include "entities/entity.h"
#include "world/clock.h"

namespace zrn {
class Event;
}

// When a line was added: the in-game date and the two 32-bit clocks.
struct ChatStamp {
  Clock date;
  uint32_t realMs = 0;
  uint32_t gameMs = 0;
};

// A sender as a chat label reads it.
struct ChatSenderFacts {
  // Without a person the sender gives no label.
  bool hasPerson = false;
  std::string personName;
  // 0: not a player; 1: this process's own player.
  int32_t playerId = 0;
  bool inVehicle = false;
  bool drives = false;
  bool aircraft = false;
  // The vehicle's name of the sender's crew position; empty when none.
  std::string crewPositionName;
};

// The player's voice devices, as a device walk of the controlled entity
// finds them.
struct ChatVoiceDevices {
  std::vector<Ref<Entity>> transmitters;
  Ref<Entity> megaphone;
  Ref<Entity> publicAddress;
};

class ChatPlayerWorld {
 public:
  virtual ~ChatPlayerWorld() = default;

  // The entity the player controls; null when none.
  virtual Entity* ControlledEntity() = 0;
  // The entity's person sits in a vehicle.
  virtual bool InVehicle(const Entity& entity) = 0;
  // Custom channel 0 to 9 exists and the entity is one of its members.
  virtual bool IsCustomChannelMember(int32_t custom, const Entity& entity) = 0;
  // The real player's person with an AI unit, and the unit's life state;
  // null without one.
  virtual Entity* RealPlayerUnit(int32_t& lifeState) = 0;

  // Switched-on, powered, working transmitters, a switched-on megaphone and
  // the public-address device of the entity.
  virtual void CollectVoiceDevices(const Entity& controlled, ChatVoiceDevices& devices) = 0;
  // A transmitter whose radio state is switched on gives its two tuning
  // values; false otherwise.
  virtual bool TransmitterTuning(const Entity& item, float& first, float& second) = 0;
  virtual bool PublicAddressOn(const Entity& device, int32_t& id) = 0;
  virtual bool MegaphoneWorking(const Entity& item, float& first, float& second) = 0;

  // The colour of custom channel 0 to 9; false when the channel does not
  // exist.
  virtual bool CustomChannelColor(int32_t custom, uint32_t& color) = 0;
  // The channels the mission disabled.
  virtual bool IsChannelDisabled(int32_t channel) = 0;
  virtual void RaiseChatChannelEvent() = 0;

  // The recipients of a channel, persons: the living crew of the sender's
  // vehicle, the players' persons within the radius of the sender's person,
  // the members of custom channel 0 to 9.
  virtual void VehicleCrew(const Entity& sender, std::vector<Entity*>& recipients) = 0;
  virtual void PlayersNear(const Entity& sender, float radius,
                           std::vector<Entity*>& recipients) = 0;
  virtual void CustomChannelMembers(int32_t custom, std::vector<Entity*>& recipients) = 0;

  virtual ChatSenderFacts SenderFacts(const Entity& sender) = 0;
  // The custom channel's call sign ("%UNIT_SIDE" when it has none),
  // expanded for the sender.
  virtual std::string CallSign(int32_t custom, const Entity& sender) = 0;
  // A stringtable text ("STR_DRIVER", "STR_PILOT").
  virtual std::string Localized(const char* key) = 0;

  virtual ChatStamp Now() = 0;
  // Synchronously to every engine event handler and module.
  virtual void Broadcast(const zrn::Event& event) = 0;

  // --- drawing and voice ---
  // The game is a client of the newer script game, whose scripts draw the
  // chat.
  virtual bool IsScriptGameClient() = 0;
  virtual bool IsUIRunning() = 0;
  // The difficulty flag "VonID": voice speakers are listed.
  virtual bool ShowsVoiceSpeakers() = 0;
  // The colour entry of the style in "RscChatListDefault"; false when none.
  virtual bool StyleColor(std::string_view style, uint32_t& color) = 0;
  // The World's voice-toggle flag and its voice transmission marker.
  virtual bool VoiceToggled() = 0;
  virtual void ClearVoiceToggle() = 0;
  virtual void EndVoiceTransmission() = 0;
  virtual bool VoiceTransmissionRunning() = 0;
  // The marker made; toggled: by the voice toggle, not a push-to-talk key.
  virtual void BeginVoiceTransmission(bool toggled) = 0;
};

// A player the network manager knows.
struct ChatIdentity {
  int32_t id = 0;
  std::string name;
};

class ChatNetwork {
 public:
  virtual ~ChatNetwork() = default;

  // The local client's connection state: 0 without a client, 10 in game.
  virtual int32_t ClientState() = 0;
  virtual bool HasServer() = 0;
  virtual bool GlobalChatAllowed() = 0;
  // The local player's network identity's name, or the profile's player
  // name when there is none.
  virtual std::string LocalPlayerName() = 0;
  // The player name of the identity with the id; false when none.
  virtual bool IdentityName(int32_t player, std::string& name) = 0;

  virtual void Identities(std::vector<ChatIdentity>& players) = 0;
  virtual int32_t LocalPlayerId() = 0;
  // The local player's own transmission, another player's talking and
  // voice channel (false: the manager has none for the player).
  virtual bool IsTransmitting() = 0;
  virtual bool IsPlayerTalking(int32_t player) = 0;
  virtual bool PlayerVoiceChannel(int32_t player, int32_t& voiceChannel) = 0;
  virtual void StopVoiceTransmission() = 0;
  // 1 or 2, stamped with the current time.
  virtual void SetVoiceState(int32_t state) = 0;
  virtual void SetVoiceTransmission(bool on) = 0;

  virtual void TuneTransmitter(float first, float second) = 0;
  virtual void SelectPublicAddress(int32_t id) = 0;
  virtual void SetMegaphoneParameters(float first, float second) = 0;
  virtual void SetVoiceChannel(int32_t chatChannel) = 0;

  // Recipients of the voice-device channels, persons.
  virtual void TransmitterRecipients(const Entity& sender, int32_t channel,
                                     std::vector<Entity*>& recipients) = 0;
  virtual void PublicAddressRecipients(const Entity& sender, int32_t channel,
                                       std::vector<Entity*>& recipients) = 0;
  virtual float MegaphoneRange(const Entity& sender, int32_t channel) = 0;

  virtual void SendChat(int32_t channel, Entity& sender, std::span<Entity* const> recipients,
                        std::string_view text) = 0;
  virtual void SendTransmitterChat(std::string_view text) = 0;
  virtual void SendChatWithoutUnit(int32_t channel, std::string_view text) = 0;
  virtual void SendServerCommand(std::string_view text) = 0;
  virtual void SendRadioChat(int32_t channel, Entity* sender, std::span<Entity* const> recipients,
                             std::string_view text, std::string_view extra) = 0;
  virtual void SendRadioChatWave(int32_t channel, std::span<Entity* const> recipients,
                                 std::string_view text, Entity* sender, std::string_view wave) = 0;
};
