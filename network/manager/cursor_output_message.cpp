/*
 * Converts lists of offered actions to and from a cursor output message with one nested record per
 * action. Both directions reach a record's items by name through CursorActionFieldsOf, so writer
 * and reader share one set of names and types. Writing cuts long lists, while reading refuses
 * them. A single bad entry fails the whole message in either direction, so callers never get a
 * partial result.
 */
#include "network/manager/cursor_output_message.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "network/formats/network_message_registry.h"
#include "network/messages/network_body.h"
#include "network/messages/object_message_items.h"

namespace {

template <class T>
T* CursorActionItem(NetworkMessage& record, const char* name, NetworkDataType type) {
  // The cast is unchecked: T must be the C++ type that belongs to `type`, or the item's memory is
  // misread.
  return static_cast<T*>(MessageItemField(record, kUpdateUIActionType, name, type));
}

AutoArray<NetworkMessageRef>* CursorList(NetworkMessage& message, const char* name) {
  return static_cast<AutoArray<NetworkMessageRef>*>(MessageItemField(
      message, kUpdateServerCursorOutputType, name, NetworkDataType::MessageArray));
}

// The items of one nested action record.
struct CursorActionFields {
  // These point into the record's own items, so they are valid only while that record lives.
  AutoArray<int32_t>* memoryPoints;
  float* priority;
  bool* show;
  bool* showWindow;
  bool* hideOnUse;
  bool* highlight;
  int32_t* shortcut;
  int32_t* actionType;
  NetworkRef* target;
  NetworkRawData* params;
};

// All or nothing: one item that is not found gives nullopt, so users of the result can dereference
// every pointer untested.
std::optional<CursorActionFields> CursorActionFieldsOf(NetworkMessage& record) {
  // The values follow the member order of the struct. Swapping two of the four bool items would
  // still compile and would silently exchange their meaning.
  const CursorActionFields fields{
      CursorActionItem<AutoArray<int32_t>>(record, "memoryPoints", NetworkDataType::IntArray),
      CursorActionItem<float>(record, "priority", NetworkDataType::Float),
      CursorActionItem<bool>(record, "show", NetworkDataType::Bool),
      CursorActionItem<bool>(record, "showWindow", NetworkDataType::Bool),
      CursorActionItem<bool>(record, "hideOnUse", NetworkDataType::Bool),
      CursorActionItem<bool>(record, "highlight", NetworkDataType::Bool),
      CursorActionItem<int32_t>(record, "shortcut", NetworkDataType::Integer),
      CursorActionItem<int32_t>(record, "actionType", NetworkDataType::Integer),
      CursorActionItem<NetworkRef>(record, "actionTarget", NetworkDataType::Ref),
      CursorActionItem<NetworkRawData>(record, "actionParams", NetworkDataType::RawData)};
  if (fields.memoryPoints == nullptr || fields.shortcut == nullptr || fields.priority == nullptr || fields.show == nullptr || fields.showWindow == nullptr ||
      fields.hideOnUse == nullptr || fields.highlight == nullptr || fields.actionType == nullptr ||
      fields.target == nullptr || fields.params == nullptr) {
    return std::nullopt;
  }
  return fields;
}

NetworkMessageRef MakeCursorActionRecord(const OfferedAction& offered) {
  NetworkMessageRef record = CreateNetworkMessage(kUpdateUIActionType);
  if (!record) return record;
  const std::optional<CursorActionFields> fields = CursorActionFieldsOf(*record);
  if (!fields) return NetworkMessageRef();
  // Add appends, so the array is emptied first to hold just this action's points.
  fields->memoryPoints->Clear();
  for (const int32_t point : offered.memoryPoints) fields->memoryPoints->Add(point);
  *fields->priority = offered.priority;
  *fields->show = offered.show;
  *fields->showWindow = offered.showWindow;
  *fields->hideOnUse = offered.hideOnUse;
  *fields->highlight = offered.highlight;
  *fields->shortcut = offered.shortcut;
  *fields->actionType = offered.action.type;
  *fields->target = offered.action.target.ToRef();
  fields->params->Clear();
  for (const uint8_t byte : offered.action.params) fields->params->Add(byte);
  return record;
}

bool FillCursorList(AutoArray<NetworkMessageRef>& list, const std::vector<OfferedAction>& actions) {
  list.Clear();
  // A menu of 300 actions sends its first 256; a shorter one goes out whole.
  const size_t sent = std::min(actions.size(), kMaxCursorListEntries);
  for (const OfferedAction& offered : std::span(actions).first(sent)) {
    NetworkMessageRef record = MakeCursorActionRecord(offered);
    // The list may be partly filled at this point; MakeCursorOutputMessage then drops the whole
    // message.
    if (!record) return false;
    list.Add(record);
  }
  return true;
}

bool ReadCursorAction(NetworkMessage& record, OfferedAction& offered) {
  const std::optional<CursorActionFields> fields = CursorActionFieldsOf(record);
  if (!fields) return false;
  // A priority that is no number orders nothing.
  const float priority = *fields->priority;
  // Infinities are refused along with NaN. `offered` has not been touched yet at this point.
  if (!std::isfinite(priority)) return false;
  const AutoArray<int32_t>& points = *fields->memoryPoints;
  // The length comes from the received message, so it is bounded before anything is copied.
  if (points.Size() > kNetworkBodyArrayLimit) return false;
  offered.memoryPoints.assign(points.begin(), points.end());
  offered.priority = priority;
  offered.show = *fields->show;
  offered.showWindow = *fields->showWindow;
  offered.hideOnUse = *fields->hideOnUse;
  offered.highlight = *fields->highlight;
  offered.shortcut = *fields->shortcut;
  offered.action.type = *fields->actionType;
  offered.action.target = NetworkId(*fields->target);
  const NetworkRawData& params = *fields->params;
  // Data plus Size marks the end of the bytes; with size 0 the range is empty and params becomes
  // empty.
  offered.action.params.assign(params.Data(), params.Data() + params.Size());
  return true;
}

bool ReadCursorList(AutoArray<NetworkMessageRef>& list, std::vector<OfferedAction>& actions) {
  if (list.Size() > kNetworkBodyArrayLimit) return false;
  // Runs after the limit test, so a received length cannot ask for an outsized reservation.
  actions.reserve(static_cast<size_t>(list.Size()));
  for (int i = 0; i < list.Size(); ++i) {
    // Both tests must pass before the entry is read, since the item lookup assumes an existing
    // record of the action type.
    if (!list[i] || list[i]->GetNMType() != kUpdateUIActionType) return false;
    OfferedAction offered;
    if (!ReadCursorAction(*list[i], offered)) return false;
    // Reached only after a full read, so a half-read action never enters the list. Earlier entries
    // do stay in `actions` when a later one fails.
    actions.push_back(std::move(offered));
  }
  return true;
}

}  // namespace

