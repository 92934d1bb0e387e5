/*
 * Decides when an event may make its initial spawn or a restock, and leaves the spawning itself to
 * each kind's SpawnInitial and Respawn. Both gates test the spawner's enabled switch first and
 * then the kind's flags from the settings; a restock also depends on the event's timer, counts and
 * mode. The pending mark set at the initial spawn is consumed through TakeInitialSpawn, which
 * answers true once per mark. The remaining virtual methods are neutral defaults.
 */
#include "economy/event_spawner.h"

#include <algorithm>

#include "core/value_pack.h"
#include "economy/central_economy_settings.h"
#include "economy/dynamic_events.h"
#include "economy/economy_variables.h"
#include "economy/log_with_flags.h"
#include "economy/name_hash.h"

bool TakeInitialSpawn(DynamicEventType& event) {
  if (!event.initialSpawnPending) return false;
  event.initialSpawnPending = false;
  return true;
}

WRSpawner::WRSpawner(EventCategory category, int32_t repeat,
                     const CentralEconomySettings* settings)
    : category_(category), repeat_(repeat), settings_(settings) {}

// The category is cut off by length alone: InfectedArmy with category Infected leaves Army, and
// Loot with Loot leaves Dummy. The hash covers the prefixed name, so it has to be computed last.
void WRSpawner::SetNames(std::string_view eventName, std::string_view categoryName,
                         std::string_view prefix) {
  kindName_ = eventName.size() > categoryName.size()
                  ? std::string(eventName.substr(categoryName.size()))
                  : std::string("Dummy");
  name_ = std::string(prefix) + kindName_;
  nameHash_ = EconomyNameHash(name_);
}

InfectedZone* WRSpawner::FindZone(const Vector3&) { return nullptr; }

InfectedZone* WRSpawner::FindZoneAt(const Vector3&) { return nullptr; }

InfectedZone* WRSpawner::CreateZone(const Vector3&, float) { return nullptr; }

void WRSpawner::OnInit(DynamicEventType&) {}

// With settings present, an index past the kinds' table means that the flag is off. A negative
// index becomes a huge size_t and ends the same way.
bool WRSpawner::KindFlag(int32_t bit) const {
  if (settings_ == nullptr) return (EconomyCategoryEntry::kDefaultFlags & bit) != 0;
  const auto& kinds = settings_->backend.kinds;
  const auto entry = static_cast<size_t>(SettingsEntry());
  return entry < kinds.size() && (kinds[entry].flags & bit) != 0;
}

bool WRSpawner::LogFlag(int32_t bit) const {
  return settings_ != nullptr && (settings_->backend.debugLogFlags & bit) != 0;
}

void WRSpawner::OnSpawnInitial(DynamicEventType& event) {
  if (enabled == 0) return;
  if (KindFlag(EconomyCategoryEntry::kInitialSpawn)) {
    if (ArmsInitialSpawn()) event.initialSpawnPending = true;
    BeforeInitialSpawn();
    SpawnInitial(event);
    return;
  }
  if (LogFlag(kLogRespawner))
    LogWithFlags(4, "%s[%s]: Initial Spawn is DISABLED", LogName(), name_.c_str());
}

// After a spawn, spawnedSinceCount holds the event back until EndCount clears it, so the next
// decision rests on a fresh count.
bool WRSpawner::RestockDue(const DynamicEventType& event) const {
  // Only the round robin's current event restocks: that test comes first,
  // as every event is asked on every tick.
  if (!event.currentInRoundRobin || !KindFlag(EconomyCategoryEntry::kRespawn) ||
      event.restock > event.timer || event.spawnedSinceCount || event.noClasses) {
    return false;
  }
  // With maximum 5 the first two modes allow a restock at 4 objects and refuse it at 5. The other
  // two ignore the event's count, though SpawnEvent still holds kAlways to the child's own
  // maximum.
  switch (event.flags & event_restock::kModeMask) {
    case event_restock::kBelowMax:
    case event_restock::kBelowMaxRespectingChild:
      return event.currentCount < event.maximum;
    case event_restock::kAlways:
    case event_restock::kAlwaysPlain:
      return true;
    default:
      return false;
  }
}

void WRSpawner::OnUpdate(DynamicEventType& event, float) {
  if (enabled == 0) return;
  if (RestockDue(event)) Respawn(event);
}

void WRSpawner::Save(ValuePackWriter& out) const {
  const uint8_t byte = secondary != 0 ? 1 : 0;
  // Only a buffer of fixed capacity refuses a byte; the storage files grow.
  static_cast<void>(out.Buffer().Put(&byte, 1));
}

bool WRSpawner::Load(ValuePackReader& in) {
  uint8_t byte = 0;
  secondary = in.ReadBytesTo(1, &byte) && byte > 0 ? 1 : 0;
  return secondary != 0;
}

bool WRSpawner::ReadGlobals(const EconomyVariables&) { return true; }

bool WRSpawner::CountEntity(Entity&) { return false; }
