/*
 * Fills in the World's set-up steps by forwarding them to the UI, the input table, the material
 * links and the landscape. One installer hands over two static objects, the set-up services and
 * the cursor sink, and neither holds state of its own.
 */
#include "server/world_setup_links.h"

#include "entities/ui_action_type_infos.h"
#include "input/user_action_table.h"
#include "landscape/landscape.h"
#include "server/material_links.h"
#include "src/base_world/post_process.h"
#include "ui/ingame/in_game_ui.h"
#include "widgets/widget_manager.h"
#include "world/world_setup_services.h"

namespace {

int32_t FindShortcut(const char* name) {
  return FindUserAction(name);
}

// The cursor switch reaches the widget manager while there is one.
class WidgetCursorSink final : public UICursorSink {
 public:
  void ShowCursor(bool shown) override {
    // The manager is looked up at each switch; a switch made while there is none is lost and not
    // repeated later.
    if (zrn::WidgetManager* const manager = zrn::GetWidgetManager(); manager != nullptr)
      manager->ShowCursor(shown);
  }
};

class ServerWorldSetupServices final : public WorldSetupServices {
 public:
  std::unique_ptr<AbstractUI> MakeInGameUI() override { return CreateInGameUI(); }
  void LoadActionTypes(const ParamEntry* actions) override {
    LoadUIActionTypeInfos(actions, &FindShortcut);
  }
  // The integer is ignored, and the slot and file name change places in the forwarded call.
  void LoadFadeMaterial(int32_t, const char* fileName, PostProcessSlot& slot) override {
    LoadServerFadeMaterial(slot, fileName);
  }
  // The effect's one integer setting is its minimum quality; an empty slot
  // is skipped.
  void SetPostProcessSetting(Landscape& landscape, int32_t slot, int32_t value) override {
    // Checked before the lookup, so valid slots run from 0 to kPostProcessSlots - 1 and others are
    // ignored.
    if (slot < 0 || slot >= zrn::BaseWorld::kPostProcessSlots) return;
    const zrn::PostProcessSlot& bound = landscape.PostProcess(0, slot);
    if (bound.effect != nullptr) bound.effect->SetIntParam(value);
  }
};

}  // namespace

void InstallServerWorldSetupServices() {
  static ServerWorldSetupServices services;
  static WidgetCursorSink cursor;
  InstallWorldSetupServices(&services);
  InstallUICursorSink(&cursor);
}
