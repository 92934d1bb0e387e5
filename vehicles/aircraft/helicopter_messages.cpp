/*
 * Moves the helicopter's flight and autopilot state between the live object, its network records
 * and the save. For the network, a scanner binds each item name to a field index, and the record's
 * Field turns that same index into an address, so the two must agree. HelicopterAuto::TransferMsg
 * then copies between the members and the record, limiting what it receives. CalculateError scores
 * one record against another, and CalculateKindError scores the live helicopter against the last
 * record sent. Serialize is separate and shares with the network side only the members and their
 * valid ranges.
 */
#include "vehicles/aircraft/helicopter_messages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "entities/archive_defaults.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "vehicles/aircraft/helicopter_auto.h"

namespace helicopter_messages {
namespace {

constexpr int32_t kReducedArchiveBits = 0x10000;
// The catalogue types whose members the base formats already hold; CreateHelicopterFormat adds
// only what lies beyond them.
constexpr int32_t kTransportType = 60;
constexpr int32_t kPositionVehicleType = 46;
constexpr int32_t kCreateAIType = 55;
// A changed mode or flag weighs as much as a change of 10 in pilotHeight, which counts 10 per
// unit.
constexpr float kFlagWeight = 100.0f;
constexpr float kHelperWeight = 10.0f;
constexpr float kStopWeight = 0.1f;
constexpr float kWishWeight = 10.0f;
// A wish that is no number stands as this in the error, so that the score
// stays a number.
constexpr float kInfiniteStandIn = 1000.0f;

// Past the crewed vehicle's fields.
enum UpdateField : int32_t {
  // The first index is fixed and the rest count up by one, so kHoveringAutopilot is 430. The
  // scanner and Field both use the names, so an entry added here shifts both sides alike, but it
  // must stay clear of the base classes' indices.
  kRotorSpeedWanted = 420,
  kState,
  kPilotHeight,
  kPilotSpeed,
  kStopMode,
  kStopPosition,
  kPilotSpeedHelper,
  kPilotHeightHelper,
  kPilotDirHelper,
  kPilotGear,
  kHoveringAutopilot,
};

// Past the position's fields.
constexpr int32_t kFirstWish = 180;
// Position of pilotHeading in kWishNames, counted from 0. It has to move along if the wish order
// changes, since it picks the wider limit on receipt.
constexpr int kHeadingWish = 7;
// Past the AI entity's creation fields.
constexpr int32_t kRotorSpeedField = 120;

struct ItemBinding {
  const char* name;
  int32_t field;
};

// An entry here needs a matching case in NetworkMessageUpdateHelicopter::Field; without one its
// index would fall through to the transport record.
constexpr ItemBinding kUpdateBindings[] = {
    {"rotorSpeedWanted", kRotorSpeedWanted}, {"state", kState},
    {"pilotHeight", kPilotHeight},           {"pilotSpeed", kPilotSpeed},
    {"stopMode", kStopMode},                 {"stopPosition", kStopPosition},
    {"pilotSpeedHelper", kPilotSpeedHelper}, {"pilotHeightHelper", kPilotHeightHelper},
    {"pilotDirHelper", kPilotDirHelper},     {"pilotGear", kPilotGear},
    {"hoveringAutopilot", kHoveringAutopilot},
};

// The order is shared with WishesOf, WishField and the record's wishes array. If one of them alone
// were reordered, the code would still compile but bank would arrive as dive, for example.
constexpr const char* kWishNames[NetworkMessageUpdatePositionHelicopter::kWishes] = {
    "backRotorWanted", "mainRotorWanted", "cyclicForwardWanted", "cyclicAsideWanted", "rotorDiveWanted",
    "bankWanted",      "diveWanted",      "pilotHeading",        "pilotDive"};

// Gives CreateHelicopterFormat the form the registry takes. One builder serves all three message
// types because the update class selects the members.
NetworkMessageFormat& BuildHelicopter(int32_t updateClass, NetworkMessageFormat& format) {
  return CreateHelicopterFormat(updateClass, format);
}

void ScanHelicopterUpdate(NetworkMessageFormat& format) {
  ScanTransportUpdateFormat(format);
  for (const ItemBinding& binding : kUpdateBindings) format.SetItemOffset(binding.name, binding.field);
}

// The base position items are bound here by hand, with no call to a vehicle scan, so these indices
// must match what the base record's Field answers: deltaT is 2, posFlags is 8, and the wishes run
// from 180 to 188.
void ScanHelicopterPosition(NetworkMessageFormat& format) {
  ScanObjectIdOffsets(format, 0, 1);
  const char* const positionItems[] = {"deltaT", "position", "orientation", "speed", "angVelocity",
                                       "simulationLength", "posFlags"};
  // The bound has to equal the length of positionItems, and the array's order decides the index.
  for (int i = 0; i < 7; ++i) format.SetItemOffset(positionItems[i], i + 2);
  for (int i = 0; i < NetworkMessageUpdatePositionHelicopter::kWishes; ++i) {
    format.SetItemOffset(kWishNames[i], kFirstWish + i);
  }
}

void ScanHelicopterCreation(NetworkMessageFormat& format) {
  ScanEntityAIFormat(format, NMCCreate);
  format.SetItemOffset("rotorSpeed", kRotorSpeedField);
}

// Bit-identical values differ by nothing, whatever they hold.
float Change(float a, float b) {
  // Infinity minus infinity is no number, and one such term would spoil the whole sum, hence the
  // comparison of bits first. Values with different bits can still give no number, for example
  // when only one of them is NaN, which is why CalculateKindError replaces such wishes beforehand.
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) ? 0.0f : std::fabs(a - b);
}

float Flag(bool differs, float weight = kFlagWeight) { return differs ? weight : 0.0f; }

// A common shape for the record and the live helicopter, so that one UpdateError serves both
// comparisons.
struct UpdateValues {
  float rotorSpeedWanted;
  int32_t state;
  float pilotHeight;
  Vector3 pilotSpeed;
  int32_t stopMode;
  Vector3 stopPosition;
  bool pilotSpeedHelper;
  bool pilotHeightHelper;
  bool pilotDirHelper;
  bool pilotGear;
  bool hoveringAutopilot;
};

// The values are matched to UpdateValues by position alone. Several neighbours share a type, so a
// swapped pair would compile and be compared wrongly.
UpdateValues ValuesOf(const NetworkMessageUpdateHelicopter& m) {
  return {m.rotorSpeedWanted, m.state,           m.pilotHeight,       m.pilotSpeed,     m.stopMode,
          m.stopPosition,     m.pilotSpeedHelper, m.pilotHeightHelper, m.pilotDirHelper, m.pilotGear,
          m.hoveringAutopilot};
}

UpdateValues ValuesOf(const HelicopterAuto& h) {
  return {h.rotorSpeedWanted, h.state,           h.pilotHeight,       h.pilotSpeed,     h.stopMode,
          h.stopPosition,     h.pilotSpeedHelper, h.pilotHeightHelper, h.pilotDirHelper, h.pilotGear,
          h.hoveringAutopilot};
}

// The rotor's wanted spin counts `spinWeight` per unit.
float UpdateError(const UpdateValues& a, const UpdateValues& b, float spinWeight) {
  // With a spinWeight of 10, a spin change of 0.5 gives 5, a new state 100, a height change of 2
  // gives 20, a pilotSpeed difference of length 3 gives 3 and a stop position moved by 50 gives 5:
  // 133 in all.
  return spinWeight * Change(a.rotorSpeedWanted, b.rotorSpeedWanted) + Flag(a.state != b.state) +
         10.0f * Change(a.pilotHeight, b.pilotHeight) + (a.pilotSpeed - b.pilotSpeed).Size() +
         Flag(a.stopMode != b.stopMode) + kStopWeight * (a.stopPosition - b.stopPosition).Size() +
         Flag(a.pilotSpeedHelper != b.pilotSpeedHelper, kHelperWeight) +
         Flag(a.pilotHeightHelper != b.pilotHeightHelper, kHelperWeight) +
         Flag(a.pilotDirHelper != b.pilotDirHelper, kHelperWeight) + Flag(a.pilotGear != b.pilotGear) +
         Flag(a.hoveringAutopilot != b.hoveringAutopilot);
}

using Wishes = std::array<float, NetworkMessageUpdatePositionHelicopter::kWishes>;

Wishes WishesOf(const HelicopterAuto& h) {
  return {h.backRotorWanted, h.mainRotorWanted, h.cyclicForwardWanted, h.cyclicAsideWanted, h.rotorDiveWanted,
          h.bankWanted,      h.diveWanted,      h.pilotHeading,        h.pilotDive};
}

// Returns a pointer to the member itself, so that the transfer loops can both read and write it.
// The index must lie within 0 to kWishes - 1.
float* WishField(HelicopterAuto& h, int index) {
  float* const fields[] = {&h.backRotorWanted, &h.mainRotorWanted, &h.cyclicForwardWanted,
                           &h.cyclicAsideWanted, &h.rotorDiveWanted, &h.bankWanted,
                           &h.diveWanted,      &h.pilotHeading,    &h.pilotDive};
  return fields[index];
}

// Changes of 0.1 and 0.25 in two wishes add up to 0.35 and score 3.5.
float WishesError(const float* a, const float* b) {
  float sum = 0.0f;
  for (int i = 0; i < NetworkMessageUpdatePositionHelicopter::kWishes; ++i) sum += Change(a[i], b[i]);
  return kWishWeight * sum;
}

// A received value within its range; one that is no number keeps the own.
float Received(float value, float low, float high, float own) {
  // The test for a finite value comes first because clamping NaN gives NaN again. With a range of
  // 0 to 1, a value of 1.7 becomes 1, while infinity is not clamped but dropped in favour of the
  // own value.
  return std::isfinite(value) ? std::clamp(value, low, high) : own;
}

// The upper half of the version must equal 1 exactly: 0x10005 matches, 0x20005 and 5 do not.
bool ReducedArchive(const ParamArchive& archive) { return (archive.GetArVersion() & ~0xFFFF) == kReducedArchiveBits; }

// An entry by name from the table that is not written when it holds the
// default and reads as the default when missing.
LSError SerializeNamed(ParamArchive& archive, const char* name, int32_t& value, int32_t fallback,
                       const EnumName* names) {
  // Below version 1 the entry is neither read nor written; loading simply takes the default.
  if (archive.GetArVersion() < 1) {
    if (archive.IsLoading()) value = fallback;
    return LSOK;
  }
  if (archive.IsSaving() && value == fallback) return LSOK;
  if (archive.IsLoading() && !archive.Exists(name)) {
    // Just the first pass sets the default, so a later pass leaves the value as it stands.
    if (archive.GetPass() == 1) value = fallback;
    return LSOK;
  }
  // Reached when saving a value other than the default or loading an entry that exists.
  return archive.SerializeEnum(name, value, 1, names);
}

}  // namespace
}  // namespace helicopter_messages

