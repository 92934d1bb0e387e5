/*
 * Gives every event class of the header its one type record, a static whose address is the class's
 * identity. GetTypeInfo returns that address and IsKindOf compares against it before asking the
 * base event, so the text plays no part in the class's own test. An event added to the header
 * needs its definition here too, or its overrides have nothing to link to.
 */
#include "game/events/game_events.h"

namespace game {

const zrn::TypeInfo StartupEvent::kTypeInfo{"StartupEvent"};
const zrn::TypeInfo ProgressEvent::kTypeInfo{"ProgressEvent"};
const zrn::TypeInfo EntityNetworkUpdateEvent::kTypeInfo{"EntityNetworkUpdateEvent"};
const zrn::TypeInfo SQFConsoleEvent::kTypeInfo{"SQFConsoleEvent"};
const zrn::TypeInfo ChatMessageEvent::kTypeInfo{"ChatMessageEvent"};
const zrn::TypeInfo ChatChannelEvent::kTypeInfo{"ChatChannelEvent"};
const zrn::TypeInfo TileEffectEvent::kTypeInfo{"TileEffectEvent"};
const zrn::TypeInfo InventoryActionsEvent::kTypeInfo{"InventoryActionsEvent"};
const zrn::TypeInfo ClientNewEvent::kTypeInfo{"ClientNewEvent"};
const zrn::TypeInfo ClientRespawnEvent::kTypeInfo{"ClientRespawnEvent"};
const zrn::TypeInfo ClientReadyEvent::kTypeInfo{"ClientReadyEvent"};
const zrn::TypeInfo ClientDisconnectedEvent::kTypeInfo{"ClientDisconnectedEvent"};
const zrn::TypeInfo ClientQueuedEvent::kTypeInfo{"ClientQueuedEvent"};
const zrn::TypeInfo SetFreeCameraEvent::kTypeInfo{"SetFreeCameraEvent"};
const zrn::TypeInfo WorldCleaupEvent::kTypeInfo{"WorldCleaupEvent"};
const zrn::TypeInfo MPSessionStartEvent::kTypeInfo{"MPSessionStartEvent"};
const zrn::TypeInfo MPSessionEndEvent::kTypeInfo{"MPSessionEndEvent"};
const zrn::TypeInfo MPSessionFailEvent::kTypeInfo{"MPSessionFailEvent"};
const zrn::TypeInfo NetworkManagerClientEvent::kTypeInfo{"NetworkManagerClientEvent"};
const zrn::TypeInfo NetworkManagerServerEvent::kTypeInfo{"NetworkManagerServerEvent"};
const zrn::TypeInfo DialogQueuedEvent::kTypeInfo{"DialogQueuedEvent"};
const zrn::TypeInfo ActionMenuChangedEvent::kTypeInfo{"ActionMenuChangedEvent"};

}  // namespace game

namespace zrn {

// Defined in the engine's namespace because the class lives there; its overrides are written out
// by hand instead of through the game's macro.
const TypeInfo RawKeyEvent::kTypeInfo{"RawKeyEvent"};

}  // namespace zrn
