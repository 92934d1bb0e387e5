#pragma once
// The base of every element of the user interface: a node of a widget tree
// with a rectangle, a flag word, a colour, a name and a user identifier.
//
// The tree is plain pointers guarded by the owning manager's recursive lock;
// every operation takes that lock when the widget has a manager. Only the
// manager owns widgets: everyone else holds a WidgetRef, which reads null once
// the widget is destroyed. The user handler is held the same way, so a handler
// that dies before its widget is never called.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>

#include "core/zrn/base_item.h"
#include "src/script/vm/script_types.h"
#include "widgets/widget_events.h"
#include "widgets/widget_flags.h"
#include "widgets/widget_rect.h"
#include "widgets/widget_ref.h"

namespace zrn {

class BaseContainer;
class WidgetClass;
class Widget;
class WidgetLayoutOrder;
class WidgetManager;

using WidgetRef = WeakRef<Widget, ManagedInstance>;
using WidgetHandlerRef = WeakRef<WidgetEventHandler, WidgetEventHandler>;

class Widget : public ManagedInstance, public BaseItem, public WidgetEventHandler {
 public:
  static const TypeInfo kTypeInfo;
  // Rows of four: orientation in the first three columns, translation last.
  using Transform = std::array<float, 12>;

  Widget();
  ~Widget() override;
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  // ---- Drawing and lifecycle hooks of the widget types ---------------------
  virtual bool BeginDraw(void* /*context*/) { return true; }
  virtual void Draw(void* /*context*/) {}
  virtual void EndDraw(void* /*context*/) {}
  virtual void OnUpdate() {}
  virtual void OnAttach() {}
  virtual void OnDetach() {}
  // The run-time type of the class object that describes this widget type.
  virtual const TypeInfo* GetClassType() const;
  virtual WidgetRect GetRect() const { return screenRect_; }
  virtual void AddChild(Widget* child, bool updateNow);
  virtual void RemoveChild(Widget* child);
  // Reads the common attributes; widget types read theirs after calling it.
  virtual void LoadProperties(const BaseContainer& source);
  virtual bool IsWindow() const { return false; }
  virtual bool IsControlClass() const { return false; }
  virtual bool IsWorkspace() const { return false; }
  virtual bool IsEmbedded() const { return false; }
  virtual bool IsReserved() const { return false; }
  virtual const char* GetNextLeft() const { return nullptr; }
  virtual const char* GetNextRight() const { return nullptr; }
  virtual const char* GetNextUp() const { return nullptr; }
  virtual const char* GetNextDown() const { return nullptr; }
  virtual std::string GetStyleName() const { return {}; }
  // Whether the widget's own event operations can react to an update event.
  // A toolkit class that reacts to none answers false for its exact type
  // only (IsExactly), since a class derived from it may override them;
  // the layout pass then offers the event to the widget's user handler alone.
  virtual bool HearsUpdateEvents() const { return !IsExactly<Widget>(); }
  // Whether OnUpdate may do anything, answered the same way.
  virtual bool HasUpdateHook() const { return !IsExactly<Widget>(); }
  // Whether the widget's own event operations can react to a child being
  // added or removed, answered the same way; with no listener on the chain
  // the event is not sent.
  virtual bool HearsChildEvents() const { return !IsExactly<Widget>(); }

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "Widget"; }

  // Script objects that are widgets answer this tag, so a native tells a
  // widget from another managed object without a dynamic_cast.
  static constexpr uint32_t kScriptTag = 0x54474457;  // "WDGT"
  uint32_t NativeKindTag() const override { return kScriptTag; }
  // The widget behind a script object; null for any other object.
  static Widget* FromInstance(Instance* object) {
    return object != nullptr && object->NativeKindTag() == kScriptTag
               ? static_cast<Widget*>(static_cast<ManagedInstance*>(object))
               : nullptr;
  }

  // ---- Identity -------------------------------------------------------------
  const std::string& GetName() const { return name_; }
  void SetName(std::string_view name);
  const char* GetTypeName() const { return GetClassName(); }
  WidgetManager* GetManager() const { return manager_; }
  WidgetClass* GetWidgetClass() const { return widgetClass_; }
  void SetWidgetClass(WidgetClass* widgetClass) { widgetClass_ = widgetClass; }

  // ---- Flags ----------------------------------------------------------------
  uint32_t GetFlags() const { return flags_; }
  // Both answer the previous word.
  uint32_t SetFlags(uint32_t bits, bool updateNow = true);
  uint32_t ClearFlags(uint32_t bits);
  // Both answer the previous state.
  bool Show(bool visible);
  bool Enable(bool enable);
  bool IsVisible() const { return (flags_ & VISIBLE) != 0; }
  bool IsVisibleHierarchy() const;
  void SetHAlign(uint32_t value, bool updateNow = true);
  void SetVAlign(uint32_t value, bool updateNow = true);
  void SetAspectMode(uint32_t value, bool updateNow = true);

