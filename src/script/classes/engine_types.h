#pragma once
// The classes, globals and enums the engine declares in every host context
// before its scripts compile; scripts use these names without declaring
// them.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "src/script/classes/managed_classes.h"

namespace zrn {

class QuillonScriptContext;

// Descriptor of the script class "ScriptedWidgetEventHandler" and of every
// script class extending it. Its instances hold the widget toolkit's event
// handler as their native part; the toolkit lies above the script host and
// tells it how to build that part in place
// (InstallScriptedWidgetHandlerConstruction). With nothing installed an
// instance is a plain managed instance, which the native size has room for.
class ScriptedWidgetEventHandlerClass : public ManagedClass {
 public:
  static constexpr uint32_t kNativeSize = 48;
  static constexpr size_t kMethodSlots = 32;

  ScriptedWidgetEventHandlerClass(const char* name, ScriptModule* module, uint16_t index,
                                  Class* base);

  Instance* ConstructInstance(void* memory) override;
  Class* CreateDerivedClass(ScriptContext& context, const char* name, uint32_t flags) override;

  // The function indexes of the handler's methods in this class, by the
  // toolkit's method number: -1 until looked up, -2 for a method the class
  // does not have. Each class keeps its own, since two classes that add a
  // method of the same name hold it at different indexes. Written without
  // a lock: concurrent first look-ups store the same value.
  std::atomic<int32_t>& MethodIndex(size_t slot) { return methodIndexes_[slot]; }

 private:
  std::array<std::atomic<int32_t>, kMethodSlots> methodIndexes_;
};

// Builds the native part of a scripted handler in memory of
// ScriptedWidgetEventHandlerClass::kNativeSize bytes, bound to cls.
using ScriptedWidgetHandlerConstruct = Instance* (*)(void* memory, Class* cls);
// Installed once at start-up by the widget toolkit; null removes it.
void InstallScriptedWidgetHandlerConstruction(ScriptedWidgetHandlerConstruct construct);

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
