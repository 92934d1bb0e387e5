#pragma once
// The engine natives: the engine functions behind the natives the engine's
// scripts declare. RegisterEngineNatives binds them, after the core natives,
// in this order:
//  1. (the core natives, bound before);
//  2. "Print", "Vector" and the widget manager globals;
//  3. the widget class methods, then the shape methods;
//  4. the object globals;
//  5. the entity methods;
//  6. the globals for debugging, input, text parsing and files, then those
//     of the world (particles to decals);
//  7. the material methods;
//  8. "ShowCursorWidget", "ReportMouse", then "FindEntityByName";
//  9. the physics natives;
// 10. the methods of `Math3D`, `vector` and `DbgUI`, then the file
//     serializer class.
// A global the scripts do not declare is reported; a class group whose
// class the scripts do not declare is skipped.

#include <cstdint>

#include "src/script/vm/script_context.h"

namespace zrn {

class QuillonScriptContext;

void RegisterEngineNatives(QuillonScriptContext& context);
// Installs RegisterEngineNatives as the script host's engine registration;
// the composition root calls it once at start-up.
void InstallEngineNatives();

namespace engine_natives {

// The class the scripts declare under name (typedefs followed); null when
// they declare none.
Class* DeclaredClass(const ScriptContext& context, const char* name);
// Binds an internal-form global; with resultLength, its text result gets a
// buffer of that many characters now.
FunctionRecord* BindGlobal(ScriptContext& context, const char* name,
                           ScriptContext::InternalFunction handler, uint32_t resultLength = 0);

// The groups, each bound by one step above.
void RegisterPrintAndVector(ScriptContext& context);
void RegisterWidgetManagerGlobals(ScriptContext& context);
void RegisterWidgetMethods(ScriptContext& context);
void RegisterDebugGlobals(ScriptContext& context);
void RegisterInputGlobals(ScriptContext& context);
void RegisterParserGlobals(ScriptContext& context);
void RegisterFileGlobals(ScriptContext& context);
void RegisterCursorGlobals(ScriptContext& context);
void RegisterMathMethods(ScriptContext& context);
void RegisterDebugUIMethods(ScriptContext& context);

// The result lengths of the two natives that return text through a buffer
// made at registration.
inline constexpr uint32_t kVtoaResultLength = 32;
inline constexpr uint32_t kVectorToStringLength = 256;

// The resource name of a visual object for "vtoa"; the world natives set
// it. Without one every object answers the empty text.
using VisualObjectNamer = const char* (*)(const Instance* object);
void SetVisualObjectNamer(VisualObjectNamer namer);

}  // namespace engine_natives
}  // namespace zrn
