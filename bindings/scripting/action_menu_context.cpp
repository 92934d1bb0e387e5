/*
 * Collects the actions a scripted object offers to a person. The object's script method gets a
 * temporary context that points at the caller's vector, and each AddAction call made on it during
 * that time turns its arguments into an action and appends an offer. The context's collector and
 * object pointers are the only link between the two halves: they are set just before the script
 * runs and cleared right after.
 */
#include "bindings/scripting/action_menu_context.h"

#include "banks/streams/output_stream.h"
#include "bindings/scripting/native_objects.h"
#include "bindings/scripting/quillon_api.h"
#include "bindings/scripting/serialization_contexts.h"
#include "core/diagnostics.h"
#include "entities/action_classes.h"
#include "entities/action_params.h"
#include "objects/object.h"
#include "src/script/classes/native_args.h"
#include "src/script/containers/element_traits.h"
#include "src/script/containers/script_array.h"
#include "src/script/vm/script_context.h"

namespace game {

namespace {

constexpr const char* kOnGetActions = "OnGetActions";

// The declared script value of argument 2 in bytes; false when it cannot
// be written or would not fit an action's parameters.
bool ScriptParams(void** arguments, std::vector<uint8_t>& bytes) {
  // The argument slot carries no type of its own here, so the running context supplies the
  // declared one. Without it the bytes stay empty and the action is still offered, with no
  // parameters.
  zrn::ScriptContext* const context = zrn::ScriptContext::Current();
  const zrn::Variable* const declared = context != nullptr ? context->GetNativeArgType(2) : nullptr;
  if (declared == nullptr) return true;
  QOStrStream out;
  ParamsWriteContextQStream writer(out);
  if (!writer.WriteValue(arguments[2], *declared)) return false;
  const uint64_t size = out.Tell();
  // A size of exactly kMaxActionScriptParams still fits.
  if (size > kMaxActionScriptParams) return false;
  bytes.assign(out.GetData(), out.GetData() + size);
  return true;
}

// Null, or an array of anything but ints, adds no points.
void AppendMemoryPoints(zrn::Instance* points, std::vector<int32_t>& out) {
  const auto* const array = dynamic_cast<const zrn::BaseArray<zrn::IntTrait>*>(points);
  if (array == nullptr) return;
  out.insert(out.end(), array->Items(), array->Items() + array->Count());
}

}  // namespace

void ScriptObjectActionMenus::OnGetActions(Object& object, Object* person,
                                           std::vector<ObjectActionOffer>& out) const {
  // Checked before anything is created, so an object whose class has no such method costs no
  // context instance.
  const zrn::Class* const cls = object.GetClass();
  if (cls == nullptr || cls->FindFunctionIndex(kOnGetActions) < 0) return;
  zrn::ScriptModule* const module = GetGameScriptModule();
  zrn::ScriptContext* const context = module != nullptr ? module->Context() : nullptr;
  zrn::Class* const contextClass =
      module != nullptr ? module->FindClass("ActionMenuContext", false) : nullptr;
  if (context == nullptr || contextClass == nullptr) return;
  zrn::Instance* const instance = context->CreateClassInstance(*contextClass, true);
  auto* const menu = dynamic_cast<ActionMenuContextNative*>(instance);
  if (menu == nullptr) {
    // An instance of another native kind is released here too, as the reference from
    // CreateClassInstance belongs to this method.
    if (instance != nullptr) instance->Release();
    return;
  }
  menu->collector = &out;
  menu->object = &object;
  object.CallByName(kOnGetActions, {menu, static_cast<zrn::Instance*>(person)});
  // The script may have kept a reference to the context, so Release need not end it. Cleared
  // pointers keep a later AddAction from writing to a vector that may be gone.
  menu->collector = nullptr;
  menu->object = nullptr;
  menu->Release();
}

void ActionMenuContextAddAction(zrn::Instance* self, void** arguments, zrn::Variable*) {
  auto* const menu = dynamic_cast<ActionMenuContextNative*>(self);
  if (menu == nullptr || menu->collector == nullptr || menu->object == nullptr) return;
  std::vector<uint8_t> params;
  // Refusing drops this one action; offers already collected stay.
  if (!ScriptParams(arguments, params)) {
    LstF("ActionMenuContext.AddAction: the parameters of \"%s\" cannot be carried",
         zrn::native_args::Text(arguments, 0));
    return;
  }
  // The parameter bytes are moved into the action, so params must not be read after this.
  const Ref<::Action> action(new ActionScript(menu->object, zrn::native_args::Text(arguments, 0),
                                              zrn::native_args::Int(arguments, 1),
                                              std::move(params)));
  UIAction entry(action);
  entry.priority = zrn::native_args::Float(arguments, 3);
  entry.showWindow = zrn::native_args::Int(arguments, 4) != 0;
  entry.hideOnUse = zrn::native_args::Int(arguments, 5) != 0;
  AppendMemoryPoints(zrn::native_args::Object(arguments, 6), entry.memoryPoints);
  ObjectActionOffer offer;
  // The record is taken after the entry's fields are filled, so it is made from the finished
  // entry. Priority and memory points also travel beside it in the offer.
  offer.offered = entry.ToRecord();
  offer.priority = entry.priority;
  offer.memoryPoints = entry.memoryPoints;
  menu->collector->push_back(std::move(offer));
}

}  // namespace game
