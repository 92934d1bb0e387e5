#pragma once
// Where the behaviours' sounds go: the local sound scene and, on the
// server, the clients. The default output has neither: it makes no local
// sound, is no server and finds no file.

#include <string>

#include "core/math/vector3.h"

class Entity;

namespace zrn {

struct AISoundRequest {
  std::string name;
  Vector3 position;
  float volume = 1.0f;
  float distance = 20.0f;
  // The character whose behaviour plays it; null for none.
  ::Entity* owner = nullptr;
};

class AISoundOutput {
 public:
  virtual ~AISoundOutput() = default;
  // Creates, starts and hands the sound to the local scene (zero velocity,
  // frequency 1); false when the scene made none.
  virtual bool PlayLocal(const AISoundRequest&) { return false; }
  // The play-sound message to the clients: zero speed, frequency 1.
  virtual void SendToClients(const AISoundRequest&) {}
  virtual bool IsServer() const { return false; }
  virtual bool FileExists(const std::string&) const { return false; }
};

}  // namespace zrn
