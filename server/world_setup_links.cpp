#include "server/world_setup_links.h"

#include "entities/ui_action_type_infos.h"
#include "input/user_action_table.h"
#include "landscape/landscape.h"
#include "server/material_links.h"
#include "src/base_world/post_process.h"
#include "world/world_setup_services.h"

namespace {

int32_t FindShortcut(const char* name) {
  return FindUserAction(name);
}

class ServerWorldSetupServices final : public WorldSetupServices {
 public:
  void LoadActionTypes(const ParamEntry* actions) override {
    LoadUIActionTypeInfos(actions, &FindShortcut);
  }
  void LoadFadeMaterial(int32_t, const char* fileName, PostProcessSlot& slot) override {
    LoadServerFadeMaterial(slot, fileName);
  }
  // The effect's one integer setting is its minimum quality; an empty slot
  // is skipped.
  void SetPostProcessSetting(Landscape& landscape, int32_t slot, int32_t value) override {
    if (slot < 0 || slot >= zrn::BaseWorld::kPostProcessSlots) return;
    const zrn::PostProcessSlot& bound = landscape.PostProcess(0, slot);
    if (bound.effect != nullptr) bound.effect->SetIntParam(value);
  }
};

}  // namespace

void InstallServerWorldSetupServices() {
  static ServerWorldSetupServices services;
  InstallWorldSetupServices(&services);
}
