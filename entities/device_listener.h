#pragma once
// What the client steps of the radio devices (worn and standing
// transmitters, public-address stations and loudspeakers) ask of the layers
// above: where the local listener is, the devices' voices and the World's
// lists of what the listener hears. The stand-in is the dedicated server's
// answer: there is no listener, so the client steps do not run.

#include <optional>

#include "core/math/vector3.h"

class Entity;
class TransmitterState;

class DeviceListener {
 public:
  virtual ~DeviceListener() = default;
  virtual bool RunsClientSteps() const { return false; }
  // The scene camera's position; none without a camera.
  virtual std::optional<Vector3> CameraPosition() const { return std::nullopt; }
  // The entity the local player controls; null with none.
  virtual const Entity* PlayerEntity() const { return nullptr; }
  // The sound system's listener position; none without a sound system.
  virtual std::optional<Vector3> SoundListenerPosition() const { return std::nullopt; }

  // A transmitter's voice at the position with the range; false when no
  // sound system could make one.
  virtual bool MakeTransmitterVoice(Entity& owner, const Vector3& position, float range) { return false; }
  virtual void MoveTransmitterVoice(Entity& owner, const Vector3& position) {}
  virtual void ReleaseTransmitterVoice(Entity& owner) {}
  // The World's transmitter update for the owner, which clears the state's
  // changed flag.
  virtual void UpdateTransmitter(Entity& owner, TransmitterState& state) {}

  // The local player's active public-address station (null clears it); the
  // chat channel list is refreshed and the active channel set again.
  virtual void SetActiveBroadcaster(Entity* station) {}
  // Sets the local player's active chat channel to the current one again,
  // falling back to another when it is no longer usable.
  virtual void RevalidateChatChannel() {}
  // A loudspeaker's voice at the position with its range and gain; false
  // when no sound system could make one.
  virtual bool MakeMegaphoneVoice(Entity& receiver, const Vector3& position, float range, float gain) {
    return false;
  }
  virtual void ReleaseMegaphoneVoice(Entity& receiver) {}
  // The loudspeaker came into the listener's range (on) or left it.
  virtual void SetPASReceiverActive(Entity& receiver, bool on) {}
};

// Never null.
DeviceListener& TheDeviceListener();
// Installs one (null: the stand-in) and returns the previous.
DeviceListener* InstallDeviceListener(DeviceListener* listener);

// The topmost hierarchy parent of the entity (the entity itself with none).
const Entity& DeviceRoot(const Entity& entity);
