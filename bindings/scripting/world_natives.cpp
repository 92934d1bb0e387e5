/*
 * Carries out script calls on transmitters, magazines, weapons, radios and broadcasters. A native
 * first tries the engine's own class for the receiver and leaves the work to that object where it
 * can; failing that, it looks for the family's interface and applies the shared rules here, such
 * as stepping a channel or wrapping a station. When neither fits, the family's notice is reported,
 * getters answer a neutral value and setters change nothing. State changed directly must be marked
 * for the network afterwards, while the engine classes' own methods are called without further
 * marking here.
 */
#include "bindings/scripting/world_natives.h"

#include "app/app_flags.h"
#include "entities/pas_devices.h"
#include "game/inventory/item_radio.h"
#include "game/inventory/item_transmitter.h"
#include "game/inventory/magazine.h"
#include "game/weapons/weapon.h"
#include "bindings/scripting/shared_natives.h"
#include "network/manager/network_manager.h"
#include "src/script/classes/native_args.h"
#include "static_objects/static_transmitter.h"
#include "world/missing_step.h"

namespace game {

namespace {

using zrn::native_args::Int;
using zrn::native_args::ResultFloat;
using zrn::native_args::ResultInt;

// The receiver's native object as the family's interface; null (after one
// report line for the family) when the object has none.
template <typename Interface>
Interface* NativeOf(zrn::Instance* self, MissingStepNotice& notice) {
  // A cast across the object's bases: the interface need not derive from the script instance, so a
  // static cast would not do. A null receiver also gives null and is reported like a missing
  // interface.
  auto* const object = dynamic_cast<Interface*>(self);
  if (object == nullptr) notice.Report();
  return object;
}

// One notice for each family, shared by its natives.
MissingStepNotice transmitterNotice("World script transmitter natives (answered neutral)");
MissingStepNotice magazineNotice("World script magazine natives (answered neutral)");
MissingStepNotice weaponNotice("World script weapon natives (answered neutral)");
MissingStepNotice radioNotice("World script radio natives (answered neutral)");
MissingStepNotice broadcasterNotice("World script broadcaster natives (answered neutral)");

// A transmitter standing in the world keeps its radio state itself.
::StaticTransmitter* WorldTransmitter(zrn::Instance* self) { return dynamic_cast<::StaticTransmitter*>(self); }
// So does a worn one; its natives mark it for its general update and
// leave the state's changed flag alone.
::ItemTransmitter* WornTransmitter(zrn::Instance* self) { return dynamic_cast<::ItemTransmitter*>(self); }
// The transmitter state behind either native class, null for neither.
const ::TransmitterState* OwnTransmitterState(zrn::Instance* self) {
  // Handed out as const for the getters: a setter needs the owning object as well, to mark or
  // announce the change.
  if (const ::StaticTransmitter* const standing = WorldTransmitter(self)) return &standing->State();
  if (const ::ItemTransmitter* const worn = WornTransmitter(self)) return &worn->State();
  return nullptr;
}

// On null the result has already been given its neutral value, so the caller has only to return.
TransmitterObject* Transmitter(zrn::Instance* self, zrn::Variable* result) {
  TransmitterObject* const transmitter = NativeOf<TransmitterObject>(self, transmitterNotice);
  if (transmitter == nullptr) StoreNeutral(result);
  return transmitter;
}

// Moves the channel by one in either direction for the four channel natives. The flag for
// announcing matters only to objects reached through the interface; the two engine classes return
// before it is looked at.
void StepChannel(zrn::Instance* self, zrn::Variable* result, int32_t step, bool announce) {
  if (::StaticTransmitter* const standing = WorldTransmitter(self)) {
    // Only the sign of the step counts here, as the object has a method for each direction.
    if (step > 0) standing->SetNextChannel();
    else standing->SetPrevChannel();
    return;
  }
  if (::ItemTransmitter* const worn = WornTransmitter(self)) {
    ::TransmitterState& state = worn->State();
    // TuneTo is used where the interface path uses SetChannel. The sum is taken unsigned, so a
    // step of -1 from channel 0 passes -1 without signed overflow.
    state.TuneTo(static_cast<int32_t>(static_cast<uint32_t>(state.Channel()) + static_cast<uint32_t>(step)));
    worn->MarkNetworkDirty(NMCUpdateGeneric);
    return;
  }
  TransmitterObject* const transmitter = Transmitter(self, result);
  if (transmitter == nullptr) return;
  StepTransmitterChannel(transmitter->Transmitter(), step);
  // Mark and announce come after the step, so that they concern the new channel.
  transmitter->MarkTransmitterDirty();
  if (announce) transmitter->AnnounceTransmitter();
}

}  // namespace

// No range is checked here: from channel 0 a step of -1 hands -1 to SetChannel.
void StepTransmitterChannel(::TransmitterState& state, int32_t step) {
  // Unsigned, so that stepping past either end of the index is defined.
  state.SetChannel(static_cast<int32_t>(static_cast<uint32_t>(state.Channel()) + static_cast<uint32_t>(step)));
}

// Without authority the call is dropped silently. The count is stored before it is sent, or the
// clients would be told the old one.
void SetMagazineAmmo(MagazineObject& magazine, int32_t count, bool authoritative) {
  if (!authoritative) return;
  magazine.SetAmmoCount(count);
  // The dedicated server is never a single-player game.
  magazine.SendAmmoState();
}

// Moves one station up for a positive step and one down otherwise, going round at the ends. With
// no stations there is nothing to wrap to, so the radio is left as it is.
void TuneRadio(RadioObject& radio, int32_t step) {
  const int32_t stations = radio.StationCount();
  if (stations <= 0) return;
  int32_t station = radio.Station();
  if (step > 0) {
    // With 5 stations, 2 goes to 3 and 4 goes round to 0. A negative or too large station also
    // starts at 0.
    station = station + 1 >= stations || station < 0 ? 0 : station + 1;
  } else {
    // With 5 stations, 0 goes round to 4, and so does a station such as 7. Station 5 takes the
    // ordinary step down and lands on 4 too.
    station = station <= 0 || station > stations ? stations - 1 : station - 1;
  }
  radio.TuneToStation(station);
}

// The new state is announced in both directions; the clearing that follows is for switching off
// only. A dedicated server skips stopping the playback but still clears the second state.
void SwitchBroadcaster(BroadcasterObject& broadcaster, bool on, bool dedicatedServer) {
  broadcaster.SetOn(on);
  broadcaster.Announce();
  if (on) return;
  broadcaster.ClearSecondState();
  if (!dedicatedServer) broadcaster.StopPlayback();
}

// The item natives step without an announcement and the static ones below ask for one.
void ItemTransmitterSetNextChannel(zrn::Instance* self, void**, zrn::Variable* result) {
  StepChannel(self, result, 1, false);
}

void ItemTransmitterSetPrevChannel(zrn::Instance* self, void**, zrn::Variable* result) {
  StepChannel(self, result, -1, false);
}

void StaticTransmitterSetNextChannel(zrn::Instance* self, void**, zrn::Variable* result) {
  StepChannel(self, result, 1, true);
}

void StaticTransmitterSetPrevChannel(zrn::Instance* self, void**, zrn::Variable* result) {
  StepChannel(self, result, -1, true);
}

void TransmitterGetTunedFrequency(zrn::Instance* self, void**, zrn::Variable* result) {
  // Reading needs no marking, so both engine classes can share one path here.
  if (const ::TransmitterState* const own = OwnTransmitterState(self)) {
    ResultFloat(result, own->Frequency());
    return;
  }
  if (TransmitterObject* const transmitter = Transmitter(self, result))
    ResultFloat(result, transmitter->Transmitter().Frequency());
}

// Any nonzero argument enables. The three kinds of receiver differ in who reports the change: the
// standing transmitter's own method is called alone, while the other two have their state changed
// from here and must be marked.
void TransmitterEnableBroadcast(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (::StaticTransmitter* const standing = WorldTransmitter(self)) {
    standing->EnableBroadcast(Int(arguments, 0) != 0);
    return;
  }
  if (::ItemTransmitter* const worn = WornTransmitter(self)) {
    worn->State().EnableBroadcast(Int(arguments, 0) != 0);
    // The state was changed behind the item's back, so without this mark the item would not be
    // flagged for its update.
    worn->MarkNetworkDirty(NMCUpdateGeneric);
    return;
  }
  if (TransmitterObject* const transmitter = Transmitter(self, result)) {
    transmitter->Transmitter().EnableBroadcast(Int(arguments, 0) != 0);
    transmitter->MarkTransmitterDirty();
  }
}

// Follows the same three paths as TransmitterEnableBroadcast; a change to one usually belongs in
// the other.
void TransmitterEnableReceive(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (::StaticTransmitter* const standing = WorldTransmitter(self)) {
    standing->EnableReceive(Int(arguments, 0) != 0);
    return;
  }
  if (::ItemTransmitter* const worn = WornTransmitter(self)) {
    worn->State().EnableReceive(Int(arguments, 0) != 0);
    worn->MarkNetworkDirty(NMCUpdateGeneric);
    return;
  }
  if (TransmitterObject* const transmitter = Transmitter(self, result)) {
    transmitter->Transmitter().EnableReceive(Int(arguments, 0) != 0);
    transmitter->MarkTransmitterDirty();
  }
}

void TransmitterIsBroadcasting(zrn::Instance* self, void**, zrn::Variable* result) {
  if (const ::TransmitterState* const own = OwnTransmitterState(self)) {
    ResultBool(result, own->BroadcastEnabled());
    return;
  }
  if (TransmitterObject* const transmitter = Transmitter(self, result))
    ResultBool(result, transmitter->Transmitter().BroadcastEnabled());
}

void TransmitterIsReceiving(zrn::Instance* self, void**, zrn::Variable* result) {
  if (const ::TransmitterState* const own = OwnTransmitterState(self)) {
    ResultBool(result, own->ReceiveEnabled());
    return;
  }
  if (TransmitterObject* const transmitter = Transmitter(self, result))
    ResultBool(result, transmitter->Transmitter().ReceiveEnabled());
}

// There is no path for a worn transmitter here, so such an object is looked up through the
// interface like any other.
void StaticTransmitterSwitchOn(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (::StaticTransmitter* const standing = WorldTransmitter(self)) {
    standing->SwitchOn(Int(arguments, 0) != 0);
    return;
  }
  if (TransmitterObject* const transmitter = Transmitter(self, result)) {
    transmitter->Transmitter().SetOn(Int(arguments, 0) != 0);
    transmitter->MarkTransmitterDirty();
    // Switching is announced as well as marked, which the enable natives do not do.
    transmitter->AnnounceTransmitter();
  }
}

void StaticTransmitterIsOn(zrn::Instance* self, void**, zrn::Variable* result) {
  if (const ::StaticTransmitter* const standing = WorldTransmitter(self)) {
    ResultBool(result, standing->State().IsOn());
    return;
  }
  if (TransmitterObject* const transmitter = Transmitter(self, result))
    ResultBool(result, transmitter->Transmitter().IsOn());
}

void MagazineGetAmmoCount(zrn::Instance* self, void**, zrn::Variable* result) {
  if (const auto* const own = dynamic_cast<const ::Magazine*>(self)) {
    ResultInt(result, own->GetAmmoCount());
    return;
  }
  const MagazineObject* const magazine = NativeOf<MagazineObject>(self, magazineNotice);
  // A missing magazine answers 0, which a script cannot tell from an empty one.
  ResultInt(result, magazine != nullptr ? magazine->AmmoCount() : 0);
}

void MagazineSetAmmoCount(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // The server's count, held to the capacity and announced.
  if (auto* const own = dynamic_cast<::Magazine*>(self)) {
    own->ServerSetAmmoCount(Int(arguments, 0));
    return;
  }
  // The server test is passed in as the authority, so on a client this path leaves the count
  // alone.
  if (MagazineObject* const magazine = NativeOf<MagazineObject>(self, magazineNotice))
    SetMagazineAmmo(*magazine, Int(arguments, 0), GetNetworkManager().IsServer());
}

void WeaponGetMuzzlesCount(zrn::Instance* self, void**, zrn::Variable* result) {
  if (const auto* const own = dynamic_cast<const ::Weapon*>(self)) {
    ResultInt(result, own->MuzzleCount());
    return;
  }
  const WeaponObject* const weapon = NativeOf<WeaponObject>(self, weaponNotice);
  // No weapon behind the receiver reads as a weapon with 0 muzzles.
  ResultInt(result, weapon != nullptr ? weapon->MuzzlesCount() : 0);
}

void RadioTuneNext(zrn::Instance* self, void**, zrn::Variable*) {
  if (auto* const own = dynamic_cast<::ItemRadio*>(self)) {
    own->TuneNext();
    return;
  }
  // The wrap rules of TuneRadio apply only to this path; an engine radio tunes by its own method.
  if (RadioObject* const radio = NativeOf<RadioObject>(self, radioNotice)) TuneRadio(*radio, 1);
}

void RadioTunePrev(zrn::Instance* self, void**, zrn::Variable*) {
  if (auto* const own = dynamic_cast<::ItemRadio*>(self)) {
    own->TunePrev();
    return;
  }
  if (RadioObject* const radio = NativeOf<RadioObject>(self, radioNotice)) TuneRadio(*radio, -1);
}

void BroadcasterSwitchOn(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (auto* const own = dynamic_cast<::PASBroadcaster*>(self)) {
    own->SwitchOn(Int(arguments, 0) != 0);
    return;
  }
  // The process's dedicated-server flag is passed on to decide whether playback is stopped.
  if (BroadcasterObject* const broadcaster = NativeOf<BroadcasterObject>(self, broadcasterNotice))
    SwitchBroadcaster(*broadcaster, Int(arguments, 0) != 0, DedicatedServerFlag);
}

void BroadcasterIsOn(zrn::Instance* self, void**, zrn::Variable* result) {
  if (const auto* const own = dynamic_cast<const ::PASBroadcaster*>(self)) {
    ResultBool(result, own->IsOn());
    return;
  }
  const BroadcasterObject* const broadcaster = NativeOf<BroadcasterObject>(self, broadcasterNotice);
  // A receiver without a broadcaster reads as switched off.
  ResultBool(result, broadcaster != nullptr && broadcaster->IsOn());
}

}  // namespace game
