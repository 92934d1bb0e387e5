/*
 * Keeps the active channel and the voice devices, judges which channels can be used and gathers
 * the recipients of a message. Next and previous step the active channel until IsUsable accepts
 * it, with each transmitter counting as a step of its own. The rules for the device channels read
 * the list that RefreshVoiceDevices last filled, so cycling refreshes it first. Recipients are
 * found by the channel passed in, not by the active one.
 */
#include "ui/chat/chat_channels.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "entities/entity.h"

namespace {

constexpr uint32_t kBadChannelReportMs = 60000;
constexpr size_t kMaxBadChannelSenders = 256;

}  // namespace

bool ChatChannels::IsChatChannelUsable() {
  // The passing test also tunes the voice client, so the loops that end on it leave the client set
  // to the chosen channel.
  return IsUsable(active_, true);
}

bool ChatChannels::IsUsable(int32_t channel, bool tune) {
  if (channel == chat_channel::kDirect) return true;
  // With a controlled entity only its being in a vehicle counts; the common rule below is asked
  // only when nothing is controlled.
  if (channel == chat_channel::kVehicle) {
    if (const Entity* const controlled = world_.ControlledEntity())
      return world_.InVehicle(*controlled);
    return IsStepNineUsable(channel);
  }
  if (chat_channel::IsCustom(channel)) {
    const Entity* const controlled = world_.ControlledEntity();
    return controlled != nullptr &&
           world_.IsCustomChannelMember(channel - chat_channel::kFirstCustom, *controlled);
  }
  // These two carry lines but can never be spoken on, so cycling passes over them.
  if (channel == chat_channel::kStatus || channel == chat_channel::kSystem) return false;
  if (channel == chat_channel::kGlobal) return network_.HasServer() || network_.GlobalChatAllowed();
  if (channel == chat_channel::kTransmitter) {
    // The index can lie outside the list: -1 means none, and stepping forward past the last
    // transmitter leaves it equal to the size until the next refresh.
    if (transmitterIndex_ < 0 ||
        transmitterIndex_ >= static_cast<int32_t>(devices_.transmitters.size())) {
      return false;
    }
    float first = 0.0f;
    float second = 0.0f;
    if (!world_.TransmitterTuning(*devices_.transmitters[static_cast<size_t>(transmitterIndex_)],
                                  first, second)) {
      return false;
    }
    // Only the test of the active channel tunes; asking about another channel must not disturb the
    // voice client.
    if (tune) network_.TuneTransmitter(first, second);
    return true;
  }
  if (channel == chat_channel::kPublicAddress) {
    int32_t id = 0;
    if (devices_.publicAddress.IsNull() || !world_.PublicAddressOn(*devices_.publicAddress, id))
      return false;
    if (tune) network_.SelectPublicAddress(id);
    return true;
  }
  if (channel == chat_channel::kMegaphone) {
    float first = 0.0f;
    float second = 0.0f;
    if (devices_.megaphone.IsNull() || !world_.MegaphoneWorking(*devices_.megaphone, first, second))
      return false;
    if (tune) network_.SetMegaphoneParameters(first, second);
    return true;
  }
  return IsStepNineUsable(channel);
}

// The common rule: a living real player, in game, on a channel that is not disabled.
bool ChatChannels::IsStepNineUsable(int32_t channel) {
  int32_t lifeState = 0;
  if (world_.RealPlayerUnit(lifeState) == nullptr || lifeState == kChatDeadLifeState) return false;
  if (network_.ClientState() != kChatInGameState) return false;
  return !world_.IsChannelDisabled(channel);
}

void ChatChannels::StepForward() {
  if (active_ == chat_channel::kTransmitter) {
    // With two transmitters the index goes 0, 1, then 2, which leaves for the public address
    // channel. With none, the channel is entered at 0, found unusable and left at the next step.
    if (++transmitterIndex_ >= static_cast<int32_t>(devices_.transmitters.size())) {
      active_ = chat_channel::kPublicAddress;
    }
    return;
  }
  ++active_;
  if (active_ == chat_channel::kTransmitter) transmitterIndex_ = 0;
  if (active_ >= chat_channel::kCount) active_ = chat_channel::kGlobal;
}

void ChatChannels::StepBack() {
  if (active_ == chat_channel::kTransmitter) {
    // Past the first transmitter the index rests at -1, "none".
    if (--transmitterIndex_ < 0) {
      // Keeping the index at -1 stops it from sinking further on later steps.
      transmitterIndex_ = -1;
      active_ = chat_channel::kVehicle;
    }
    return;
  }
  --active_;
  if (active_ == chat_channel::kTransmitter) {
    // Coming from above starts at the last transmitter. An empty list gives -1, which is unusable,
    // and the next step goes on to the vehicle channel.
    transmitterIndex_ = static_cast<int32_t>(devices_.transmitters.size()) - 1;
  }
  // A channel set from outside can lie beyond the numbering; stepping back brings it to the global
  // channel.
  if (active_ >= chat_channel::kCount) active_ = chat_channel::kGlobal;
  if (active_ < 0) active_ = chat_channel::kSystem;
}

