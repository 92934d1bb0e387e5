/*
 * Picks spawn points for one infected zone, works out how many infected it lacks, paces respawning
 * and saves its state. RollCounts sets the static and dynamic counts, Target combines them with
 * the players near, and Missing compares that with the living; Tick uses Missing to cap the
 * respawn budget. The entity list and each link's zone pointer describe the same assignment from
 * two sides, so both must change together. The stored state has a fixed layout that the writer and
 * reader must share.
 */
#include "economy/infected_zone.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/value_pack.h"
#include "economy/central_economy.h"
#include "entities/economy_link.h"
#include "economy/economy_tracker.h"
#include "economy/stored_object_stream.h"

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

void WriteRawInt(ValuePackWriter& out, int32_t value) { out.WriteRawInt32(value); }

}  // namespace

Vector3 InfectedZone::NextPoint(const Uniform& uniform) {
  // With the default radius of 50 the inner radius is about 12.5, so a draw of 0.5 gives a
  // distance of about 31.25.
  const float distance = uniform() * (radius - innerRadius) + innerRadius;
  angle += kAngleStep;
  // Starting from 0, the steps run 54, 108 and so on to 1026; the twentieth reaches 1080 and draws
  // a new start instead.
  if (angle >= kAngleLimit) angle = uniform() * 360.0f;
  const float radians = angle * kDegreesToRadians;
  return Vector3(position.x + std::sin(radians) * distance, position.y,
                 position.z + std::cos(radians) * distance);
}

bool InfectedZone::FindFreePoint(float safeRadius, const Uniform& uniform, Vector3& point) {
  CentralEconomy* const economy = CentralEconomy::Get();
  // Refused candidates still advance the angle, so each try looks in another direction. The point
  // is written only on success.
  for (int attempt = 0; attempt < kFreePointTries; ++attempt) {
    const Vector3 candidate = NextPoint(uniform);
    if (safeRadius <= 0.0f || economy == nullptr ||
        economy->Tracker().IsClearOfPlayers(candidate, safeRadius)) {
      point = candidate;
      return true;
    }
  }
  return false;
}

void InfectedZone::RollCounts(const Uniform& uniform) {
  const auto roll = [&uniform](int32_t low, int32_t high) {
    // Adding 0.5 before the cast rounds non-negative values to the nearest: from 2 to 5 with a
    // draw of 0.4 gives 3.7, cut to 3.
    return static_cast<int32_t>(uniform() * static_cast<float>(high - low) +
                                static_cast<float>(low) + 0.5f);
  };
  staticCount = roll(smin, smax);
  dynamicCount = roll(dmin, dmax);
}

int32_t InfectedZone::Target() const {
  return playersNear > 0 ? staticCount + dynamicCount : staticCount;
}

int32_t InfectedZone::Missing() const { return std::max(Target() - alive, 0); }

void InfectedZone::Tick(float timeStep) {
  if (respawnTimer <= 0.0f) return;
  respawnTimer -= timeStep;
  // A timer that lands exactly on 0 has not expired.
  if (respawnTimer < 0.0f) {
    // The cap can also lower the budget: with 3 saved up and only 2 missing, it becomes 2.
    respawnBudget = std::min(respawnBudget + 1, Missing());
    respawnTimer = 0.0f;
  }
}

void InfectedZone::AddEntity(EconomyLink& link) {
  // Neither the link's zone pointer nor a duplicate is handled here; the caller sees to both.
  if (entities.size() == entities.capacity()) entities.reserve(entities.capacity() * 2 + 1);
  entities.push_back(&link);
}

void InfectedZone::RemoveEntity(EconomyLink& link) {
  const auto found = std::find(entities.begin(), entities.end(), &link);
  if (found == entities.end()) return;
  *found = entities.back();
  entities.pop_back();
}

void TakeLinkOffItsZone(EconomyLink& link) {
  if (link.zone == nullptr) return;
  link.zone->RemoveEntity(link);
  link.zone = nullptr;
}

void InfectedZone::DetachAll() {
  for (EconomyLink* link : entities) {
    // A link that has since moved to another zone keeps its new pointer.
    if (link->zone == this) link->zone = nullptr;
  }
  entities.clear();
}

// Ten floats, eleven integers and one byte make 85 bytes. A change in order or number must be
// matched by the indices in ReadStoredState and by kStoredStateBytes.
void InfectedZone::WriteStoredState(ValuePackWriter& out) const {
  out.WriteRawFloat(position.x);
  out.WriteRawFloat(position.y);
  out.WriteRawFloat(position.z);
  for (const float value : {radius, innerRadius, outerRadius, angle, respawnDelay, respawnTimer,
                            zoneSpawnDist}) {
    out.WriteRawFloat(value);
  }
  for (const int32_t value : {smin, smax, dmin, dmax, staticCount, dynamicCount, respawnBudget,
                              totalSpawned, totalCleaned, playersInsideTotal, playersNearTotal}) {
    WriteRawInt(out, value);
  }
  const uint8_t byte = persistent != 0 ? 1 : 0;
  // Only a buffer of fixed capacity refuses a byte; the storage files grow.
  static_cast<void>(out.Buffer().Put(&byte, 1));
}

bool InfectedZone::ReadStoredState(StoredObjectStream& in) {
  const size_t start = in.Offset();
  uint8_t bytes[kStoredStateBytes];
  if (!in.ReadBytes(sizeof bytes, bytes)) return false;
  ValuePackReader state(bytes, sizeof bytes);
  if (ReadStoredState(state)) return true;
  // A state refused for its values puts the stream back where it began.
  static_cast<void>(in.SeekTo(start));
  return false;
}

bool InfectedZone::ReadStoredState(ValuePackReader& in) {
  // A cut state is refused whole rather than read as all-ones values.
  uint8_t bytes[kStoredStateBytes];
  if (!in.ReadBytesTo(sizeof bytes, bytes)) return false;
  const auto floatAt = [&bytes](size_t index) {
    float value = 0.0f;
    std::memcpy(&value, bytes + index * 4, 4);
    return value;
  };
  const auto intAt = [&bytes](size_t index) {
    int32_t value = 0;
    std::memcpy(&value, bytes + index * 4, 4);
    return value;
  };
  // Indices 0 to 9 are the floats. They are all checked before the first assignment, so a refusal
  // leaves the zone unchanged.
  for (size_t index = 0; index < 10; ++index) {
    if (!std::isfinite(floatAt(index))) return false;
  }
  position = Vector3(floatAt(0), floatAt(1), floatAt(2));
  radius = floatAt(3);
  innerRadius = floatAt(4);
  outerRadius = floatAt(5);
  angle = floatAt(6);
  respawnDelay = floatAt(7);
  respawnTimer = floatAt(8);
  zoneSpawnDist = floatAt(9);
  smin = intAt(10);
  smax = intAt(11);
  dmin = intAt(12);
  dmax = intAt(13);
  staticCount = intAt(14);
  dynamicCount = intAt(15);
  respawnBudget = intAt(16);
  totalSpawned = intAt(17);
  totalCleaned = intAt(18);
  playersInsideTotal = intAt(19);
  playersNearTotal = intAt(20);
  persistent = bytes[21 * 4] != 0 ? 1 : 0;
  return true;
}
