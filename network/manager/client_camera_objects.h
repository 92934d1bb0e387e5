#pragma once
// The client's own two small network objects: its information object and
// its camera position object. Both are made with the client; entering play
// gives them network ids and announces them, and every frame the camera
// object takes the camera's position.

#include <cstdint>

#include "core/ref_count.h"

class ClientCameraPositionObject;
class ClientInfoObject;
class ICameraSource;
class NetworkClient;
class NetworkObject;

class ClientCameraObjects {
 public:
  // The smallest error that makes a remote client's camera update due.
  static constexpr float kMinErrorToSend = 0.001f;

  explicit ClientCameraObjects(NetworkClient& client);
  ~ClientCameraObjects();
  ClientCameraObjects(const ClientCameraObjects&) = delete;
  ClientCameraObjects& operator=(const ClientCameraObjects&) = delete;

  // Entering play: the information object becomes a local object and sends
  // its updates, then the camera object is created under the client's own
  // player id and sends its updates.
  void EnterPlay();
  // Each frame: the camera's position (or the no-position marker) goes into
  // the camera object; a remote client sends its update once the error
  // makes it due.
  void Step();
  // Where the camera is; null: there is none.
  void SetCameraSource(const ICameraSource* camera);

  ClientInfoObject& Info() const { return *info_; }
  ClientCameraPositionObject& Camera() const { return *camera_; }

 private:
  // An object left over from an earlier game is no longer in the tables:
  // it starts again under a new id.
  void ForgetStaleId(NetworkObject& object);

  NetworkClient& client_;
  Ref<ClientInfoObject> info_;
  Ref<ClientCameraPositionObject> camera_;
};
