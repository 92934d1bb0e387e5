/*
 * Two adapters behind which the chat code reaches the running process: WorldChatPlayer implements
 * ChatPlayerWorld and NetworkManagerChat implements ChatNetwork, so the chat depends on the two
 * base interfaces alone. Answers come back as return values, through reference parameters or as
 * entries in a caller's vector. WorldChatPlayer carries two voice flags that its inline methods
 * set and read, while NetworkManagerChat declares no data, and its inline methods give fixed
 * answers or ignore the call.
 */
#pragma once
// The chat's surroundings in the process: the World's player, persons,
// custom channels and clock, the game's disabled channels and the engine's
// event broadcast; and the network manager's client and sends.
//
// What the network manager does not offer yet (the client's global-chat
// permission, the voice devices' tuning, the device channels' recipients)
// answers as a process without such devices would.

#include "ui/chat/chat_surroundings.h"

// Apart from the two voice flags the class declares no data, so whatever it reports of the world
// is not held in a member here between calls.
class WorldChatPlayer final : public ChatPlayerWorld {
 public:
  Entity* ControlledEntity() override;
  bool InVehicle(const Entity& entity) override;
  bool IsCustomChannelMember(int32_t custom, const Entity& entity) override;
  Entity* RealPlayerUnit(int32_t& lifeState) override;
  void CollectVoiceDevices(const Entity& controlled, ChatVoiceDevices& devices) override;
  bool TransmitterTuning(const Entity& item, float& first, float& second) override;
  bool PublicAddressOn(const Entity& device, int32_t& id) override;
  bool MegaphoneWorking(const Entity& item, float& first, float& second) override;
  bool CustomChannelColor(int32_t custom, uint32_t& color) override;
  bool IsChannelDisabled(int32_t channel) override;
  void RaiseChatChannelEvent() override;
  void VehicleCrew(const Entity& sender, std::vector<Entity*>& recipients) override;
  void PlayersNear(const Entity& sender, float radius, std::vector<Entity*>& recipients) override;
  void CustomChannelMembers(int32_t custom, std::vector<Entity*>& recipients) override;
  ChatSenderFacts SenderFacts(const Entity& sender) override;
  std::string CallSign(int32_t custom, const Entity& sender) override;
  std::string Localized(const char* key) override;
  ChatStamp Now() override;
  void Broadcast(const zrn::Event& event) override;
  bool IsScriptGameClient() override;
  // The server's World runs no user interface.
  bool IsUIRunning() override { return false; }
  bool ShowsVoiceSpeakers() override;
  bool StyleColor(std::string_view style, uint32_t& color) override;
  bool VoiceToggled() override { return voiceToggled_; }
  // Drops the toggle alone: a running transmission goes on, and VoiceTransmissionRunning() still
  // answers true.
  void ClearVoiceToggle() override { voiceToggled_ = false; }
  // Leaves the toggle as it was. After BeginVoiceTransmission(true) and this call, VoiceToggled()
  // is still true until ClearVoiceToggle() or a new begin with false.
  void EndVoiceTransmission() override { transmitting_ = false; }
  bool VoiceTransmissionRunning() override { return transmitting_; }
  // Overwrites both flags, so a second begin needs no end before it: begin(true) followed by
  // begin(false) leaves the transmission running and the toggle off.
  void BeginVoiceTransmission(bool toggled) override {
    transmitting_ = true;
    voiceToggled_ = toggled;
  }

 private:
  // Plain bools without synchronisation, so their callers must share one thread.
  bool voiceToggled_ = false;
  bool transmitting_ = false;
};

class NetworkManagerChat final : public ChatNetwork {
 public:
  int32_t ClientState() override;
  bool HasServer() override;
  bool GlobalChatAllowed() override { return false; }
  std::string LocalPlayerName() override;
  bool IdentityName(int32_t player, std::string& name) override;
  void Identities(std::vector<ChatIdentity>& players) override;
  int32_t LocalPlayerId() override;
  // A constant, not tied to WorldChatPlayer's flag: VoiceTransmissionRunning() may be true while
  // this answers false.
  bool IsTransmitting() override { return false; }
  bool IsPlayerTalking(int32_t player) override;
  // False comes back with voiceChannel unwritten, so a caller may use that variable only after a
  // true result.
  bool PlayerVoiceChannel(int32_t player, int32_t& voiceChannel) override { return false; }
  void StopVoiceTransmission() override;
  void SetVoiceState(int32_t state) override {}
  void SetVoiceTransmission(bool on) override {}
  void TuneTransmitter(float first, float second) override {}
  void SelectPublicAddress(int32_t id) override {}
  void SetMegaphoneParameters(float first, float second) override {}
  void SetVoiceChannel(int32_t chatChannel) override;
  // Adds nothing and clears nothing: a list that was empty before the call stays empty, and one
  // already filled keeps its entries.
  void TransmitterRecipients(const Entity& sender, int32_t channel,
                             std::vector<Entity*>& recipients) override {}
  void PublicAddressRecipients(const Entity& sender, int32_t channel,
                               std::vector<Entity*>& recipients) override {}
  float MegaphoneRange(const Entity& sender, int32_t channel) override { return 0.0f; }
  // The span only views the caller's array of pointers, so that array must stay alive and
  // unchanged during the call. The sender is a reference, so a caller needs an entity;
  // SendChatWithoutUnit asks for none.
  void SendChat(int32_t channel, Entity& sender, std::span<Entity* const> recipients,
                std::string_view text) override;
  void SendTransmitterChat(std::string_view text) override;
  void SendChatWithoutUnit(int32_t channel, std::string_view text) override;
  void SendServerCommand(std::string_view text) override;
  void SendRadioChat(int32_t channel, Entity* sender, std::span<Entity* const> recipients,
                     std::string_view text, std::string_view extra) override;
  void SendRadioChatWave(int32_t channel, std::span<Entity* const> recipients,
                         std::string_view text, Entity* sender, std::string_view wave) override;
};
