#include "src/script/engine/physics_natives.h"
#include "src/script/classes/contact.h"

#include "src/script/engine/entity_queries.h"
#include "src/script/engine/physics_natives_groups.h"
#include "src/script/host/quillon_script_context.h"

namespace zrn {

void RegisterPhysicsNatives(QuillonScriptContext& context) {
  RegisterPhysicsBodyNatives(context);
  RegisterPhysicsGeometryNatives(context);
  RegisterPhysicsJointNatives(context);
  RegisterPhysicsVehicleNatives(context);
  // Without a "Contact" class in the scripts the engine's contact keeps no
  // class and the methods stay unbound.
  if (Class* contactClass = RegisterContactMethods(context)) {
    context.EngineContact().SetClass(contactClass);
  }
}

}  // namespace zrn