  int32_t GetUserID() const { return userID_; }
  void SetUserID(int32_t id);
  Instance* GetUserData() const { return userData_; }
  void SetUserData(Instance* data);
  Instance* GetScript() const { return scriptInstance_; }
  // Takes ownership of one reference to the companion, released with the widget.
  void SetScript(Instance* companion);
  WidgetEventHandler* GetHandler() const { return handler_.Get(); }
  // The control that had the focus when this window last lost it.
  Widget* GetFocusMemory() const { return focusMemory_.Get(); }
  void SetFocusMemory(Widget* widget) { focusMemory_.Reset(widget); }
  void SetHandler(WidgetEventHandler* handler);

  // ---- Tree -----------------------------------------------------------------
  Widget* GetParent() const { return parent_; }
  Widget* GetChildren() const { return firstChild_; }
  Widget* GetSibling() const { return nextSibling_; }
  Widget* FindWidget(const char* path) const;
  Widget* FindAnyWidget(std::string_view name) const;
  Widget* FindAnyWidgetById(int32_t id) const;
  // Frees the widget and its subtree (later when input is being dispatched).
  void Destroy();

  // ---- Placement ------------------------------------------------------------
  std::array<float, 2> GetPos() const { return {stored_.x, stored_.y}; }
  std::array<float, 2> GetSize() const { return {stored_.w, stored_.h}; }
  std::array<float, 2> GetScreenPos() const { return {screenRect_.x, screenRect_.y}; }
  std::array<float, 2> GetScreenSize() const { return {screenRect_.w, screenRect_.h}; }
  void SetPos(float x, float y, bool updateNow = true);
  void SetSize(float w, float h, bool updateNow = true);
  void SetRect(const WidgetRect& rect, bool updateNow = true);
  uint32_t GetColor() const { return color_; }
  void SetColor(uint32_t argb);
  float GetAlpha() const { return static_cast<float>(color_ >> 24) / 255.0f; }
  void SetAlpha(float alpha);
  int32_t GetSort() const { return sort_; }
  void SetSort(int32_t key, bool updateNow = true);
  void SetRotation(float x, float y, float z, bool updateNow = true);
  std::array<float, 3> GetRotation() const { return rotation_; }
  std::array<float, 2> GetPivot() const { return pivot_; }
  void SetTransform(const Transform& matrix, bool updateNow = true);
  const Transform& GetTransform() const { return transform_; }
  // Places the widget and its subtree inside its parent (or the screen).
  void Update();
  // The pixel rectangle the stored position and size give inside parent.
  WidgetRect ComputeRect(const WidgetRect& stored, const WidgetRect& parent) const;
  // The position and size that would produce the screen rectangle; aspect
  // and safe zone are not inverted.
  WidgetRect ScreenToLocal(const WidgetRect& screen) const;
  // Scale by the parent's size (or divide by it); a null pointer leaves its
  // axis alone.
  void ToPixels(float* x, float* y) const;
  void ToRelative(float* x, float* y) const;
  bool OnController(const WidgetEventController& event) override;

  // Links the child last and places it when that runs no code of anyone's,
  // as AddChild with immediate layout would: a parentless leaf of this
  // manager outside the root list that sorts last, with no handler and a
  // type that neither hears updates nor hooks them, under a chain where
  // nobody hears an update or a child added. False, with nothing done, for
  // any other child. The caller holds the lock.
  bool AppendQuietLeaf(Widget& child);

  // Offers the event to the user handler, the widget, then up the parents.
  bool SendEvent(const WidgetEvent& event);

  // ---- Manager side ---------------------------------------------------------
  // Called by the manager only.
  void AttachTo(WidgetManager* manager) { manager_ = manager; }
  // Where the manager keeps the widget in its list of all widgets; -1 none.
  int32_t ManagerSlot() const { return managerSlot_; }
  void SetManagerSlot(int32_t slot) { managerSlot_ = slot; }
  void SetParentLink(Widget* parent) { parent_ = parent; }
  Widget*& SiblingLink() { return nextSibling_; }
  // Whether the widget is linked into its manager's root list, so that
  // taking a widget that is no root out of that list is no walk of it.
  bool IsRootLinked() const { return rootLinked_; }
  void SetRootLinked(bool linked) { rootLinked_ = linked; }
  // Clears every weak reference to the widget while it waits to be freed.
  void DropReferences();
  // The widget's node in its manager's layout order, valid while the stamp
  // is the order's build.
  uint32_t LayoutStamp() const { return layoutStamp_; }
  int32_t LayoutNode() const { return layoutNode_; }
  void SetLayoutNode(uint32_t stamp, int32_t node) {
    layoutStamp_ = stamp;
    layoutNode_ = node;
  }
  // Holds a user handler or can react to the update event itself.
  bool TakesUpdateEvents() const;
  // What the layout pass reads as the widget stores it.
  uint32_t StoredFlags() const { return flags_; }
  const WidgetRect& StoredRect() const { return stored_; }

 protected:
  // True for a widget of exactly class Own, not of a class derived from it.
  template <class Own>
  bool IsExactly() const {
    return typeid(*this) == typeid(Own);
  }

