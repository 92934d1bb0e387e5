// The vehicle's part of the entity's storage record, behind the inventory
// entity's own: the fuel, the hit values, the two lights and the phases of
// the animation sources that keep one. The record has no version: the
// ground vehicles' fields follow directly, so the reader takes exactly
// what the writer wrote.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "core/value_pack.h"
#include "entities/animation_source.h"
#include "entities/entity_visual_state.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"

namespace transport_storage {
namespace {

// The smallest stored phase: a name of no bytes and its value.
constexpr size_t kMinPhaseBytes = sizeof(uint16_t) + sizeof(float);

struct StoredPhase {
  std::string name;
  float phase = 0.0f;
};

// What the record holds, read whole before any of it is applied.
struct StoredVehicle {
  float fuel = 0.0f;
  bool hasHits = false;
  std::vector<float> hits;
  bool pilotLight = false;
  bool collisionLight = false;
  std::vector<StoredPhase> phases;
};

bool ReadLight(ValuePackReader& in) {
  uint8_t value = 0;
  // Past the end the byte reads as -1: the light stays off.
  return in.Remaining() > 0 && in.ReadBytesTo(1, &value) && static_cast<int8_t>(value) > 0;
}

// False for a record whose counts or lengths run past its bytes; a record
// that simply ends early leaves the rest at its defaults.
bool ReadStoredVehicle(ValuePackReader& in, StoredVehicle& stored) {
  if (!in.ReadRawFloat(stored.fuel)) stored.fuel = std::nanf("");
  int32_t hitCount = 0;
  if (!in.ReadRawInt32(hitCount)) return true;
  if (hitCount < 0 || static_cast<size_t>(hitCount) > in.Remaining() / sizeof(float)) return false;
  stored.hasHits = true;
  stored.hits.resize(static_cast<size_t>(hitCount));
  for (float& hit : stored.hits) {
    if (!in.ReadRawFloat(hit)) return false;
  }
  stored.pilotLight = ReadLight(in);
  stored.collisionLight = ReadLight(in);
  int32_t phaseCount = 0;
  if (!in.ReadRawInt32(phaseCount) || phaseCount <= 0) return true;
  if (static_cast<size_t>(phaseCount) > in.Remaining() / kMinPhaseBytes) return false;
  stored.phases.resize(static_cast<size_t>(phaseCount));
  for (StoredPhase& phase : stored.phases) {
    uint8_t length[2] = {0, 0};
    if (!in.ReadBytesTo(sizeof(length), length)) return false;
    const size_t bytes = static_cast<size_t>(length[0]) | (static_cast<size_t>(length[1]) << 8);
    if (bytes > in.Remaining()) return false;
    phase.name = in.ReadBytesAsString(bytes);
    if (!in.ReadRawFloat(phase.phase)) return false;
  }
  return true;
}

void WriteName(ValuePackWriter& out, const RString& name) {
  const size_t bytes = std::min<size_t>(name.GetLength(), UINT16_MAX);
  const uint8_t length[2] = {static_cast<uint8_t>(bytes & 0xFF), static_cast<uint8_t>(bytes >> 8)};
  out.WriteRawBytes(length, sizeof(length));
  out.WriteRawBytes(name.CStr(), bytes);
}

}  // namespace
}  // namespace transport_storage

void Transport::SaveStorage(ValuePackWriter& out) const {
  using namespace transport_storage;
  EntityAIFull::SaveStorage(out);
  out.WriteRawFloat(TransportState().fuel);
  const AutoArray<float>& hits = HitPoints();
  out.WriteRawInt32(hits.Size());
  for (const float hit : hits) out.WriteRawFloat(hit);
  // A light without its electrical parts is stored off.
  const bool powered = ElectricalVitalPartsPresent();
  const uint8_t lights[2] = {static_cast<uint8_t>(IsPilotLight() && powered ? 1 : 0),
                             static_cast<uint8_t>(IsCollisionLight() && powered ? 1 : 0)};
  out.WriteRawBytes(lights, sizeof(lights));

  const AutoArray<AnimationPhaseState>& states = TransportState().AnimationStates();
  std::vector<const AnimationSource*> kept;
  for (const Ref<AnimationSource>& source : Type().AnimationSources().Distinct()) {
    const int32_t index = source->GetUserIndex();
    if (index >= 0 && index < states.Size()) kept.push_back(source.Get());
  }
  out.WriteRawInt32(static_cast<int32_t>(kept.size()));
  for (const AnimationSource* const source : kept) {
    WriteName(out, source->GetName());
    out.WriteRawFloat(states[source->GetUserIndex()].phase);
  }
}

bool Transport::LoadStorage(ValuePackReader& in) {
  using namespace transport_storage;
  // The inventory entity's part is read whatever it answers: the vehicle's
  // fields stand behind it either way.
  EntityAIFull::LoadStorage(in);
  StoredVehicle stored;
  if (!ReadStoredVehicle(in, stored)) {
    ErrF("Storage record of %s refused: its counts run past its end", Type().GetClassName().CStr());
    return false;
  }
  TransportVisualState& state = TransportState();
  if (stored.fuel > 0.0f) state.fuel = std::min(stored.fuel, Type().Values().fuelCapacity);
  if (stored.hasHits) {
    // A type changed since the record was written keeps its own hit points:
    // the stored values fill those that exist.
    const int32_t count = std::min(HitPoints().Size(), static_cast<int32_t>(stored.hits.size()));
    for (int32_t i = 0; i < count; ++i) {
      const float hit = stored.hits[static_cast<size_t>(i)];
      if (std::isfinite(hit)) SetHitValueRaw(i, std::clamp(hit, 0.0f, 1.0f));
    }
  }
  EntityAI::SetPilotLight(stored.pilotLight);
  EntityAI::SetCollisionLight(stored.collisionLight);
  AutoArray<AnimationPhaseState>& states = state.AnimationStates();
  for (const StoredPhase& phase : stored.phases) {
    for (const Ref<AnimationSource>& source : Type().AnimationSources().Distinct()) {
      const int32_t index = source->GetUserIndex();
      if (index < 0 || index >= states.Size() || StrICmp(source->GetName().CStr(), phase.name.c_str()) != 0) continue;
      states[index].phase = phase.phase;
      states[index].wanted = phase.phase;
    }
  }
  return true;
}
