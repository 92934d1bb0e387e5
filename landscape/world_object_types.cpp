/*
 * Passes world loading's questions about models and entity types to the global shape and vehicle
 * type banks unless other answers are installed. The installed pointer is read on each call of
 * CurrentWorldObjectTypes, so a reference obtained earlier keeps its old target after an install.
 */
#include "landscape/world_object_types.h"

#include <atomic>

#include "core/strings/rstring.h"
#include "entities/vehicle_type_bank.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"

namespace {

class ProgramBanks final : public WorldObjectTypes {
 public:
  bool IsModelLoaded(const char* modelName, int32_t shapeFlags) override {
    // This lookup by text is given the name in lower case; the other methods pass names on
    // unchanged.
    RString lower(modelName);
    lower.Lower();
    return GShapeBank().FindLoadedByText(lower.CStr(), shapeFlags) != nullptr;
  }
  EntityType* FindShapeDirect(const char* modelName) override { return GVehicleTypeBank().FindShapeDirect(modelName); }
  bool RequestTypeOf(const char* modelName) override { return GVehicleTypeBank().RequestLandShape(modelName); }
  EntityType* TypeOfClass(const char* className) override { return GVehicleTypeBank().New(className); }
  bool PreloadModel(int32_t priority, const char* modelName, int32_t shapeFlags) override {
    Ref<LODShape> model;
    return GShapeBank().Preload(priority, modelName, shapeFlags, model);
  }
};

std::atomic<WorldObjectTypes*> gInstalled{nullptr};

}  // namespace

WorldObjectTypes& CurrentWorldObjectTypes() {
  static ProgramBanks banks;
  WorldObjectTypes* const installed = gInstalled.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : banks;
}

// The pointer is borrowed: nothing here deletes it, so the object must outlive its installation.
void InstallWorldObjectTypes(WorldObjectTypes* types) { gInstalled.store(types, std::memory_order_release); }
