#include "bindings/scripting/small_class_natives.h"

#include <optional>

#include "bindings/scripting/native_arguments.h"
#include "bindings/scripting/native_objects.h"
#include "bindings/scripting/object_casts.h"
#include "bindings/scripting/shared_natives.h"
#include "economy/entity_lifetime.h"
#include "entities/economy_link.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_user_actions.h"
#include "network/manager/network_manager.h"
#include "src/script/classes/native_args.h"

namespace game {

namespace {

using zrn::native_args::Float;
using zrn::native_args::Floats;
using zrn::native_args::Int;

// Degrees to radians as the widgets have always turned them.
constexpr float kDegreesToRadians = 3.1415927f * 0.0055555557f;

// The widget's native side, or null (the widget stand-in answers) for an
// object of another kind.
template <class Widget>
Widget* WidgetOf(zrn::Instance* self, zrn::Variable* result) {
  auto* const widget = dynamic_cast<Widget*>(self);
  // The report and the neutral result are both dealt with here, so a caller that gets null has
  // nothing left to do but return.
  if (widget == nullptr) {
    ReportStandIn(StandInFamily::kWidgets);
    StoreNeutral(result);
  }
  return widget;
}

PreviewWidgetObject* PreviewOf(zrn::Instance* self, zrn::Variable* result) {
  return WidgetOf<PreviewWidgetObject>(self, result);
}

Vector3 VectorArgument(void** arguments, int n) {
  const float* const xyz = Floats(arguments, n);
  // A missing vector argument becomes a default Vector3 instead of a null read.
  return xyz != nullptr ? Vector3{xyz[0], xyz[1], xyz[2]} : Vector3{};
}

}  // namespace

// Turns x and y from degrees into radians and multiplies the two rotations; z takes no part. For x
// = 90 the angle is 90 * 3.1415927 * 0.0055555557, about 1.5708. The order of the product matters
// once both angles are non-zero, because rotations about different axes do not commute.
Matrix3 PreviewModelOrientation(const Vector3& degrees) {
  Matrix3 aboutX;
  aboutX.SetRotationX(degrees.x * kDegreesToRadians);
  Matrix3 aboutY;
  aboutY.SetRotationY(degrees.y * kDegreesToRadians);
  return aboutX * aboutY;
}

void SetEyeAccommodation(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (auto* const world = dynamic_cast<WorldNative*>(self)) world->eyeAccommodation = Float(arguments, 0);
}

void SetAllowDamageNative(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // The script's boolean arrives as an integer, and any non-zero value counts as true.
  if (EntityAI* const entity = CastToEntityAI(self)) entity->SetAllowDamage(Int(arguments, 0) != 0);
}

void SetSynchDirtyNative(zrn::Instance* self, void**, zrn::Variable*) {
  EntityAI* const entity = CastToEntityAI(self);
  if (entity == nullptr) return;
  // The entity itself only, not its children.
  entity->SetFlags(kSynchDirtyFlag, false);
  // Setting the flag does not itself involve the network manager, so the entity is also handed to
  // it here.
  GetNetworkManager().MarkObjectDirty(*entity, 0);
}

// A receiver that is no entity AI, or one without an economy link, answers 0, which a script
// cannot tell from a stored lifetime of 0.
void GetLifetimeNative(zrn::Instance* self, void**, zrn::Variable* result) {
  const EntityAI* const entity = CastToEntityAI(self);
  const EconomyLink* const link = entity != nullptr ? entity->EconomyLinkIfAny() : nullptr;
  zrn::native_args::ResultFloat(result, link != nullptr ? link->lifetime : 0.0f);
}

// Both outputs are written even when there is no entity or no economy link, so the script does not
// read back old values. An id of 1234 gives low 1234 and high 0; without a link both are 0. Each
// output cell is tested by itself, so one may be missing while the other is filled.
void GetPersistentIdNative(zrn::Instance* self, void** arguments, zrn::Variable*) {
  const EntityAI* const entity = CastToEntityAI(self);
  const EconomyLink* const link = entity != nullptr ? entity->EconomyLinkIfAny() : nullptr;
  // The record keeps a 32-bit id: the high half is 0.
  if (int32_t* const low = zrn::native_args::OutInt(arguments, 0)) *low = link != nullptr ? link->persistentId : 0;
  if (int32_t* const high = zrn::native_args::OutInt(arguments, 1)) *high = 0;
}

// Takes no amount from the script: the entity's lifetime is handed to ResetEconomyLifetime, which
// needs a real entity because it takes a reference.
void IncreaseLifetimeNative(zrn::Instance* self, void**, zrn::Variable*) {
  if (EntityAI* const entity = CastToEntityAI(self)) ResetEconomyLifetime(*entity);
}

namespace {

Entity* CastToEntity(zrn::Instance* self) {
  NetworkObject* const object = CastToObjectKind(self, NetworkObjectKind::Entity);
  // The static cast relies on CastToObjectKind having checked the kind, so the kind asked for and
  // the type cast to must change together.
  return object != nullptr ? static_cast<Entity*>(object) : nullptr;
}

}  // namespace

void SetClippingInfoNative(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // Goes through the Entity cast, not the EntityAI cast of the natives above, as does the
  // collision box setter below.
  if (Entity* const entity = CastToEntity(self))
    entity->SetClippingInfo(ArgVector(arguments, 0), ArgVector(arguments, 1), Float(arguments, 2));
}

void SetCollisionBoxNative(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (Entity* const entity = CastToEntity(self)) entity->SetCollisionBox(ArgVector(arguments, 0), ArgVector(arguments, 1));
}

// As in the other widget handlers, the result is written just for a receiver of the wrong type; on
// success it is left untouched.
void PreviewSetItem(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (PreviewWidgetObject* const widget = PreviewOf(self, result))
    widget->SetPreviewItem(zrn::native_args::Object(arguments, 0));
}

void PreviewSetCloseup(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (PreviewWidgetObject* const widget = PreviewOf(self, result))
    widget->SetCloseup(Int(arguments, 0) != 0);
}

// The script passes angles in degrees, and the widget receives a finished matrix. A missing
// argument counts as zero angles, which means no rotation.
void PreviewSetModelOrientation(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (PreviewWidgetObject* const widget = PreviewOf(self, result))
    widget->SetModelOrientation(PreviewModelOrientation(VectorArgument(arguments, 0)));
}

void PreviewSetModelPosition(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (PreviewWidgetObject* const widget = PreviewOf(self, result))
    widget->SetModelPosition(VectorArgument(arguments, 0));
}

void PreviewSetPlayer(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (PlayerPreviewObject* const widget = WidgetOf<PlayerPreviewObject>(self, result))
    widget->SetPlayer(CastToEntityAI(zrn::native_args::Object(arguments, 0)));
}

void PreviewSwitchMove(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (PlayerPreviewObject* const widget = WidgetOf<PlayerPreviewObject>(self, result))
    widget->SwitchMove(zrn::native_args::Text(arguments, 0));
}

void HtmlLoadFile(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (HtmlWidgetObject* const widget = WidgetOf<HtmlWidgetObject>(self, result))
    widget->LoadFile(zrn::native_args::Text(arguments, 0));
}

namespace {

// The action an "Action" instance stands for; null for none.
const ::Action* RecordOf(zrn::Instance* self) {
  // Null has two sources: the receiver is not an ActionNative, or its record currently refers to
  // no action. The pointer carries no ownership, and both callers use it at once without storing
  // it.
  const auto* const native = dynamic_cast<const ActionNative*>(self);
  return native != nullptr ? native->record.Get() : nullptr;
}

}  // namespace

void ActionGetText(zrn::Instance* self, void**, zrn::Variable* result) {
  const ::Action* const action = RecordOf(self);
  // The optional keeps an action without a text apart from one whose text is empty: the first
  // takes the neutral branch, the second goes through ResultText. Holding it in a local keeps the
  // characters behind CStr alive during that call.
  const std::optional<RString> text = action != nullptr ? action->GetText() : std::nullopt;
  if (text.has_value()) {
    zrn::native_args::ResultText(result, text->CStr());
  } else {
    StoreNeutral(result);
  }
}

void ActionGetTextRich(zrn::Instance* self, void**, zrn::Variable* result) {
  const ::Action* const action = RecordOf(self);
  if (action != nullptr) {
    // The rich text is not optional, so a missing action is the sole neutral case. If it is
    // returned by value, the temporary lives until the end of this full expression, long enough
    // for ResultText to read it.
    zrn::native_args::ResultText(result, action->GetTextRich().CStr());
  } else {
    StoreNeutral(result);
  }
}

}  // namespace game
