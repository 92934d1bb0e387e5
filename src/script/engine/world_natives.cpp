#include "src/script/engine/world_natives.h"

#include "src/script/classes/managed_classes.h"
#include "src/script/engine/world_native_groups.h"
#include "src/script/host/quillon_script_context.h"

namespace zrn {
namespace {

// The class the scripts declare under name (through typedefs); null when
// they declare none, and the group is skipped.
Class* DeclaredClass(const ScriptContext& context, const char* name) {
  VarType* const type = context.LookupName(name, false, true).first;
  return type != nullptr && type->Kind() == kKindClass ? static_cast<Class*>(type) : nullptr;
}

}  // namespace

void RegisterShapeMethods(QuillonScriptContext& context) {
  if (Class* const shape = DeclaredClass(context, "Shape")) BindShapeMethods(context, *shape);
}

void RegisterObjectNatives(QuillonScriptContext& context) {
  BindObjectNatives(context);
}

// The entity methods need the entity descriptor in the place of "IEntity",
// so that every receiver is an entity.
void RegisterEntityMethods(QuillonScriptContext& context) {
  Class* const declared = DeclaredClass(context, "IEntity");
  if (declared == nullptr) return;
  Class* entity = dynamic_cast<EntityClass*>(declared);
  if (entity == nullptr) entity = EntityClass::Bind(declared->Name(), context);
  if (entity == nullptr) return;
  context.SetEntityClass(entity);
  BindEntityMethods(context, *entity);
}

void RegisterWorldGlobals(QuillonScriptContext& context) {
  BindParticleNatives(context);
  BindWorldNatives(context);
  BindTraceNatives(context);
  BindCameraNatives(context);
  BindDecalNatives(context);
}

void RegisterMaterialMethods(QuillonScriptContext& context) {
  if (Class* const material = DeclaredClass(context, "Material"))
    BindMaterialMethods(context, *material);
}

void RegisterFindEntityByName(QuillonScriptContext& context) {
  BindFindEntityByName(context);
}

}  // namespace zrn