NetworkMessageFormat& CreateHelicopterFormat(int32_t updateClass, NetworkMessageFormat& format) {
  namespace hm = helicopter_messages;
  // The transport's members go in first, which places the helicopter's own items behind them on
  // the wire. An update class without a branch below keeps the transport's format unchanged.
  CreateTransportFormat(updateClass, format);
  if (updateClass == NMCUpdateGeneric) {
    AddCatalogueMembersBeyond(format, NetworkMessageUpdateHelicopter::kType, hm::kTransportType);
  } else if (updateClass == NMCUpdatePosition) {
    AddCatalogueMembersBeyond(format, NetworkMessageUpdatePositionHelicopter::kType, hm::kPositionVehicleType);
  } else if (updateClass == NMCCreate) {
    AddCatalogueMembersBeyond(format, NetworkMessageCreateHelicopter::kType, hm::kCreateAIType);
  }
  return format;
}

// The address comes back untyped, so the type of the member behind an index has to fit the type of
// the wire item bound to it.
void* NetworkMessageUpdateHelicopter::Field(int32_t index) {
  namespace hm = helicopter_messages;
  switch (index) {
    case hm::kRotorSpeedWanted: return &rotorSpeedWanted;
    case hm::kState: return &state;
    case hm::kPilotHeight: return &pilotHeight;
    case hm::kPilotSpeed: return &pilotSpeed;
    case hm::kStopMode: return &stopMode;
    case hm::kStopPosition: return &stopPosition;
    case hm::kPilotSpeedHelper: return &pilotSpeedHelper;
    case hm::kPilotHeightHelper: return &pilotHeightHelper;
    case hm::kPilotDirHelper: return &pilotDirHelper;
    case hm::kPilotGear: return &pilotGear;
    case hm::kHoveringAutopilot: return &hoveringAutopilot;
    default: return NetworkMessageUpdateTransport::Field(index);
  }
}