bool ChatChannels::NextChatChannel() {
  // Both the step and the test read the device list, so it must be current before the loop. The
  // loop steps before it tests, so a usable channel is left too, and is reached again only by
  // going all the way round.
  RefreshVoiceDevices();
  do {
    StepForward();
  } while (!IsChatChannelUsable());
  return true;
}

bool ChatChannels::PrevChatChannel() {
  RefreshVoiceDevices();
  do {
    StepBack();
  } while (!IsChatChannelUsable());
  return true;
}

bool ChatChannels::SetActiveChatChannel(int32_t channel) {
  active_ = channel;
  // This test uses the devices as last collected; only the move to the next channel refreshes
  // them.
  if (!IsChatChannelUsable()) NextChatChannel();
  return true;
}

void ChatChannels::ApplyPendingChatChannel() {
  if (pending_ == active_) return;
  // The channel is changed before the event is raised, so that whoever handles it finds the new
  // one active.
  active_ = pending_;
  world_.RaiseChatChannelEvent();
}

void ChatChannels::RefreshVoiceDevices() {
  // Starting from an empty set drops the devices of an entity no longer controlled.
  devices_ = ChatVoiceDevices{};
  if (const Entity* const controlled = world_.ControlledEntity())
    world_.CollectVoiceDevices(*controlled, devices_);
  // An index of 2 with two transmitters left becomes 1, and an empty list gives -1.
  transmitterIndex_ =
      std::min(transmitterIndex_, static_cast<int32_t>(devices_.transmitters.size()) - 1);
}

void ChatChannels::SelectTransmitter(const Entity& item) {
  if (world_.ControlledEntity() == nullptr) return;
  // Searches the devices as last collected; an item not among them leaves the index as it was. The
  // active channel does not change.
  for (size_t i = 0; i < devices_.transmitters.size(); ++i) {
    if (devices_.transmitters[i].Get() == &item) {
      transmitterIndex_ = static_cast<int32_t>(i);
      return;
    }
  }
}

bool ChatChannels::MayReportBadChannel(const Entity& sender, uint32_t nowMs) {
  // The unsigned difference holds across a wrap of the clock. A report at 1000 still blocks its
  // sender at 60999 and is dropped at 61000.
  std::erase_if(badChannelReports_, [nowMs](const BadChannelReport& report) {
    return nowMs - report.atMs >= kBadChannelReportMs;
  });
  for (const BadChannelReport& report : badChannelReports_) {
    if (report.sender == &sender) return false;
  }
  // Entries are appended in order of time, so the first is the oldest. A sender pushed out by the
  // cap may report again before its minute is over.
  if (badChannelReports_.size() >= kMaxBadChannelSenders)
    badChannelReports_.erase(badChannelReports_.begin());
  // The pointer serves only as a key to compare; it is never followed.
  badChannelReports_.push_back({&sender, nowMs});
  return true;
}

void ChatChannels::CollectChannelUnits(std::vector<Entity*>& recipients, int32_t channel,
                                       const Entity& senderUnit) {
  switch (channel) {
    case chat_channel::kNone:
    // Nobody is added for the global channel, so callers must let it through despite the empty
    // list.
    case chat_channel::kGlobal:
      return;
    case chat_channel::kVehicle:
      world_.VehicleCrew(senderUnit, recipients);
      return;
    case chat_channel::kTransmitter:
      network_.TransmitterRecipients(senderUnit, channel, recipients);
      return;
    case chat_channel::kPublicAddress:
      network_.PublicAddressRecipients(senderUnit, channel, recipients);
      return;
    case chat_channel::kMegaphone:
      world_.PlayersNear(senderUnit, network_.MegaphoneRange(senderUnit, channel), recipients);
      return;
    case chat_channel::kDirect:
      world_.PlayersNear(senderUnit, kDirectRadius, recipients);
      return;
    default:
      break;
  }
  if (chat_channel::IsCustom(channel)) {
    world_.CustomChannelMembers(channel - chat_channel::kFirstCustom, recipients);
    return;
  }
  if (MayReportBadChannel(senderUnit, world_.Now().realMs)) {
    ErrF("Bad radio channel %d (for unit %s)", channel, senderUnit.DebugName().CStr());
  }
}

void ChatChannels::CollectChannelUnitsForObject(std::vector<Entity*>& recipients, int32_t channel,
                                                const Entity& sender) {
  // The device channels have no case here and end in the report below, unlike in
  // CollectChannelUnits.
  switch (channel) {
    case chat_channel::kGlobal:
      return;
    case chat_channel::kVehicle:
      world_.VehicleCrew(sender, recipients);
      return;
    case chat_channel::kDirect:
      world_.PlayersNear(sender, kDirectRadius, recipients);
      return;
    default:
      break;
  }
  if (chat_channel::IsCustom(channel)) {
    world_.CustomChannelMembers(channel - chat_channel::kFirstCustom, recipients);
    return;
  }
  if (MayReportBadChannel(sender, world_.Now().realMs)) {
    ErrF("Bad radio channel %d (for object %s)", channel, sender.DebugName().CStr());
  }
}
