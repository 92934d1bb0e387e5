#pragma once
// The two small network objects every client owns that are not world
// objects: where its camera is when it is away from the player's own body
// (the only object a remote client may create on the server), and its
// player id with that camera position in one update that never travels
// while a server runs.

#include <cfloat>
#include <cstdint>

#include "core/math/vector3.h"
#include "network/messages/network_object.h"

// The lowest float in every component: there is no camera position.
inline constexpr Vector3 kNoCameraPosition{-FLT_MAX, -FLT_MAX, -FLT_MAX};
bool IsNoCameraPosition(const Vector3& position);

// Where the client's camera is: none when there is no camera, or when it
// is on the player's own person outside the world's own camera mode.
class ICameraSource {
 public:
  virtual ~ICameraSource() = default;
  virtual bool CameraPosition(Vector3& position) const = 0;
};

// The network manager's voice-position call: a player is heard at this
// position with this speed.
class IVoicePositions {
 public:
  virtual ~IVoicePositions() = default;
  virtual void SetVoicePosition(int32_t player, const Vector3& position, const Vector3& speed) = 0;
};

class ClientCameraPositionObject;

// The World's list of camera objects: an object made from a received
// creation joins it, a destroyed object leaves it.
class ICameraObjectWorld {
 public:
  virtual ~ICameraObjectWorld() = default;
  virtual void AddCameraObject(ClientCameraPositionObject& object) = 0;
  virtual void RemoveCameraObject(ClientCameraPositionObject& object) = 0;
};
// Installed by the World (null: no list to join or leave).
void InstallCameraObjectWorld(ICameraObjectWorld* world);
ICameraObjectWorld* InstalledCameraObjectWorld();

class ClientCameraPositionObject final : public NetworkObject {
 public:
  static constexpr int32_t kCreateType = 137;
  static constexpr int32_t kUpdateType = 138;
  // Errors beyond a camera jump of 1000 m count the same.
  static constexpr float kMaxCameraError = 1000000.0f;

  // Either may be null: no camera (the no-position marker), no voice.
  ClientCameraPositionObject(const ICameraSource* camera, IVoicePositions* voice)
      : camera_(camera), voice_(voice) {}

  int32_t GetNMType(int32_t updateClass) const override;
  int32_t TransferMsg(NetworkMessageContext& context) override;
  const char* GetDebugName() const override;
  void SetNetworkId(const NetworkId& id) override { id_ = id; }
  NetworkId GetNetworkId() const override { return id_; }
  Vector3 GetNetworkPosition() const override { return position; }
  bool IsLocal() const override { return isLocal_; }
  void SetLocal(bool local) override { isLocal_ = local; }
  // The object leaves the World's camera list.
  void DestroyObject() override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

  // The camera's position now, or the marker.
  Vector3 CurrentCameraPosition() const;
  void SetCameraSource(const ICameraSource* camera) { camera_ = camera; }
  // Stores the camera's position, as each client frame does.
  void RefreshPosition() { position = CurrentCameraPosition(); }

  Vector3 position = kNoCameraPosition;
  int32_t dpnid = 0;

 private:
  const ICameraSource* camera_;
  IVoicePositions* voice_;
  NetworkId id_{};
  bool isLocal_ = true;
  mutable char debugName_[64] = {};
};

class ClientInfoObject final : public NetworkObject {
 public:
  static constexpr int32_t kUpdateType = 133;

  explicit ClientInfoObject(IVoicePositions* voice = nullptr) : voice_(voice) {}

  int32_t GetNMType(int32_t updateClass) const override;
  int32_t TransferMsg(NetworkMessageContext& context) override;
  const char* GetDebugName() const override { return "ClientInfoObject"; }
  void SetNetworkId(const NetworkId& id) override { id_ = id; }
  NetworkId GetNetworkId() const override { return id_; }
  Vector3 GetNetworkPosition() const override { return Vector3{0.0f, 0.0f, 0.0f}; }
  bool IsLocal() const override { return true; }
  void SetLocal(bool) override {}
  void DestroyObject() override {}

  // A received update on a client: the voice position follows it.
  static void OnReceived(NetworkMessage& message, NetworkComponent* component,
                         IVoicePositions* voice);

  Vector3 cameraPosition = kNoCameraPosition;
  int32_t dpnid = 0;

 private:
  IVoicePositions* voice_;
  NetworkId id_{};
};