float NetworkMessageUpdateHelicopter::CalculateError(const NetworkMessage& previous) const {
  namespace hm = helicopter_messages;
  const auto* const before = AsRecord<NetworkMessageUpdateHelicopter>(&previous);
  // Without an earlier record of this type there is nothing to compare with, so the initial error
  // stands in.
  if (before == nullptr) return CalculateInitialError();
  // Between two records a spin change of 0.2 scores 2; CalculateKindError weighs the same change
  // at 20.
  return NetworkMessageUpdateTransport::CalculateError(previous) +
         hm::UpdateError(hm::ValuesOf(*this), hm::ValuesOf(*before), 10.0f);
}

void* NetworkMessageUpdatePositionHelicopter::Field(int32_t index) {
  namespace hm = helicopter_messages;
  // Index 187 yields wishes[7], the heading; 189 is past the last wish and goes to the base
  // record.
  if (index >= hm::kFirstWish && index < hm::kFirstWish + kWishes) return &wishes[index - hm::kFirstWish];
  return NetworkMessageUpdatePositionVehicle::Field(index);
}

float NetworkMessageUpdatePositionHelicopter::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdatePositionHelicopter>(&previous);
  if (before == nullptr) return CalculateInitialError();
  return NetworkMessageUpdatePositionVehicle::CalculateError(previous) +
         helicopter_messages::WishesError(wishes, before->wishes);
}

