/*
 * Connects native objects and entity types to the script module that holds their classes.
 * GameObjectScripts finds a class for an object built natively and attaches or detaches its
 * instance, while GameEntityScriptModule finds, derives and instantiates classes for entity types.
 * The two meet in ScriptConstructScope: CreateInstance opens it, and ObjectClass returns null
 * while it is open. InstallGameObjectScripts must run before the engine can reach either.
 */
#include "bindings/scripting/object_script_links.h"

#include "bindings/scripting/class_descriptors.h"
#include "bindings/scripting/quillon_api.h"
#include "src/script/vm/script_context.h"
#include "world/missing_step.h"

namespace game {

namespace {

// The module the entity types' classes are found in.
zrn::ScriptModule* ClassModule() {
  CQuillonAPI* const api = GetQuillonAPI();
  zrn::ScriptModule* const world = api != nullptr ? api->WorldModule() : nullptr;
  // The world module is preferred; the game's script module stands in when there is no API or no
  // world module yet.
  return world != nullptr ? world : GetGameScriptModule();
}

}  // namespace

zrn::Class* GameObjectScripts::ObjectClass() const {
  // An object built in place is itself the script instance being made, so it gets no class to
  // attach to.
  if (ScriptConstructScope::BuildingInPlace()) return nullptr;
  CQuillonAPI* const api = GetQuillonAPI();
  zrn::Class* const cls = api != nullptr ? api->FindClassEntry("Object") : nullptr;
  if (cls == nullptr || cls->Module() == nullptr || cls->Module()->Context() == nullptr) return nullptr;
  if (cls->ScriptDataSize() != 0) {
    static MissingStepNotice notice("Attach native objects to a script Object class with members of its own");
    notice.Report();
    return nullptr;
  }
  return cls;
}

zrn::Class* GameObjectScripts::NativeClass(const char* name) const {
  CQuillonAPI* const api = GetQuillonAPI();
  zrn::Class* const cls = api != nullptr && name != nullptr ? api->FindClassEntry(name) : nullptr;
  if (cls == nullptr || cls->Module() == nullptr || cls->Module()->Context() == nullptr) return nullptr;
  // Unlike ObjectClass, this refuses a class with script data silently and does not look at the
  // construct scope.
  return cls->ScriptDataSize() == 0 ? cls : nullptr;
}

void GameObjectScripts::AttachInstance(zrn::Instance& instance, zrn::Class& cls) const {
  if (cls.Module() != nullptr && cls.Module()->Context() != nullptr)
    cls.Module()->Context()->AttachInstance(instance, cls);
}

void GameObjectScripts::DetachInstance(zrn::Instance& instance) const {
  zrn::Class* const cls = instance.GetClass();
  zrn::ScriptContext* const context =
      cls != nullptr && cls->Module() != nullptr ? cls->Module()->Context() : nullptr;
  // An instance the script context deletes itself is no longer live here.
  if (context != nullptr && context->IsLiveInstance(&instance)) context->DetachInstance(instance);
}

zrn::Class* GameEntityScriptModule::FindClass(const char* name) {
  zrn::ScriptModule* const module = ClassModule();
  return module != nullptr && name != nullptr ? module->FindClass(name, false) : nullptr;
}

// A class derives from itself here. Classes are compared by address, so an equal name in another
// module does not match.
bool GameEntityScriptModule::Derives(const zrn::Class& cls, const zrn::Class& base) const {
  for (const zrn::Class* link = &cls; link != nullptr; link = link->BaseClass())
    if (link == &base) return true;
  return false;
}

zrn::Class* GameEntityScriptModule::DeriveClass(const char* name, zrn::Class& base, EntityType&) {
  zrn::ScriptModule* const module = ClassModule();
  if (module == nullptr || module->Context() == nullptr || name == nullptr) return nullptr;
  zrn::Class* const derived = base.CreateDerivedClass(*module->Context(), name, 0);
  if (derived == nullptr) return nullptr;
  derived->MoveToModule(module, module->NextTypeIndex());
  // Calls on its instances run the records of the base's methods.
  for (zrn::FunctionRecord* const function : base.Functions()) derived->AddFunction(function);
  // Registered last, once the class has its module, type index and functions, so a lookup cannot
  // find it half built.
  module->RegisterType(derived);
  return derived;
}

::Object* GameEntityScriptModule::CreateInstance(zrn::Class& cls, bool flag, const CreationRecord& record,
                                               EntityType& type, LODShape* model) {
  zrn::ScriptModule* const module = cls.Module();
  if (module == nullptr || module->Context() == nullptr) return nullptr;
  zrn::ScriptContext& context = *module->Context();
  ScriptConstructParams params;
  params.model = model;
  params.type = &type;
  params.createFlag = flag;
  params.id = record;
  zrn::Instance* made = nullptr;
  {
    const ScriptConstructScope scope(params);
    made = context.CreateClassInstance(cls, true);
  }
  if (made == nullptr) return nullptr;
  auto* const object = dynamic_cast<::Object*>(made);
  // A class whose descriptor builds no world object makes nothing here.
  if (object == nullptr) context.DeleteInstance(made, false);
  return object;
}

zrn::Class* GameEntityScriptModule::ObjectBaseClass() {
  CQuillonAPI* const api = GetQuillonAPI();
  return api != nullptr ? api->FindClassEntry("Object") : nullptr;
}

// Null until a class module exists, so the answer can change between calls and should not be kept
// from an early one.
EntityScriptModule* GameEntityHostLinks::ScriptModule() {
  return ClassModule() != nullptr ? &module_ : nullptr;
}

void InstallGameObjectScripts() {
  // Static because only their addresses are handed over: the objects must outlive this call, and a
  // repeated call installs the same ones.
  static const GameObjectScripts scripts;
  static GameEntityHostLinks links;
  InstallObjectScripts(&scripts);
  InstallEntityHostLinks(&links);
}

}  // namespace game
