// The copy between a menu entry and its "UpdateUIAction" record.

#include "core/diagnostics.h"
#include "entities/entity_user_actions.h"
#include "objects/object.h"
#include "objects/object_actions.h"

namespace ui_action_transfer {
namespace {

// The target's network identity; an object without one goes as none.
NetworkId SentTarget(const Object* target) {
  if (target == nullptr) return NetworkId();
  const NetworkId id = target->GetNetworkId();
  if (id.creator == 0) LstF("Ref to nonnetwork object %s", target->GetDebugName());
  return id.creator == 0 ? NetworkId() : id;
}

Object* ReceivedTarget(const NetworkId& id, const UIActionTransfer& context) {
  if (id.IsNull()) return nullptr;
  return context.resolve ? context.resolve(id) : TheObjectActionRequestWorld().Target(id);
}

// The display values a menu entry and its network record share, copied
// either way.
template <class From, class To>
void CopyDisplay(const From& from, To& to) {
  to.memoryPoints = from.memoryPoints;
  to.priority = from.priority;
  to.show = from.show;
  to.showWindow = from.showWindow;
  to.hideOnUse = from.hideOnUse;
  to.highlight = from.highlight;
  to.shortcut = from.shortcut;
}

void Send(const UIAction& entry, OfferedAction& record) {
  CopyDisplay(entry, record);
  if (entry.action == nullptr) {
    // The parameters of an entry without action stay as they are.
    record.action.type = -1;
    record.action.target = NetworkId();
    return;
  }
  record.action.type = entry.action->Type();
  record.action.target = SentTarget(entry.action->Target());
  record.action.params = entry.action->WriteParams();
}

}  // namespace
}  // namespace ui_action_transfer

namespace uat = ui_action_transfer;

int UIAction::TransferMsg(OfferedAction& record, const UIActionTransfer& context) {
  if (context.skip) return kTransferOk;
  if (context.sending) {
    uat::Send(*this, record);
    return kTransferOk;
  }
  uat::CopyDisplay(record, *this);
  timeStamp = context.nowMs;
  action = record.action.type < 0 ? Ref<Action>() : CreateAction(record.action.type);
  if (action == nullptr) return kTransferOk;
  Object* const target = uat::ReceivedTarget(record.action.target, context);
  action->SetTarget(target);
  // Bytes this class does not read whole name no action of it.
  if (!action->ReadParams(record.action.params)) action = Ref<Action>();
  return kTransferOk;
}

OfferedAction UIAction::ToRecord() const {
  OfferedAction record;
  uat::Send(*this, record);
  return record;
}