NetworkMessageRef MakeCursorOutputMessage(const std::vector<OfferedAction>& myActions,
                                          const std::vector<OfferedAction>& targetActions) {
  NetworkMessageRef message = CreateNetworkMessage(kUpdateServerCursorOutputType);
  if (!message) return message;
  AutoArray<NetworkMessageRef>* const mine = CursorList(*message, "myActions");
  AutoArray<NetworkMessageRef>* const target = CursorList(*message, "targetActions");
  // The lists are filled in place inside the message, and returning an empty reference releases
  // the local hold on it.
  if (mine == nullptr || target == nullptr || !FillCursorList(*mine, myActions) ||
      !FillCursorList(*target, targetActions)) {
    return NetworkMessageRef();
  }
  return message;
}

bool ReadCursorOutputMessage(NetworkMessage& message, CursorOutputLists& lists) {
  // ReadCursorList appends, so entries left from an earlier call must go first.
  lists = CursorOutputLists{};
  AutoArray<NetworkMessageRef>* const mine = CursorList(message, "myActions");
  AutoArray<NetworkMessageRef>* const target = CursorList(message, "targetActions");
  if (mine == nullptr || target == nullptr || !ReadCursorList(*mine, lists.myActions) ||
      !ReadCursorList(*target, lists.targetActions)) {
    // The first list may be complete and the second partly read when this is reached, so both are
    // cleared again.
    lists = CursorOutputLists{};
    return false;
  }
  return true;
}
