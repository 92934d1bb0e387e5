// The engine natives' tests run as the server does: the entity layer, the
// engine natives and the scripted widget handlers installed before any
// context is made, with entities that keep their transforms.

#include "src/base_world/base_world_start_up.h"
#include "src/script/engine/engine_natives.h"
#include "tests/src/base_world/support/placed_entity.h"
#include "widgets/scripted_widget_event_handler.h"

namespace zrn::test {
namespace {

struct EngineNativesInstalled {
  EngineNativesInstalled() {
    InstallBaseWorld();
    InstallPlacedEntities();
    InstallEngineNatives();
    InstallScriptedWidgetEventHandlers();
  }
};

const EngineNativesInstalled kEngineNativesInstalled;

}  // namespace
}  // namespace zrn::test