 private:
  WidgetRect ParentRect() const;
  void UpdateTransform();
  // Lays the subtree out inside parent (the parent's own rectangle, read as
  // it stands). heard: whether a widget above may take the update event,
  // as it stood when the handler epoch was `epoch`.
  void UpdateRecursive(const WidgetRect& parent, bool heard, uint32_t epoch);
  // The same walk over the manager's layout order from this widget's node.
  // The widget's own rectangle inside parent, without its subtree or events.
  void PlaceSelf(const WidgetRect& parent);
  // PlaceSelf for a leaf just linked in: the tree's change has made the
  // layout order out of date, so no node of it needs the new rectangle.
  void PlaceLinkedLeaf(const WidgetRect& parent);
  // Whether anyone from this widget up to its root may take an update or a
  // child event: a user handler or a type that reacts.
  struct Listeners {
    bool updates = false;
    bool children = false;
  };
  Listeners ChainListeners() const;
  // Places a leaf that nobody hears (heard: whether its parents may) and
  // whose type has no hook; false, with nothing done, for any other.
  bool PlaceQuietLeaf(bool heard);
  void UpdateInOrder(WidgetLayoutOrder& order, int32_t first, const WidgetRect& parent, bool heard,
                     uint32_t epoch);
  // The widget's own update event and hook, after its subtree's.
  void FinishUpdate(bool heard, uint32_t epoch);
  // The user handler, the widget, then up the parents; the caller holds the
  // lock inside a dispatch.
  bool BubbleEvent(const WidgetEvent& event);
  // The update event of this widget up its parent chain, as BubbleEvent
  // sends it, past the widgets that can neither hear it nor hold a handler.
  void BubbleUpdateEvent();
  // HearsUpdateEvents, asked once per dynamic type: a widget's type reads as
  // its base's while it is being built, so the answer is kept with the type
  // it was asked for.
  bool ReactsToUpdateEvents() const {
    return TypeAnswer(kAskedUpdates, &Widget::HearsUpdateEvents, hearsUpdates_);
  }
  bool ReactsToChildEvents() const {
    return TypeAnswer(kAskedChildren, &Widget::HearsChildEvents, hearsChildren_);
  }
  bool RunsUpdateHook() const {
    return TypeAnswer(kAskedHook, &Widget::HasUpdateHook, hasUpdateHook_);
  }
  // Each answer is asked of the type only when first needed: placing a new
  // row asks whether it hears updates, never whether it hears child events.
  enum TypeQuestion : uint8_t { kAskedUpdates = 1, kAskedChildren = 2, kAskedHook = 4 };
  bool TypeAnswer(TypeQuestion question, bool (Widget::*ask)() const, bool& answer) const {
    // Asked for every widget of every append and layout: the answer kept
    // for the type is read inline.
    if (&typeid(*this) == hearsUpdatesType_ && (typeAsked_ & question) != 0) return answer;
    return AskType(question, ask, answer);
  }
  bool AskType(TypeQuestion question, bool (Widget::*ask)() const, bool& answer) const;
  // Whether a child event sent from this widget could reach a listener.
  bool ChildEventHeard() const;
  bool IsSelfOrAncestor(const Widget* widget) const;
  // Inserts the child before the first sibling with a greater key; false
  // when it is already a child.
  bool LinkChild(Widget* child);
  bool UnlinkChild(Widget* child);
  void StoreAlign(uint32_t mask, uint32_t shift, uint32_t value, bool updateNow);
  // Every write of the flag word and the stored rectangle: the layout order
  // keeps copies of both.
  void StoreFlags(uint32_t flags);
  void StoreRect(const WidgetRect& stored);
  void Free(WidgetManager* manager);

  // What every layout pass reads of every widget comes first, together.
  WidgetManager* manager_ = nullptr;
  Widget* parent_ = nullptr;
  Widget* firstChild_ = nullptr;
  // The end of the child list, so that appending a child is not a walk.
  Widget* lastChild_ = nullptr;
  Widget* nextSibling_ = nullptr;
  WidgetRect screenRect_;
  WidgetRect stored_;  // the position and size as set, before layout
  uint32_t flags_ = 0;
  bool queuedForDelete_ = false;
  bool rootLinked_ = false;
  uint32_t layoutStamp_ = 0;
  int32_t layoutNode_ = -1;
  int32_t managerSlot_ = -1;
  // Read by every link of a child, so with the fields a link reads.
  int32_t sort_ = 0;
  mutable bool hearsUpdates_ = true;
  mutable bool hearsChildren_ = true;
  mutable bool hasUpdateHook_ = true;
  // The questions answered for the type hearsUpdatesType_.
  mutable uint8_t typeAsked_ = 0;
  mutable const std::type_info* hearsUpdatesType_ = nullptr;
  WidgetHandlerRef handler_;
  WidgetClass* widgetClass_ = nullptr;
  WidgetRef focusMemory_;
  Instance* userData_ = nullptr;
  int32_t userID_ = 0;
  uint32_t color_ = 0;
  std::array<float, 3> rotation_{0.0f, 0.0f, 0.0f};
  std::array<float, 2> pivot_{0.5f, 0.5f};
  std::string name_;
  Transform transform_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  Instance* scriptInstance_ = nullptr;
};

}  // namespace zrn