void* NetworkMessageCreateHelicopter::Field(int32_t index) {
  if (index == helicopter_messages::kRotorSpeedField) return &rotorSpeed;
  return NetworkMessageCreateVehicleAI::Field(index);
}

void RegisterHelicopterMessageFormats() {
  namespace hm = helicopter_messages;
  // The scanner and the factory must belong to the same record type, since the scanned indices are
  // answered by the created record's Field.
  RegisterFormatBuilder(NetworkMessageUpdateHelicopter::kType, &hm::BuildHelicopter, &hm::ScanHelicopterUpdate,
                        &NetworkMessageUpdateHelicopter::Create);
  RegisterFormatBuilder(NetworkMessageUpdatePositionHelicopter::kType, &hm::BuildHelicopter,
                        &hm::ScanHelicopterPosition, &NetworkMessageUpdatePositionHelicopter::Create);
  RegisterFormatBuilder(NetworkMessageCreateHelicopter::kType, &hm::BuildHelicopter, &hm::ScanHelicopterCreation,
                        &NetworkMessageCreateHelicopter::Create);
}

// --- the helicopter's side -------------------------------------------------------------------------

int32_t HelicopterAuto::GetNMType(int32_t updateClass) const {
  // These pairs must agree with the branches of CreateHelicopterFormat and with the record types
  // TransferMsg casts to; a mismatch would leave the cast record null and the helicopter's own
  // values untransferred.
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateHelicopter::kType;
  if (updateClass == NMCUpdatePosition) return NetworkMessageUpdatePositionHelicopter::kType;
  if (updateClass == NMCCreate) return NetworkMessageCreateHelicopter::kType;
  return Transport::GetNMType(updateClass);
}

