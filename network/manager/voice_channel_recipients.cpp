/*
 * Works out who receives the local player's voice, either by channel number or by nearness for
 * direct speech. GetChannelPlayers gathers player ids from the vehicle crew, the subscription
 * tables or a custom channel's units. GetDirectSpeechListeners asks the world for the players
 * within DirectSpeechRadius and turns their ids into pointers to the caller's identities. Both
 * only read the world and the tables, so their results reflect the moment of the call.
 */
#include "network/manager/voice_channel_recipients.h"

#include <algorithm>

#include "app/app_links.h"
#include "core/diagnostics.h"
#include "network/messages/player_identity.h"

namespace {

// The player id of a unit no player controls.
constexpr int32_t kUncontrolledUnit = 1;
constexpr int32_t kGlobalChannel = 0;
constexpr int32_t kVehicleChannel = 1;
constexpr int32_t kRadioChannel = 2;
constexpr int32_t kPublicAddressChannel = 3;
constexpr int32_t kMegaphoneChannel = 4;
constexpr int32_t kSilencedChannel = 5;
// Channels 6 to 15 map to custom channels 0 to 9 by subtracting 6, so channel 9 is custom channel
// 3.
constexpr int32_t kFirstCustomChannel = 6;
constexpr int32_t kLastCustomChannel = 15;

class StandInVoiceWorld final : public IVoiceWorld {
 public:
  float TransmitFrequency() override { return 0.0f; }
  int32_t BroadcasterId() override { return 0; }
  std::vector<CrewMember> LocalVehicleCrew() override {
    ReportMissingStep("List the crew of the local person's vehicle");
    return {};
  }
  std::vector<int32_t> CustomChannelPlayers(int32_t) override {
    ReportMissingStep("List the players of a custom radio channel");
    return {};
  }
  std::optional<Vector3> LocalPersonPosition() override {
    ReportMissingStep("Find the local person for direct speech");
    return std::nullopt;
  }
  std::vector<int32_t> PlayersNear(const Vector3&, float) override { return {}; }
  std::optional<int32_t> LifeStateOf(int32_t) override { return std::nullopt; }
  std::optional<float> MegaphoneRange() override { return std::nullopt; }
  bool IsMuted(int32_t) override { return false; }
};

}  // namespace

IVoiceWorld& NoVoiceWorld() {
  static StandInVoiceWorld world;
  return world;
}

void VoiceChannelRecipients::GetChannelPlayers(std::vector<int32_t>& players,
                                               int32_t channel) const {
  players.clear();
  switch (channel) {
    // The list has already been emptied, so a caller that asks anyway gets no players along with
    // the error.
    case kGlobalChannel:
      ErrF("Do not call for global channel");
      return;
    case kVehicleChannel:
      for (const IVoiceWorld::CrewMember& member : world_.LocalVehicleCrew()) {
        if (member.lifeState == kUnitDead || member.player == kUncontrolledUnit) continue;
        if (member.player == ownPlayer_) continue;
        players.push_back(member.player);
      }
      return;
    case kRadioChannel: {
      const float own = world_.TransmitFrequency();
      for (const VoiceSubscriptionTable::Entry& entry : subscriptions_.radios.Entries()) {
        if (entry.player == ownPlayer_) continue;
        // One matching radio is enough, and the player is added once however many match. With an
        // own frequency of 45.5, a radio at 45.45 listens and one at 45.7 does not.
        const bool listens = std::any_of(
            entry.values.begin(), entry.values.end(),
            [own](uint32_t bits) { return RadioFrequenciesMatch(FrequencyOf(bits), own); });
        if (listens) players.push_back(entry.player);
      }
      return;
    }
    case kPublicAddressChannel: {
      // Broadcaster ids are compared exactly as unsigned 32-bit values, unlike the frequencies,
      // which allow a tolerance.
      const auto own = static_cast<uint32_t>(world_.BroadcasterId());
      for (const VoiceSubscriptionTable::Entry& entry : subscriptions_.receivers.Entries()) {
        if (entry.player == ownPlayer_) continue;
        if (std::find(entry.values.begin(), entry.values.end(), own) != entry.values.end()) {
          players.push_back(entry.player);
        }
      }
      return;
    }
    default:
      break;
  }
  // The megaphone and silenced channels, 4 and 5, also end here with an empty list; they matter
  // only to the direct speech radius.
  if (channel < kFirstCustomChannel || channel > kLastCustomChannel) return;
  for (const int32_t player : world_.CustomChannelPlayers(channel - kFirstCustomChannel)) {
    if (player != kUncontrolledUnit) players.push_back(player);
  }
}

float VoiceChannelRecipients::DirectSpeechRadius(int32_t channel) const {
  if (channel == kSilencedChannel) return kSilencedRadius;
  if (channel == kMegaphoneChannel) {
    // Without a megaphone in use the megaphone channel carries no farther
    // than plain speech.
    return world_.MegaphoneRange().value_or(kDefaultRadius);
  }
  return kDefaultRadius;
}

// Appends without clearing, so the caller empties the list if it wants a fresh one. The pointers
// lead into identities and hold only while that vector is neither changed nor destroyed.
void VoiceChannelRecipients::GetDirectSpeechListeners(
    std::vector<const PlayerIdentity*>& listeners, int32_t channel,
    const std::vector<PlayerIdentity>& identities) const {
  const std::optional<Vector3> position = world_.LocalPersonPosition();
  if (!position) return;
  for (const int32_t player : world_.PlayersNear(*position, DirectSpeechRadius(channel))) {
    const std::optional<int32_t> life = world_.LifeStateOf(player);
    // A player whose life state is unknown is kept; only a known dead or unconscious state
    // excludes.
    if (life && (*life == kUnitDead || *life == kUnitUnconscious)) continue;
    if (world_.IsMuted(player)) continue;
    const auto identity =
        std::find_if(identities.begin(), identities.end(),
                     [player](const PlayerIdentity& each) { return each.dpnid == player; });
    // A nearby player without an entry in identities is dropped silently.
    if (identity != identities.end()) listeners.push_back(&*identity);
  }
}
