// The engine native registration: every group in its step (see the header).

#include "src/script/engine/engine_natives.h"
#include "src/script/engine/material_type_constants.h"

#include "src/script/engine/file_script_serializer.h"
#include "src/script/engine/physics_natives.h"
#include "src/script/engine/world_natives.h"
#include "src/script/host/quillon_script_context.h"
#include "src/script/vm/native_binding.h"

namespace zrn {

namespace engine_natives {

Class* DeclaredClass(const ScriptContext& context, const char* name) {
  // The kind is tested before the cast, because a name may also be declared as something other
  // than a class; such a name answers null like an unknown one.
  VarType* const type = context.LookupName(name, false, true).first;
  return type != nullptr && type->Kind() == kKindClass ? static_cast<Class*>(type) : nullptr;
}

FunctionRecord* BindGlobal(ScriptContext& context, const char* name,
                           ScriptContext::InternalFunction handler, uint32_t resultLength) {
  FunctionRecord* const function = context.RegisterInternal(name, handler);
  // The buffer is attached to the function's own result record, once at registration. A length of
  // 0, the default, attaches none, and a null function means there is no record to attach it to.
  if (function != nullptr && resultLength != 0) NativeResultText(function->result, resultLength);
  return function;
}

}  // namespace engine_natives

void InstallEngineNatives() {
  // This only stores the function; the binding itself runs later, when the script host calls it
  // with a context.
  SetNativeRegistration(NativeRegistration::kEngine, &RegisterEngineNatives);
  // The physics reads material types from the engine's script constants.
  InstallMaterialTypeConstants();
}

void RegisterEngineNatives(QuillonScriptContext& context) {
  using namespace engine_natives;
  // Step 1, the core natives, is done by the time this runs.
  RegisterPrintAndVector(context);
  RegisterWidgetManagerGlobals(context);

  RegisterWidgetMethods(context);
  RegisterShapeMethods(context);

  RegisterObjectNatives(context);

  RegisterEntityMethods(context);

  RegisterDebugGlobals(context);
  RegisterInputGlobals(context);
  RegisterParserGlobals(context);
  RegisterFileGlobals(context);
  RegisterWorldGlobals(context);

  RegisterMaterialMethods(context);

  RegisterCursorGlobals(context);
  RegisterFindEntityByName(context);

  RegisterPhysicsNatives(context);
  // Runs whatever is registered in the physics slot, after the engine's own physics natives are
  // bound in the same context.
  RunNativeRegistration(NativeRegistration::kPhysics, context);

  RegisterMathMethods(context);
  RegisterDebugUIMethods(context);
  API::FileScriptSerializerClass::Bind("FileSerializer", context);
}

}  // namespace zrn
