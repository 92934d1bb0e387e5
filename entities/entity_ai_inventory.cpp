// The entity's cargos and attachment records: made from the type, queried
// by slot and index, and stored items put back.

#include <algorithm>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"

Cargo* EntityAI::GetProxyCargo(int32_t index) const {
  if (index < 0 || index >= ProxyCargoCount()) return nullptr;
  return proxyCargos_[static_cast<size_t>(index)].get();
}

// Rebuilds every cargo from the type. The old ones are dropped before the type is tested, so an
// entity without a type ends with no cargo at all.
void EntityAI::CreateCargo() {
  NoteInventoryChanged();
  cargo_.reset();
  proxyCargos_.clear();
  if (aiType_ == nullptr) return;
  if (aiType_->HasCargoSpace()) cargo_ = std::make_unique<Cargo>(aiType_->Cargo(), this);
  WakeStep();
  const auto proxies = static_cast<int32_t>(aiType_->ProxyCargoPlaces().size());
  for (int32_t index = 0; index < proxies; ++index) {
    if (const CargoConfig* const config = aiType_->ProxyCargo(index)) {
      proxyCargos_.push_back(std::make_unique<Cargo>(*config, this, index));
    }
  }
}

// The main cargo is emptied but its object stays, so cargo_ is still non-null afterwards. The
// proxy cargos are destroyed, and pointers got from GetProxyCargo dangle from here on.
void EntityAI::ReleaseCargo() {
  NoteInventoryChanged();
  if (cargo_ != nullptr) cargo_->Clear();
  proxyCargos_.clear();
}

EntityAI* EntityAI::GetAttachmentFromIndex(int32_t index) const {
  if (index < 0 || index >= AttachmentsCount()) return nullptr;
  return attachments_[static_cast<size_t>(index)].item.Get();
}

EntityAI* EntityAI::FindAttachment(int32_t slot) const {
  if (slot < 0) return nullptr;
  for (const EntityAttachment& attachment : attachments_) {
    if (attachment.slot == slot) return attachment.item.Get();
  }
  return nullptr;
}

int32_t EntityAI::FindAttachmentIndex(const EntityAI* item) const {
  for (size_t i = 0; i < attachments_.size(); ++i) {
    if (attachments_[i].item.Get() == item) return static_cast<int32_t>(i);
  }
  return -1;
}

EntityAI* EntityAI::FindAttachmentOrPlaceholder(int32_t slot) const {
  if (EntityAI* const attached = FindAttachment(slot)) return attached;
  for (const EntityAttachment& placeholder : emptySlotEntities_) {
    if (placeholder.slot == slot) return placeholder.item.Get();
  }
  return nullptr;
}

// Removes the records from index up to, but not including, index + count: of four records, index 1
// and count 2 leave the first and the last. A range that does not fit removes nothing.
void EntityAI::DeleteAttachments(int32_t index, int32_t count) {
  if (index < 0 || count < 0 || index + count > AttachmentsCount()) {
    LstF("Array index out of range");
    return;
  }
  attachments_.erase(attachments_.begin() + index, attachments_.begin() + index + count);
  NoteInventoryChanged();
}

// Tries the stored cell, then any free place in the cargo, then the ground. False means the item
// ended on the ground, not that it was lost.
bool EntityAI::RestoreInCargo(EntityAI& item, int32_t row, int32_t column) {
  if (cargo_ != nullptr) {
    // A -1 in either coordinate means there is no stored cell to try.
    if (row != -1 && column != -1 && cargo_->AddEntityAt(this, item, row, column)) return true;
    if (cargo_->AddEntity(this, item)) return true;
  }
  LstF("%s: the stored item %s no longer fits its cargo and lies on the ground beside it", GetDebugName(),
       item.GetDebugName());
  // The offset is added to the world position, so it does not turn with the entity: from (10, 2,
  // 20) the item lands at (10.5, 2, 20.5).
  const Vector3 beside = GetWorldPosition(CurrentState()) + Vector3(0.5f, 0.0f, 0.5f);
  // The item's own transform is the start, so it keeps its orientation and only its position
  // changes.
  Matrix4 transform = item.CurrentState().Transform();
  transform.position = beside;
  item.Move(transform);
  item.SetGroundLocation(beside, Quaternion{});
  CurrentEntityWorld().AddNetworkEntity(item, EntityWorldList::SlowVehicles);
  return false;
}
