/*
 * Turns tracking messages into one record per agent, holding its points and its visual types.
 * Announcements and points may arrive in either order, since both go through FindOrAdd. Visual
 * types are read from the config, cached by template and class name, and shared by the records as
 * plain pointers, so removing an agent leaves them in place. What exceeds the limits is dropped
 * silently.
 */
#include "effects/tracking_client.h"

#include <algorithm>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "config/readers/float_readers.h"
#include "network/formats/system/script_and_action_messages.h"

void LoadTrackVisualType(TrackVisualType& type, const ParamEntry& cls) {
  const ParamEntryPtr textures = cls.FindEntry("textures");
  if (textures.IsValid() && textures->IsArray()) {
    const int count = textures->GetSize();
    for (int i = 0; i < count; ++i) {
      const RString text = textures.GetItem(i).GetValue();
      // An item without text still takes its place, so texture indices match the array.
      type.textures.emplace_back(text.CStr() != nullptr ? text.CStr() : "");
    }
  }
  type.breadth = FloatOr(cls, "breadth", 1.0f);
  type.stride = FloatOr(cls, "stride", 1.0f);
  type.offset = FloatOr(cls, "offset", 1.0f);
}

void TrackingClient::OnMessage(int32_t type, const NetworkMessage& message) {
  switch (type) {
    case 229: {
      // The type number alone decides the cast, so it must match the message's real class.
      const auto& add = static_cast<const NetworkTrackingAddAgentRecord&>(message);
      AddAgent(add.agentId, add.agentType.CStr());
      break;
    }
    case 230:
      RemoveAgent(static_cast<const NetworkTrackingRemoveAgentRecord&>(message).agentId);
      break;
    case 231: {
      const auto& add = static_cast<const NetworkTrackingAddAgentPointRecord&>(message);
      AddAgentPoint(add.agentId, TrackPoint{static_cast<uint16_t>(add.segmentId), add.position,
                                            static_cast<uint16_t>(add.groupSize)});
      break;
    }
    case 232: {
      const auto& remove = static_cast<const NetworkTrackingRemoveAgentPointRecord&>(message);
      RemoveAgentPoint(remove.agentId, static_cast<uint16_t>(remove.segmentId));
      break;
    }
    default:
      return;
  }
  // Set for each handled type, even when a limit or an unknown agent left the records as they
  // were.
  changed_ = true;
}

// The pointer holds only until agents_ next grows or shrinks. Null when the client is full and the
// agent is new.
ClientAgentRecord* TrackingClient::FindOrAdd(int64_t agentId) {
  for (ClientAgentRecord& record : agents_) {
    if (record.agentId == agentId) return &record;
  }
  if (agents_.size() >= kMaxAgents) return nullptr;
  agents_.push_back(ClientAgentRecord{agentId, {}, {}});
  return &agents_.back();
}

const ClientAgentRecord* TrackingClient::FindAgent(int64_t agentId) const {
  for (const ClientAgentRecord& record : agents_) {
    if (record.agentId == agentId) return &record;
  }
  return nullptr;
}

void TrackingClient::AddAgent(int64_t agentId, const char* agentType) {
  ClientAgentRecord* const record = FindOrAdd(agentId);
  // An agent announced again keeps the visual types it has: repeated
  // messages must not grow its record.
  if (record == nullptr || !record->visualTypes.empty() || agentType == nullptr || *agentType == 0) return;
  // A missing step on this class path leaves the record without visual types, so a later
  // announcement tries again.
  const ParamEntryPtr vehicles = GlobalConfig().FindEntry("CfgVehicles");
  if (vehicles.IsNull() || !vehicles->IsClass()) return;
  const ParamEntryPtr agentClass = vehicles->FindEntry(agentType);
  if (agentClass.IsNull() || !agentClass->IsClass()) return;
  const ParamEntryPtr tracking = agentClass->FindEntry("TrackingAgentTemplate");
  if (tracking.IsNull() || !tracking->IsClass()) return;
  const ParamEntryPtr name = tracking->FindEntry("name");
  const std::string templateName = name.IsValid() ? name->GetValueText().CStr() : "";
  const ParamEntryPtr visualTypes = tracking->FindEntry("VisualTypes");
  if (visualTypes.IsNull() || !visualTypes->IsClass()) return;
  const int count = visualTypes.GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr member = visualTypes.GetEntryByIndex(i);
    // Plain values among the visual types are skipped; only classes describe one.
    if (member.IsNull() || !member->IsClass()) continue;
    record->visualTypes.push_back(GetVisualType(templateName, *member));
  }
}

const TrackVisualType* TrackingClient::GetVisualType(const std::string& templateName, const ParamEntry& cls) {
  auto& types = templates_[templateName];
  const std::string className = cls.GetName().CStr();
  // Matched by name alone: agent classes whose templates share a name get the type loaded first,
  // whatever their own values.
  for (const auto& [name, type] : types) {
    if (name == className) return type.get();
  }
  auto made = std::make_unique<TrackVisualType>();
  LoadTrackVisualType(*made, cls);
  types.emplace_back(className, std::move(made));
  return types.back().second.get();
}

void TrackingClient::AddAgentPoint(int64_t agentId, const TrackPoint& point) {
  ClientAgentRecord* const record = FindOrAdd(agentId);
  if (record == nullptr || record->points.size() >= kMaxPointsPerAgent) return;
  // After the points of lower ids: equal ids keep their arrival order.
  const auto at = std::partition_point(record->points.begin(), record->points.end(),
                                       [&point](const TrackPoint& held) { return held.id <= point.id; });
  // With ids 3, 5, 5, 9 held, a new 5 goes to index 3, just before the 9.
  record->points.insert(at, point);
}

void TrackingClient::RemoveAgent(int64_t agentId) {
  for (size_t i = 0; i < agents_.size(); ++i) {
    if (agents_[i].agentId != agentId) continue;
    // The last record fills the gap, which saves shifting the rest but changes the order seen
    // through Agents.
    agents_[i] = std::move(agents_.back());
    agents_.pop_back();
    return;
  }
}

// Erases a single point, the earliest to arrive among equal ids; an unknown agent or id leaves the
// records alone.
void TrackingClient::RemoveAgentPoint(int64_t agentId, uint16_t pointId) {
  for (ClientAgentRecord& record : agents_) {
    if (record.agentId != agentId) continue;
    const auto found = std::find_if(record.points.begin(), record.points.end(),
                                    [pointId](const TrackPoint& point) { return point.id == pointId; });
    if (found != record.points.end()) record.points.erase(found);
    return;
  }
}
