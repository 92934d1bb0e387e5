/*
 * Keeps a fixed table from camera id to script class, with method indices looked up once at
 * registration so that later calls need no search by name.
 */
#include "game/characters/player/vorn_player_camera_creators.h"

#include <algorithm>

#include "src/script/vm/script_types.h"
#include "src/system/engine_log.h"

bool VornPlayerCameraCreators::Register(int32_t index, const zrn::Class* cameraClass, const char* typeName) {
  if (index < 0 || index >= kSlots) {
    zrn::EngineLog(zrn::kLogError, 1, "VornPlayerType %s: RegisterCameraCreator index %d is outside 0 to %d",
                   typeName != nullptr ? typeName : "", index, kSlots - 1);
    return false;
  }
  Record& record = records_[index];
  // Cleared before the null test, so a null class empties the slot and a new class inherits no old
  // method index.
  record = Record{};
  if (cameraClass == nullptr) return true;
  record.index = index;
  record.cameraClass = cameraClass;
  record.onActivate = cameraClass->FindFunctionIndex("OnActivate");
  record.onUpdate = cameraClass->FindFunctionIndex("OnUpdate");
  record.getBaseAngles = cameraClass->FindFunctionIndex("GetBaseAngles");
  // The count only grows here: registering 5 gives 6, and clearing 5 later leaves 6 until Reset.
  count_ = std::max(count_, index + 1);
  return true;
}

void VornPlayerCameraCreators::Reset() {
  records_.fill(Record{});
  count_ = 0;
}

const VornPlayerCameraCreators::Record* VornPlayerCameraCreators::Find(int32_t id) const {
  if (id < 0 || id >= kSlots || records_[id].cameraClass == nullptr) return nullptr;
  return &records_[id];
}
