#pragma once
// One-line bindings of game classes: an entity's damage permission and its
// network dirty mark, and the preview widgets' model placement, which act
// on the widget's native object through PreviewWidgetObject (the widgets
// come with the user interface; until then their natives answer through
// the widget stand-in).

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "src/script/vm/script_types.h"

class EntityAI;

namespace game {

// The engine entity flag "SetSynchDirty" sets before the network mark.
inline constexpr uint32_t kSynchDirtyFlag = 0x10;

class PreviewWidgetObject {
 public:
  virtual ~PreviewWidgetObject() = default;
  // Holds a counted reference to the item shown (null for none), taken
  // before the previous one is released.
  virtual void SetPreviewItem(zrn::Instance* item) = 0;
  virtual void SetCloseup(bool closeup) = 0;
  virtual void SetModelOrientation(const Matrix3& orientation) = 0;
  virtual void SetModelPosition(const Vector3& position) = 0;
};

// The player preview's character and its move: a new character of the
// source's type that shares its model. The interface comes with the user
// interface's preview widget.
class PlayerPreviewObject {
 public:
  virtual ~PlayerPreviewObject() = default;
  // A null source changes nothing.
  virtual void SetPlayer(EntityAI* source) = 0;
  // Nothing before a character is set.
  virtual void SwitchMove(const char* move) = 0;
};

// The HTML widget: the path kept (null allowed) and its content reloaded.
class HtmlWidgetObject {
 public:
  virtual ~HtmlWidgetObject() = default;
  virtual void LoadFile(const char* path) = 0;
};

// The rotation about x by angle x, then about the vertical axis by angle y
// (degrees); z is not used.
Matrix3 PreviewModelOrientation(const Vector3& degrees);

// The script "World" object's eye accommodation, stored.
void SetEyeAccommodation(zrn::Instance* self, void** arguments, zrn::Variable* result);
void SetAllowDamageNative(zrn::Instance* self, void** arguments, zrn::Variable* result);
void SetSynchDirtyNative(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The entity's economy record as scripts read it: its remaining lifetime
// (0 without a record) and its persistent id in two halves (0 and 0
// without one).
void GetLifetimeNative(zrn::Instance* self, void** arguments, zrn::Variable* result);
void GetPersistentIdNative(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The record made when the entity has none, and its lifetime started again
// at what the economy gives (economy/entity_lifetime.h).
void IncreaseLifetimeNative(zrn::Instance* self, void** arguments, zrn::Variable* result);
// A scripted entity's bounds as its script gives them: the clipping box
// with its radius, and the collision box.
void SetClippingInfoNative(zrn::Instance* self, void** arguments, zrn::Variable* result);
void SetCollisionBoxNative(zrn::Instance* self, void** arguments, zrn::Variable* result);
void PreviewSetItem(zrn::Instance* self, void** arguments, zrn::Variable* result);
void PreviewSetCloseup(zrn::Instance* self, void** arguments, zrn::Variable* result);
void PreviewSetModelOrientation(zrn::Instance* self, void** arguments, zrn::Variable* result);
void PreviewSetModelPosition(zrn::Instance* self, void** arguments, zrn::Variable* result);
void PreviewSetPlayer(zrn::Instance* self, void** arguments, zrn::Variable* result);
void PreviewSwitchMove(zrn::Instance* self, void** arguments, zrn::Variable* result);
void HtmlLoadFile(zrn::Instance* self, void** arguments, zrn::Variable* result);
// An action's menu texts: its type's text filled with the action's
// parameters (empty when it has none now) and its type's rich text.
void ActionGetText(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ActionGetTextRich(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