// Handles sending and receiving in one place. Where the base transfer runs, a result above 1 is
// returned before any of the helicopter's own values are copied.
int32_t HelicopterAuto::TransferMsg(NetworkMessageContext& context) {
  using namespace helicopter_messages;
  HelicopterVisualState& visual = HeliState();
  // A server flies its helicopters itself: a client's wishes are never
  // taken (the crewed vehicle refuses and counts its updates).
  const bool takesWishes = !context.IsSending() && !CurrentObjectNetwork().IsServer();
  const bool joining = CurrentObjectNetwork().JoiningClient();
  switch (context.MessageClass()) {
    // The two directions differ: sending runs the transport's transfer first, while receiving
    // takes just the rotor's spin.
    case NMCCreate: {
      auto* const message = AsRecord<NetworkMessageCreateHelicopter>(context.Record());
      if (context.IsSending()) {
        const int32_t result = Transport::TransferMsg(context);
        if (result > 1) return result;
        if (message != nullptr) message->rotorSpeed = visual.rotorSpeed;
      } else if (message != nullptr && takesWishes) {
        visual.rotorSpeed = Received(message->rotorSpeed, 0.0f, 1.0f, visual.rotorSpeed);
      }
      return kNetworkTransferOk;
    }
    case NMCUpdateGeneric: {
      const int32_t result = Transport::TransferMsg(context);
      if (result > 1) return result;
      auto* const message = AsRecord<NetworkMessageUpdateHelicopter>(context.Record());
      // A record of another type still had its transport part transferred, so that result is
      // passed on.
      if (message == nullptr) return result;
      if (context.IsSending()) {
        message->rotorSpeedWanted = rotorSpeedWanted;
        message->state = state;
        message->pilotHeight = pilotHeight;
        message->pilotSpeed = pilotSpeed;
        message->stopMode = stopMode;
        message->stopPosition = stopPosition;
        message->pilotSpeedHelper = pilotSpeedHelper;
        message->pilotHeightHelper = pilotHeightHelper;
        message->pilotDirHelper = pilotDirHelper;
        message->pilotGear = pilotGear;
        message->hoveringAutopilot = hoveringAutopilot;
        return kNetworkTransferOk;
      }
      // On a server the base transfer above has already run; only the helicopter's own values are
      // left alone.
      if (!takesWishes) return kNetworkTransferOk;
      rotorSpeedWanted = Received(message->rotorSpeedWanted, 0.0f, 1.0f, rotorSpeedWanted);
      // A state outside the range is ignored rather than clamped, since the nearest state would be
      // an arbitrary choice.
      if (message->state >= kFar && message->state <= kReached) state = message->state;
      pilotHeight = Received(message->pilotHeight, -1e5f, 1e5f, pilotHeight);
      if (message->pilotSpeed.IsFinite()) pilotSpeed = message->pilotSpeed;
      if (message->stopMode >= kStopNone && message->stopMode <= kStopGetOut) stopMode = message->stopMode;
      if (message->stopPosition.IsFinite()) stopPosition = message->stopPosition;
      pilotSpeedHelper = message->pilotSpeedHelper;
      pilotHeightHelper = message->pilotHeightHelper;
      pilotDirHelper = message->pilotDirHelper;
      pilotGear = message->pilotGear;
      hoveringAutopilot = message->hoveringAutopilot;
      // A joining client takes the rotor as it runs, not spinning up.
      if (joining) visual.rotorSpeed = rotorSpeedWanted;
      return kNetworkTransferOk;
    }
    case NMCUpdatePosition: {
      // A copy taken before the base transfer, which may move the helicopter; TurretsUpdate needs
      // both the old and the new pose.
      const Matrix4 before = visual.Transform();
      const int32_t result = Transport::TransferMsg(context);
      if (result > 1) return result;
      TurretsUpdate(before, visual.Transform());
      auto* const message = AsRecord<NetworkMessageUpdatePositionHelicopter>(context.Record());
      if (message == nullptr) return kNetworkTransferOk;
      if (context.IsSending()) {
        for (int i = 0; i < NetworkMessageUpdatePositionHelicopter::kWishes; ++i) {
          // A wish that is no number goes out as the error's stand-in.
          float& wish = *WishField(*this, i);
          // The reference writes into the member as well as the message. The live wish becomes
          // 1000 too, so it no longer makes the flight step skip itself as a wish that is no
          // number would.
          if (!std::isfinite(wish)) wish = kInfiniteStandIn;
          message->wishes[i] = wish;
        }
        return kNetworkTransferOk;
      }
      if (!takesWishes) return kNetworkTransferOk;
      for (int i = 0; i < NetworkMessageUpdatePositionHelicopter::kWishes; ++i) {
        float& wish = *WishField(*this, i);
        // Every wish but the heading travels within -1 ... 1 (the wire
        // saturates it), whatever the record holds.
        const float limit = i == kHeadingWish ? 1e4f : 1.0f;
        // A received bank of 3 becomes 1, while a heading of 3 stays 3.
        wish = Received(message->wishes[i], -limit, limit, wish);
      }
      // These are the limits the flight step keeps for mainRotor. With 0.8 wanted and the rotor at
      // 0.6, it starts at 0.6. The clamp needs an upper bound not below -0.2, which holds because
      // received and simulated rotor speeds are kept within 0 to 1.
      if (joining) visual.mainRotor = std::clamp(mainRotorWanted, -0.2f, visual.rotorSpeed);
      return kNetworkTransferOk;
    }
    default: return Transport::TransferMsg(context);
  }
}

