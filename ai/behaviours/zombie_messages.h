#pragma once
// What an infected's high-level behaviour tells its low-level behaviours:
// the stance it moves in ("erect" or "crawl") and the zone it spawned in,
// which a calm infected keeps to.

#include <cstdint>

#include "ai/agent/ai_message.h"
#include "core/math/vector3.h"

namespace zrn {

class AIMsgZombieSetStance final : public AIMessage {
 public:
  explicit AIMsgZombieSetStance(int32_t stanceHash) : stance(stanceHash) {}
  int32_t GetId() const override;
  int32_t stance;
};

class AIMsgZombieSetSpawnZone final : public AIMessage {
 public:
  AIMsgZombieSetSpawnZone(const Vector3& centre, float zoneRadius) : position(centre), radius(zoneRadius) {}
  int32_t GetId() const override;
  Vector3 position;
  float radius;
};

}  // namespace zrn
