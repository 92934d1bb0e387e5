/*
 * Lets scripts start, find and steer a character's action commands. The two start natives make a
 * callback object of the script's class and hand it to the character; the getters go the other
 * way, from the running command back to its script object. The callback natives turn the script
 * object into its native callback and forward to it. Arguments are read by position, so the
 * indexes here must match the order the scripts declare.
 */
#include "bindings/scripting/human_action_natives.h"

#include <cstdint>

#include "game/characters/human/human_command_action.h"
#include "game/characters/human/human_commands.h"
#include "game/characters/human/human_temp.h"
#include "bindings/scripting/script_action_callback.h"
#include "src/script/classes/native_args.h"
#include "src/script/classes/native_arguments.h"

namespace game {
namespace human_action_natives {
namespace {

// The cast gives null both for a null instance and for one that is no HumanTemp, so callers need
// just one check.
HumanTemp* SelfHuman(zrn::Instance* self) { return dynamic_cast<HumanTemp*>(self); }

// The class a typename argument names; null for anything else.
zrn::Class* ClassArgument(void** arguments, uint32_t n) {
  // The kind is checked before the downcast, since the argument word alone does not tell a class
  // from another type.
  auto* const type = static_cast<zrn::VarType*>(zrn::NativeArguments(arguments).Word(n));
  return type != nullptr && type->Kind() == zrn::kKindClass ? static_cast<zrn::Class*>(type) : nullptr;
}

// The script instance of a command's callback; null when the command has
// none or it is not a script's.
zrn::Instance* CallbackInstance(const HumanCommandAction* command) {
  // Casting a null callback gives null again, so a missing command, a missing callback and a
  // native callback all end the same way.
  HumanCommandActionCallback* const callback = command != nullptr ? command->Callback() : nullptr;
  return dynamic_cast<ScriptActionCallback*>(callback);
}

HumanCommandActionCallback* SelfCallback(zrn::Instance* self) { return ScriptActionCallback::FromScript(self); }

}  // namespace
}  // namespace human_action_natives

namespace han = human_action_natives;

void HumanStartCommandAction(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  // The null answer is stored first, so every early return below leaves it in place; only an
  // action that did start overwrites it.
  zrn::native_args::ResultObject(result, nullptr);
  HumanTemp* const human = han::SelfHuman(self);
  zrn::Class* const cls = han::ClassArgument(arguments, 1);
  if (human == nullptr || human->Agent() == nullptr || cls == nullptr) return;
  // The local reference holds the new callback while the character tries to start the action, and
  // gives it up on every way out, a refused start included.
  Ref<HumanCommandActionCallback> callback = ScriptActionCallback::Make(*cls);
  if (!callback) return;
  const zrn::NativeArguments args(arguments);
  // The stance mask arrives as a signed integer and is reinterpreted bit for bit: a script's -1
  // becomes 0xFFFFFFFF, every bit set.
  if (!human->StartFullBodyAction(args.Int(0), callback, static_cast<uint32_t>(args.Int(2)))) return;
  // The downcast is unchecked and relies on the callback having come from
  // ScriptActionCallback::Make above.
  zrn::native_args::ResultObject(result, static_cast<ScriptActionCallback*>(callback.Get()));
}

void HumanGetCommandAction(zrn::Instance* self, void**, zrn::Variable* result) {
  HumanTemp* const human = han::SelfHuman(self);
  gamelib::AnimPhysCommand* const main = human != nullptr ? human->MainCommand() : nullptr;
  // The main command can be of another type, so the type is tested before the conversion; any
  // other command counts as no action and the script gets null.
  const HumanCommandAction* const action =
      main != nullptr && main->GetCommandType() == kHumanCommandActionFullBody ? AsHumanCommandAction(main) : nullptr;
  zrn::native_args::ResultObject(result, han::CallbackInstance(action));
}

void HumanAddCommandModifierAction(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  zrn::native_args::ResultObject(result, nullptr);
  HumanTemp* const human = han::SelfHuman(self);
  zrn::Class* const cls = han::ClassArgument(arguments, 1);
  if (human == nullptr || human->Agent() == nullptr || cls == nullptr) return;
  Ref<HumanCommandActionCallback> callback = ScriptActionCallback::Make(*cls);
  if (!callback) return;
  // Takes no stance mask, unlike the full-body start; a refusal leaves the null stored at the top.
  if (!human->StartActionModifier(zrn::NativeArguments(arguments).Int(0), callback)) return;
  zrn::native_args::ResultObject(result, static_cast<ScriptActionCallback*>(callback.Get()));
}

void HumanDeleteCommandModifierAction(zrn::Instance* self, void** arguments, zrn::Variable*) {
  HumanTemp* const human = han::SelfHuman(self);
  HumanCommandActionCallback* const callback = han::SelfCallback(zrn::NativeArguments(arguments).InstanceAt(0));
  // Only a command of this character: the deletion checks its list.
  if (human == nullptr || callback == nullptr || callback->Character() != human) return;
  human->DeleteCommandModifier(callback->Command());
}

void HumanGetCommandModifierAction(zrn::Instance* self, void**, zrn::Variable* result) {
  const HumanTemp* const human = han::SelfHuman(self);
  // No type test is needed here, as the modifier is already a HumanCommandAction.
  zrn::native_args::ResultObject(result, han::CallbackInstance(human != nullptr ? human->ActionModifier() : nullptr));
}

void ActionCallbackCancel(zrn::Instance* self, void**, zrn::Variable*) {
  if (HumanCommandActionCallback* const callback = han::SelfCallback(self)) callback->Cancel();
}

void ActionCallbackInternalCommand(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (HumanCommandActionCallback* const callback = han::SelfCallback(self))
    callback->InternalCommand(zrn::NativeArguments(arguments).Int(0));
}

void ActionCallbackEnableCancelCondition(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // Any nonzero integer enables the condition, so 2 works like 1.
  if (HumanCommandActionCallback* const callback = han::SelfCallback(self))
    callback->EnableCancelCondition(zrn::NativeArguments(arguments).Int(0) != 0);
}

void ActionCallbackDefaultCancelCondition(zrn::Instance* self, void**, zrn::Variable* result) {
  const HumanCommandActionCallback* const callback = han::SelfCallback(self);
  // Without a native callback the answer is 0, the same as for a condition that does not hold.
  zrn::native_args::ResultInt(result, callback != nullptr && callback->DefaultCancelCondition() ? 1 : 0);
}

void ActionCallbackGetState(zrn::Instance* self, void**, zrn::Variable* result) {
  const HumanCommandActionCallback* const callback = han::SelfCallback(self);
  zrn::native_args::ResultInt(result, callback != nullptr ? callback->GetState() : 0);
}

void ActionCallbackRegisterAnimationEvent(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  HumanCommandActionCallback* const callback = han::SelfCallback(self);
  const zrn::NativeArguments args(arguments);
  // The null test comes first and stops the registration call; every outcome other than
  // kRegistered is answered with 0.
  const bool registered =
      callback != nullptr && callback->RegisterAnimationEvent(args.Text(0), args.Int(1)) ==
                                 HumanCommandActionCallback::Registration::kRegistered;
  zrn::native_args::ResultInt(result, registered ? 1 : 0);
}

}  // namespace game
