#pragma once
// The entity and world natives, bound in their places inside the engine
// native registration: shape methods after the widget classes, the object
// globals, the entity methods, the world globals after the debug, input and
// file globals, the material methods, and "FindEntityByName" last of the
// cursor globals.

namespace zrn {

class QuillonScriptContext;

void RegisterShapeMethods(QuillonScriptContext& context);
void RegisterObjectNatives(QuillonScriptContext& context);
void RegisterEntityMethods(QuillonScriptContext& context);
void RegisterWorldGlobals(QuillonScriptContext& context);
void RegisterMaterialMethods(QuillonScriptContext& context);
void RegisterFindEntityByName(QuillonScriptContext& context);

}  // namespace zrn
