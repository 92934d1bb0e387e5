#pragma once
// The classes, globals and enums the engine declares in every host context
// before its scripts compile; scripts use these names without declaring
// them.

#include <cstdint>

#include "src/script/classes/managed_classes.h"

namespace zrn {

class QuillonScriptContext;

// Descriptor of the script class "ScriptedWidgetEventHandler". The server
// makes no widgets, so this stays a managed class until the widget toolkit
// brings its own.
class ScriptedWidgetEventHandlerClass : public ManagedClass {
 public:
  using ManagedClass::ManagedClass;
};

// Run-time identities of the widget classes, as scripts compare them with
// what a widget reports. The server creates no widgets; each identity is a
// distinct constant of ours.
struct WidgetTypeIdentity {
  const char* name;
  int32_t identity;
};
inline constexpr int32_t kWidgetTypeIdentityCount = 27;
extern const WidgetTypeIdentity kWidgetTypeIdentities[kWidgetTypeIdentityCount];

// Declares the engine's script types in context; the host context calls it
// once, behind its own flag.
void DeclareEngineTypes(QuillonScriptContext& context);

// The classes the last declaration stored for the engine: "Widget" for the
// widget toolkit and "ScriptModule" for modules. Null before any.
Class* GlobalWidgetClass();
Class* GlobalScriptModuleClass();
// Drops the stored classes when they belong to context, which is going.
void ForgetEngineTypes(const QuillonScriptContext& context);

}  // namespace zrn
