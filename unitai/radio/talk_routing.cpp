// The channel a unit's conversation message travels on, and its queueing:
// the AI unit's talk operations.

#include "entities/person.h"
#include "unitai/ai_brain.h"
#include "unitai/kb/kb_center.h"
#include "unitai/radio/radio_channel.h"
#include "unitai/radio/radio_message_talk.h"
#include "vehicles/transport/transport.h"
#include "vehicles/vehicle_radio.h"

namespace talk_routing {
namespace {

// An explicit send can still carry this value: SelectTalkChannel then skips the lookup of a chosen
// channel but keeps treating the send as explicit.
constexpr int32_t kNoChoice = -1;
constexpr int32_t kCustomCount = 10;
// Beyond this squared distance (20 m) persons on foot talk over the radio.
constexpr float kDirectDistanceSquared = 400.0f;
// The time a talk message lives on its channel, seconds.
constexpr float kTalkTtl = 2.0f;
// Life states from this one up are past talking.
constexpr int32_t kPastTalking = 4;
// Lies below kPastTalking, so CanBeTalkedTo has to rule it out with a test of its own.
constexpr int32_t kDead = 1;

// The crew position classes of an occupant, one bit each: the driver's
// seats, the turrets, the cargo.
constexpr uint32_t kDriverClass = 1u;
constexpr uint32_t kTurretClass = 2u;
constexpr uint32_t kCargoClass = 4u;

RadioChannel* VehicleChannelOf(const Transport& vehicle) {
  VehicleRadioChannel* const radio = vehicle.Radio();
  return radio != nullptr ? radio->Channel() : nullptr;
}

// The seat tests run from driver to turret, and whoever matches neither counts as cargo, with no
// check that the person is aboard. A null person gets 0, which shares a bit with no class.
uint32_t CrewClassOf(const Transport& vehicle, const Person* person) {
  if (person == nullptr) return 0;
  if (vehicle.Driver() == person || vehicle.Copilot() == person) return kDriverClass;
  if (vehicle.TurretOf(*person) != nullptr) return kTurretClass;
  return kCargoClass;
}

// States 0, 2 and 3 pass; 1 and everything from 4 up fail.
bool CanBeTalkedTo(const AIBrain& unit) {
  const int32_t state = unit.GetLifeState();
  return state < kPastTalking && state != kDead;
}

}  // namespace
}  // namespace talk_routing

// Turns a chosen kind into a channel, or null when the two units cannot both use it.
// SelectTalkChannel takes null as a sign to route by position instead.
RadioChannel* AIBrain::GetTalkChannel(const AIBrain& receiver, int32_t choice) {
  switch (choice) {
    case RadioChannel::kGlobalKind:
      return TheRadioChannelWorld().WorldGlobalChannel();
    case RadioChannel::kVehicleKind: {
      Transport* const vehicle = GetVehicleIn();
      if (vehicle == nullptr || receiver.GetVehicleIn() != vehicle) return nullptr;
      return talk_routing::VehicleChannelOf(*vehicle);
    }
    case RadioChannel::kDirectKind:
      return &DirectChannel();
    default:
      break;
  }
  // Custom kinds follow one another from kFirstCustomKind: that kind plus 9 gives index 9, the
  // last one accepted, while plus 10 is refused. A smaller unknown choice turns negative and is
  // refused too.
  const int32_t custom = choice - RadioChannel::kFirstCustomKind;
  if (custom < 0 || custom >= talk_routing::kCustomCount) return nullptr;
  RadioChannelWorld& world = TheRadioChannelWorld();
  const Person* const sender = GetPerson();
  const Person* const other = receiver.GetPerson();
  // Both ends must be members, or the receiver would be addressed on a channel he does not belong
  // to.
  if (sender == nullptr || other == nullptr || !world.IsCustomChannelMember(custom, *sender) ||
      !world.IsCustomChannelMember(custom, *other)) {
    return nullptr;
  }
  return world.WorldCustomChannelInUse(custom);
}

// A usable explicit choice wins. When it fails, explicitChoice still matters below: it rules out
// direct speech, so the message goes to the shared vehicle's channel or, without a shared vehicle,
// to the global one.
RadioChannel* AIBrain::SelectTalkChannel(const AIBrain& receiver, bool explicitChoice,
                                         int32_t choice) {
  if (explicitChoice && choice != talk_routing::kNoChoice) {
    if (RadioChannel* const chosen = GetTalkChannel(receiver, choice)) return chosen;
  }
  Transport* const vehicle = GetVehicleIn();
  Transport* const otherVehicle = receiver.GetVehicleIn();
  if (vehicle != nullptr && vehicle == otherVehicle) {
    // A shared bit means the two sit close enough to speak directly. Driver and turret give 1 & 2
    // = 0 and use the vehicle channel; two in cargo give 4 & 4 = 4 and, unless the send is
    // explicit, talk directly.
    const bool sharesClass = (talk_routing::CrewClassOf(*vehicle, GetPerson()) &
                              talk_routing::CrewClassOf(*vehicle, receiver.GetPerson())) != 0;
    if (explicitChoice || !sharesClass) return talk_routing::VehicleChannelOf(*vehicle);
  } else {
    if (explicitChoice || vehicle != nullptr || otherVehicle != nullptr) {
      return TheRadioChannelWorld().WorldGlobalChannel();
    }
    const Person* const sender = GetPerson();
    const Person* const other = receiver.GetPerson();
    // The limit itself counts as far: 12 m and 16 m along two axes give 144 + 256 = 400, hence the
    // global channel. If either person is missing, the distance is not tested and the direct
    // channel is used.
    if (sender != nullptr && other != nullptr &&
        (sender->GetVisualState().Position() - other->GetVisualState().Position()).SquaredSize() >=
            talk_routing::kDirectDistanceSquared) {
      return TheRadioChannelWorld().WorldGlobalChannel();
    }
  }
  return &DirectChannel();
}

// The sender must be in life state 0, which is stricter than what CanBeTalkedTo asks of the
// receiver, and must have a KB center. When a condition fails, nothing is sent and the caller is
// not told.
void AIBrain::SendTalk(AIBrain* receiver, const Ref<KBMessageInfo>& message, bool explicitChoice,
                       int32_t choice) {
  if (GetLifeState() != 0 || GetKBCenter() == nullptr) return;
  if (receiver == nullptr || !talk_routing::CanBeTalkedTo(*receiver)) return;
  Ref<RadioMessage> talk(new RadioMessageTalk(message, this, receiver, talk_routing::kTalkTtl));
  // The channel can be null, for instance in a shared vehicle without a radio. The message is then
  // dropped, with no second try on another channel.
  if (RadioChannel* const channel = SelectTalkChannel(*receiver, explicitChoice, choice)) {
    channel->EnqueueMessage(std::move(talk));
  }
}
