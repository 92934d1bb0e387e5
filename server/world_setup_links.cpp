#include "server/world_setup_links.h"

#include "entities/ui_action_type_infos.h"
#include "input/user_action_table.h"
#include "server/material_links.h"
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
};

}  // namespace

void InstallServerWorldSetupServices() {
  static ServerWorldSetupServices services;
  InstallWorldSetupServices(&services);
}
