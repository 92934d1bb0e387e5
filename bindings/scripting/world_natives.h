#pragma once
// The natives of the World project's item and object classes: transmitter
// channels, magazine ammunition, weapon muzzles, radio stations and the
// public-address broadcaster. Each acts on the native object of its script
// instance: the static and worn transmitters, magazines, radios and
// broadcasters directly, other objects through the narrow interface below
// that their own class implements; an instance whose native object has
// neither gets the neutral answer, and the report log says once per family
// that nothing is behind the natives.

#include <cstdint>

#include "entities/transmitter_state.h"
#include "src/script/vm/script_types.h"

namespace game {

// Moves the channel by step and tunes to its frequency.
void StepTransmitterChannel(::TransmitterState& state, int32_t step);

class TransmitterObject {
 public:
  virtual ~TransmitterObject() = default;
  virtual ::TransmitterState& Transmitter() = 0;
  // Marks the object for a network update of update class 0.
  virtual void MarkTransmitterDirty() = 0;
  // Announces the object to the network (a static transmitter's own
  // operation).
  virtual void AnnounceTransmitter() = 0;
};

class MagazineObject {
 public:
  virtual ~MagazineObject() = default;
  virtual int32_t AmmoCount() const = 0;
  // Clamped to the magazine's capacity.
  virtual void SetAmmoCount(int32_t count) = 0;
  // Sends the magazine's ammunition state to the other side.
  virtual void SendAmmoState() = 0;
};

// Sets the count only where this process is authoritative, then sends it.
void SetMagazineAmmo(MagazineObject& magazine, int32_t count, bool authoritative);

class WeaponObject {
 public:
  virtual ~WeaponObject() = default;
  virtual int32_t MuzzlesCount() const = 0;
};

class RadioObject {
 public:
  virtual ~RadioObject() = default;
  // The stations of the radio's type.
  virtual int32_t StationCount() const = 0;
  virtual int32_t Station() const = 0;
  virtual void TuneToStation(int32_t station) = 0;
};

// The next (step 1) or previous (step -1) station, wrapping at both ends.
void TuneRadio(RadioObject& radio, int32_t step);

class BroadcasterObject {
 public:
  virtual ~BroadcasterObject() = default;
  virtual bool IsOn() const = 0;
  virtual void SetOn(bool on) = 0;
  virtual void ClearSecondState() = 0;
  virtual void StopPlayback() = 0;
  // Announces the object to the network.
  virtual void Announce() = 0;
};

// Stores the state and announces the object; switching off also clears the
// second state and, away from the dedicated server, stops the playback.
void SwitchBroadcaster(BroadcasterObject& broadcaster, bool on, bool dedicatedServer);

// The handlers, in the internal form.
void ItemTransmitterSetNextChannel(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ItemTransmitterSetPrevChannel(zrn::Instance* self, void** arguments, zrn::Variable* result);
void StaticTransmitterSetNextChannel(zrn::Instance* self, void** arguments, zrn::Variable* result);
void StaticTransmitterSetPrevChannel(zrn::Instance* self, void** arguments, zrn::Variable* result);
void TransmitterGetTunedFrequency(zrn::Instance* self, void** arguments, zrn::Variable* result);
void TransmitterEnableBroadcast(zrn::Instance* self, void** arguments, zrn::Variable* result);
void TransmitterEnableReceive(zrn::Instance* self, void** arguments, zrn::Variable* result);
void TransmitterIsBroadcasting(zrn::Instance* self, void** arguments, zrn::Variable* result);
void TransmitterIsReceiving(zrn::Instance* self, void** arguments, zrn::Variable* result);
void StaticTransmitterSwitchOn(zrn::Instance* self, void** arguments, zrn::Variable* result);
void StaticTransmitterIsOn(zrn::Instance* self, void** arguments, zrn::Variable* result);
void MagazineGetAmmoCount(zrn::Instance* self, void** arguments, zrn::Variable* result);
void MagazineSetAmmoCount(zrn::Instance* self, void** arguments, zrn::Variable* result);
void WeaponGetMuzzlesCount(zrn::Instance* self, void** arguments, zrn::Variable* result);
void RadioTuneNext(zrn::Instance* self, void** arguments, zrn::Variable* result);
void RadioTunePrev(zrn::Instance* self, void** arguments, zrn::Variable* result);
void BroadcasterSwitchOn(zrn::Instance* self, void** arguments, zrn::Variable* result);
void BroadcasterIsOn(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