// Scores the live members directly against the last record sent, without filling a new record, and
// adds this to the transport's score.
float HelicopterAuto::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  using namespace helicopter_messages;
  const float error = Transport::CalculateKindError(lastSent, updateClass);
  if (updateClass == NMCUpdateGeneric) {
    const auto* const message = AsRecord<NetworkMessageUpdateHelicopter>(&lastSent);
    if (message == nullptr) return error;
    return error + UpdateError(ValuesOf(*this), ValuesOf(*message), 100.0f);
  }
  if (updateClass == NMCUpdatePosition) {
    const auto* const message = AsRecord<NetworkMessageUpdatePositionHelicopter>(&lastSent);
    if (message == nullptr) return error;
    // A copy, so the replacements below stay out of the helicopter itself, unlike those made when
    // sending.
    Wishes wishes = WishesOf(*this);
    for (int i = 0; i < NetworkMessageUpdatePositionHelicopter::kWishes; ++i) {
      if (std::isfinite(wishes[static_cast<size_t>(i)])) continue;
      LstF("%s(%d) : Infinite value _%s==%g", "helicopter", __LINE__, kWishNames[i],
           static_cast<double>(wishes[static_cast<size_t>(i)]));
      // The same number is sent in place of such a wish, so one that went out as 1000 and is again
      // no number adds nothing to the score.
      wishes[static_cast<size_t>(i)] = kInfiniteStandIn;
    }
    return error + WishesError(wishes.data(), message->wishes);
  }
  return error;
}

// --- the save --------------------------------------------------------------------------------------

LSError HelicopterAuto::Serialize(ParamArchive& archive) {
  using namespace helicopter_messages;
  // The base part comes first, and for a reduced archive it is the only part handled.
  if (const LSError error = Helicopter::Serialize(archive); error != LSOK) return error;
  if (ReducedArchive(archive)) return LSOK;
  if (const LSError error = SerializeWithDefault(archive, "defPilotHeight", defPilotHeight, 50.0f); error != LSOK) {
    return error;
  }
  // The entry names are the keys of the save; renaming one would leave the entry in existing saves
  // unread and load the default instead.
  if (const LSError error = SerializeWithDefault(archive, "_pilotHeight", pilotHeight, 2.5f); error != LSOK) {
    return error;
  }
  const Vector3 zero(0.0f, 0.0f, 0.0f);
  if (const LSError error = SerializeWithDefault(archive, "_pilotSpeed", pilotSpeed, zero); error != LSOK) return error;
  if (const LSError error = SerializeWithDefault(archive, "_stopPosition", stopPosition, zero); error != LSOK) {
    return error;
  }
  // Stop mode and state are stored by name, so the save does not depend on the numbers behind
  // them.
  if (const LSError error = SerializeNamed(archive, "stopMode", stopMode, kStopNone, GetStopModeNames());
      error != LSOK) {
    return error;
  }
  if (const LSError error = SerializeNamed(archive, "state", state, kNear, StateNames()); error != LSOK) return error;
  if (const LSError error = SerializeWithDefault(archive, "hoveringAutopilot", hoveringAutopilot, false);
      error != LSOK) {
    return error;
  }
  if (archive.IsLoading()) {
    // A save is outside input.
    if (!std::isfinite(defPilotHeight)) defPilotHeight = 50.0f;
    // The replacements must stay equal to the defaults given above, so that a bad entry loads just
    // like a missing one.
    if (!std::isfinite(pilotHeight)) pilotHeight = 2.5f;
    if (!pilotSpeed.IsFinite()) pilotSpeed = zero;
    if (!stopPosition.IsFinite()) stopPosition = zero;
    // The same ranges TransferMsg accepts for stopMode and state, so neither source can bring in a
    // value outside them.
    if (stopMode < kStopNone || stopMode > kStopGetOut) stopMode = kStopNone;
    if (state < kFar || state > kReached) state = kNear;
  }
  return LSOK;
}
