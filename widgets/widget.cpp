/*
 * Keeps the widget tree, its flags and stored rectangles, and carries events from a widget up
 * through its parents. Public calls take the manager's lock, change the state, tell the manager's
 * layout order, and then update or send an event where the change calls for it. Siblings form a
 * singly linked list in sort order, so changing a sort key means taking the widget out and putting
 * it back. Handlers may destroy widgets while an event travels, so deletion during a dispatch is
 * queued and the walks check for queued widgets. Adding children has a fast path that remembers
 * who was listening at the last append.
 */
#include "widgets/widget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <typeinfo>

#include "src/script/classes/engine_types.h"
#include "src/system/containers/base_container.h"
#include "widgets/widget_class.h"
#include "widgets/widget_manager.h"

namespace zrn {

const TypeInfo Widget::kTypeInfo{"Widget"};

// Every widget starts as the engine's script class "Widget"; the manager
// gives it the class named like its type when the scripts have one.
Widget::Widget() : ManagedInstance(GlobalWidgetClass()) {}

// A widget that Free queued has dropped its handler references and its tracker already, so both
// calls must tolerate a second run.
Widget::~Widget() {
  if (scriptInstance_ != nullptr) scriptInstance_->Release();
  scriptInstance_ = nullptr;
  focusMemory_.Reset();
  WidgetEventHandler::DropHandlerReferences();
  ManagedInstance::DropTracker();
}

const TypeInfo* Widget::GetClassType() const {
  return &WidgetClass::kTypeInfo;
}

void Widget::SetName(std::string_view name) {
  WidgetLock lock(manager_);
  name_.assign(name);
}

// ---- Flags ------------------------------------------------------------------

void Widget::StoreFlags(uint32_t flags) {
  // Flag changes go through here so that the layout order hears of each one; writing flags_
  // directly would leave it out of date.
  flags_ = flags;
  if (manager_ != nullptr) manager_->LayoutOrder().Refresh(*this);
}

void Widget::StoreRect(const WidgetRect& stored) {
  stored_ = stored;
  if (manager_ != nullptr) manager_->LayoutOrder().Refresh(*this);
}

uint32_t Widget::SetFlags(uint32_t bits, bool updateNow) {
  WidgetLock lock(manager_);
  const uint32_t previous = flags_;
  StoreFlags(flags_ | bits);
  // The XOR leaves just the bits that really changed: setting an exact-position bit that was
  // already set costs no update.
  if (((previous ^ flags_) & (EXACTPOS | EXACTSIZE)) != 0 && updateNow) Update();
  return previous;
}

// Has no updateNow choice: clearing an exact-position or exact-size bit that was set updates at
// once.
uint32_t Widget::ClearFlags(uint32_t bits) {
  WidgetLock lock(manager_);
  const uint32_t previous = flags_;
  StoreFlags(flags_ & ~bits);
  if (((previous ^ flags_) & (EXACTPOS | EXACTSIZE)) != 0) Update();
  return previous;
}

bool Widget::Show(bool visible) {
  WidgetLock lock(manager_);
  const bool was = (flags_ & VISIBLE) != 0;
  StoreFlags(visible ? (flags_ | VISIBLE) : (flags_ & ~VISIBLE));
  return was;
}

bool Widget::Enable(bool enable) {
  WidgetLock lock(manager_);
  const bool was = (flags_ & DISABLED) == 0;
  // The stored bit means disabled, so both the test above and this write are inverted; the result
  // tells whether the widget was enabled before.
  StoreFlags(enable ? (flags_ & ~DISABLED) : (flags_ | DISABLED));
  return was;
}

bool Widget::IsVisibleHierarchy() const {
  WidgetLock lock(manager_);
  // The widget's own flag counts too, and one hidden ancestor is enough to answer false.
  for (const Widget* at = this; at != nullptr; at = at->parent_) {
    if ((at->flags_ & VISIBLE) == 0) return false;
  }
  return true;
}

void Widget::StoreAlign(uint32_t mask, uint32_t shift, uint32_t value, bool updateNow) {
  WidgetLock lock(manager_);
  // Cuts the value to the width of its field, so that it can't spill into other flags. With a mask
  // of 0x30 and a shift of 4, fieldBits is 3 and a value of 5 is stored as 1, which is 0x10.
  const uint32_t fieldBits = mask >> shift;
  StoreFlags((flags_ & ~mask) | ((value & fieldBits) << shift));
  if (updateNow) Update();
}

void Widget::SetHAlign(uint32_t value, bool updateNow) {
  StoreAlign(kHAlignMask, kHAlignShift, value, updateNow);
}
void Widget::SetVAlign(uint32_t value, bool updateNow) {
  StoreAlign(kVAlignMask, kVAlignShift, value, updateNow);
}
void Widget::SetAspectMode(uint32_t value, bool updateNow) {
  StoreAlign(kAspectMask, kAspectShift, value, updateNow);
}

void Widget::SetUserID(int32_t id) {
  WidgetLock lock(manager_);
  userID_ = id;
}

void Widget::SetUserData(Instance* data) {
  WidgetLock lock(manager_);
  userData_ = data;
}

// Takes over the caller's reference: none is added here, and the widget releases it on the next
// SetScript or in its destructor.
void Widget::SetScript(Instance* companion) {
  WidgetLock lock(manager_);
  if (scriptInstance_ != nullptr) scriptInstance_->Release();
  scriptInstance_ = companion;
}

void Widget::SetHandler(WidgetEventHandler* handler) {
  WidgetLock lock(manager_);
  handler_.Reset(handler);
  // AppendQuietLeaf reuses an earlier answer about who listens, so the manager has to learn of
  // each handler swap.
  if (manager_ != nullptr) manager_->NoteHandlerChange();
}

// ---- Tree -------------------------------------------------------------------

bool Widget::LinkChild(Widget* child) {
  // Children stay in sort order, equal sorts in the order they came: one
  // that sorts at or after the last child goes straight to the end.
  if (lastChild_ != nullptr && lastChild_->sort_ <= child->sort_) {
    // Linking the last child behind itself would make the list circular. This is the one duplicate
    // the short way detects; AddChild turns away existing children before it calls.
    if (lastChild_ == child) return false;
    child->nextSibling_ = nullptr;
    lastChild_->nextSibling_ = child;
    lastChild_ = child;
  } else {
    Widget** link = &firstChild_;
    Widget** insertAt = nullptr;
    for (Widget* at = firstChild_; at != nullptr; at = at->nextSibling_) {
      if (at == child) return false;
      // Remembers the first link whose child sorts higher, but walks on to the end to find a
      // duplicate. With sorts 1, 3 and 5, a new 3 goes between the old 3 and the 5.
      if (insertAt == nullptr && at->sort_ > child->sort_) insertAt = link;
      link = &at->nextSibling_;
    }
    if (insertAt == nullptr) insertAt = link;
    child->nextSibling_ = *insertAt;
    *insertAt = child;
    // True only for an empty list: with children present, the last one sorts after the new child
    // on this branch.
    if (child->nextSibling_ == nullptr) lastChild_ = child;
  }
  child->parent_ = this;
  if (manager_ != nullptr) manager_->LayoutOrder().NoteTreeChange();
  return true;
}

bool Widget::UnlinkChild(Widget* child) {
  Widget* previous = nullptr;
  for (Widget** link = &firstChild_; *link != nullptr;
       previous = *link, link = &(*link)->nextSibling_) {
    if (*link == child) {
      *link = child->nextSibling_;
      // The list has no back links, so the walk carries the previous child along for when the last
      // one is removed.
      if (lastChild_ == child) lastChild_ = previous;
      child->nextSibling_ = nullptr;
      child->parent_ = nullptr;
      if (manager_ != nullptr) manager_->LayoutOrder().NoteTreeChange();
      return true;
    }
  }
  return false;
}

bool Widget::IsSelfOrAncestor(const Widget* widget) const {
  // Starts at the widget itself, so AddChild also refuses a widget as its own child.
  for (const Widget* at = this; at != nullptr; at = at->parent_) {
    if (at == widget) return true;
  }
  return false;
}

bool Widget::AppendQuietLeaf(Widget& child) {
  // What the general path below does for such a child, in the same order,
  // without its walks: a leaf with no parent is no ancestor of this one,
  // and one not in the root list needs no unlinking.
  WidgetManager* const manager = manager_;
  // Any miss returns before the tree is touched, so AddChild can still take the general path from
  // the start.
  if (manager == nullptr || child.manager_ != manager || &child == this ||
      child.parent_ != nullptr || child.rootLinked_ || child.firstChild_ != nullptr ||
      (lastChild_ != nullptr && lastChild_->sort_ > child.sort_) ||
      child.handler_.Get() != nullptr) {
    return false;
  }
  WidgetManager::QuietAppends& last = manager->LastQuietAppend();
  const std::type_info* const type = &typeid(child);
  // Both questions depend on the child's type, so a run of children of one type asks them once.
  if (type != last.leafType) {
    if (child.ReactsToUpdateEvents() || child.RunsUpdateHook()) return false;
    last.leafType = type;
  }
  WidgetLayoutOrder& order = manager->LayoutOrder();
  // The walk up the chain is skipped while the parent, the tree version and the handler epoch
  // match the last quiet append. Of 100 such appends in a row, with no other tree or handler
  // change between them, only the first walks.
  if (last.parent != this || last.treeVersion != order.TreeVersion() ||
      last.handlerEpoch != manager->HandlerEpoch()) {
    const Listeners chain = ChainListeners();
    if (chain.updates || chain.children) return false;
  }
  child.nextSibling_ = nullptr;
  (lastChild_ != nullptr ? lastChild_->nextSibling_ : firstChild_) = &child;
  lastChild_ = &child;
  child.parent_ = this;
  order.NoteTreeChange();
  last.parent = this;
  // Read after NoteTreeChange, so that this append doesn't spoil the remembered answer for the
  // next one.
  last.treeVersion = order.TreeVersion();
  last.handlerEpoch = manager->HandlerEpoch();
  child.PlaceLinkedLeaf(GetRect());
  return true;
}

void Widget::AddChild(Widget* child, bool updateNow) {
  if (child == nullptr) return;
  WidgetLock lock(manager_);
  if (updateNow && AppendQuietLeaf(*child)) return;
  // A widget under itself would make every walk of the tree endless, and a
  // widget of another manager would be guarded by the wrong lock.
  if (IsSelfOrAncestor(child)) return;
  if (child->manager_ != nullptr && manager_ != nullptr && child->manager_ != manager_) return;
  if (child->manager_ == nullptr && manager_ != nullptr) manager_->AttachWidget(*child);
  // An existing child keeps its place and sends no event; SetSort is the way to move it.
  if (child->parent_ == this) return;
  // A widget lives in one list only: linking it in twice would free it twice.
  if (child->parent_ != nullptr) {
    // Sends the remove event to the old parent's chain, if anyone there listens, before the new
    // parent links the child.
    child->parent_->RemoveChild(child);
  } else if (child->manager_ != nullptr && child->rootLinked_) {
    child->manager_->RemoveRoot(child);
  }
  if (!LinkChild(child)) return;
  bool heard = false;
  if (updateNow && manager_ != nullptr) {
    // One walk up the chain answers both questions; a leaf placed quietly
    // runs nobody's code, so the chain's answer for the event still holds.
    const Listeners chain = ChainListeners();
    if (child->PlaceQuietLeaf(chain.updates)) {
      heard = chain.children;
    } else {
      child->Update();
      // Update may run code that changes handlers or parents, so the chain is asked afterwards and
      // not before.
      heard = ChildEventHeard();
    }
  } else {
    if (updateNow) child->Update();
    heard = ChildEventHeard();
  }
  if (!heard) return;
  // The event starts at this parent and bubbles up; the child's own handler isn't asked.
  WidgetEventChildAdd event(this);
  event.child = child;
  SendEvent(event);
}

void Widget::RemoveChild(Widget* child) {
  if (child == nullptr) return;
  WidgetLock lock(manager_);
  // Only unlinks: the child isn't destroyed and doesn't become a root, so the caller has to place
  // or destroy it. A widget that isn't a child here causes no event.
  if (!UnlinkChild(child) || !ChildEventHeard()) return;
  WidgetEventChildRemove event(this);
  event.child = child;
  SendEvent(event);
}

namespace {

// Depth first: a child, then everything below it, then its next sibling. A match deep under the
// first child therefore wins over a direct second child. The root isn't tested, and unnamed
// widgets don't match by name.
const Widget* FindInSubtree(const Widget& root, std::string_view name, int32_t id, bool byId) {
  for (const Widget* child = root.GetChildren(); child != nullptr; child = child->GetSibling()) {
    if (byId ? child->GetUserID() == id : (!child->GetName().empty() && child->GetName() == name)) {
      return child;
    }
    if (const Widget* found = FindInSubtree(*child, name, id, byId)) return found;
  }
  return nullptr;
}

}  // namespace

Widget* Widget::FindAnyWidget(std::string_view name) const {
  WidgetLock lock(manager_);
  return const_cast<Widget*>(FindInSubtree(*this, name, 0, false));
}

Widget* Widget::FindAnyWidgetById(int32_t id) const {
  WidgetLock lock(manager_);
  return const_cast<Widget*>(FindInSubtree(*this, {}, id, true));
}

Widget* Widget::FindWidget(const char* path) const {
  WidgetLock lock(manager_);
  Widget* candidates = firstChild_;
  // An empty path answers the first child, or null when there is none.
  if (path == nullptr || *path == '\0') return candidates;
  std::string_view rest(path);
  while (true) {
    const size_t dot = rest.find('.');
    const std::string_view segment = rest.substr(0, dot);
    Widget* match = nullptr;
    for (Widget* at = candidates; at != nullptr; at = at->nextSibling_) {
      // A segment matches as a prefix, and the first sibling that fits wins. "Pan.OK" enters the
      // first child whose name starts with "Pan" and looks there for a name starting with "OK"; if
      // that fails, later "Pan" siblings aren't tried.
      if (at->name_.compare(0, segment.size(), segment) == 0) {
        match = at;
        break;
      }
    }
    if (match == nullptr || dot == std::string_view::npos) return match;
    rest.remove_prefix(dot + 1);
    candidates = match->firstChild_;
  }
}

void Widget::DropReferences() {
  WidgetEventHandler::DropHandlerReferences();
  ManagedInstance::DropTracker();
}

void Widget::Free(WidgetManager* manager) {
  if (manager != nullptr) {
    manager->DetachWidget(*this);
    // A dispatch may still hold pointers to this widget, so its memory must last until the
    // dispatch ends. Its references are dropped now, and the queued mark tells the event walks to
    // skip it.
    if (manager->IsDispatching()) {
      DropReferences();
      queuedForDelete_ = true;
      manager->QueueDelete(this);
      return;
    }
  }
  delete this;
}

void Widget::Destroy() {
  // Destroyed once already and waiting for the dispatch to end.
  if (queuedForDelete_) return;
  // Free may delete this widget before the lock ends, so the manager is kept in a local.
  WidgetManager* const manager = manager_;
  WidgetLock lock(manager);
  if (parent_ != nullptr) {
    parent_->RemoveChild(this);
  } else if (manager != nullptr) {
    manager->RemoveRoot(this);
  }
  Widget* child = firstChild_;
  // The child list is taken over before the loop, so code that runs during it finds no children
  // here.
  firstChild_ = nullptr;
  lastChild_ = nullptr;
  nextSibling_ = nullptr;
  if (manager != nullptr) manager->LayoutOrder().NoteTreeChange();
  while (child != nullptr) {
    Widget* const next = child->nextSibling_;
    // Without a parent, the child's own Destroy skips RemoveChild, so no remove event is sent for
    // each widget of the subtree. The next pointer was read first because Destroy may free the
    // child.
    child->parent_ = nullptr;
    child->nextSibling_ = nullptr;
    child->Destroy();
    child = next;
  }
  Free(manager);
}

// ---- Placement --------------------------------------------------------------

void Widget::SetPos(float x, float y, bool updateNow) {
  WidgetLock lock(manager_);
  if (stored_.x == x && stored_.y == y) return;
  StoreRect({x, y, stored_.w, stored_.h});
  if (updateNow) Update();
}

void Widget::SetSize(float w, float h, bool updateNow) {
  WidgetLock lock(manager_);
  if (stored_.w != w || stored_.h != h) {
    StoreRect({stored_.x, stored_.y, w, h});
    if (updateNow) Update();
  }
  // Sent even when the size didn't change. It carries the on-screen size, cut to whole numbers,
  // and not the stored one; with updateNow false that is still the size from before this call.
  WidgetEventResize event(this, static_cast<int32_t>(screenRect_.w),
                          static_cast<int32_t>(screenRect_.h));
  SendEvent(event);
}

void Widget::SetRect(const WidgetRect& rect, bool updateNow) {
  WidgetLock lock(manager_);
  if (stored_.x == rect.x && stored_.y == rect.y && stored_.w == rect.w && stored_.h == rect.h) {
    return;
  }
  StoreRect(rect);
  if (updateNow) Update();
}

void Widget::SetColor(uint32_t argb) {
  WidgetLock lock(manager_);
  color_ = argb;
}

void Widget::SetAlpha(float alpha) {
  WidgetLock lock(manager_);
  // Not clamped, yet a value no integer holds (a script's NaN) reads as 0.
  const float scaled = std::floor(alpha * 255.0f);
  const auto top = static_cast<uint32_t>(
      std::isfinite(scaled) ? static_cast<int64_t>(std::clamp(scaled, -1.0e9f, 1.0e9f)) : 0);
  // Only the low eight bits of the scaled value survive the shift: 0.5 gives 127, or 0x7F, while
  // 2.0 gives 510 and wraps to 0xFE.
  color_ = (color_ & 0x00FFFFFFu) | (top << 24);
}

void Widget::SetSort(int32_t key, bool updateNow) {
  WidgetLock lock(manager_);
  // Returning here keeps the widget's place among equal sorts; taking it out and back would put it
  // behind them.
  if (key == sort_) return;
  sort_ = key;
  if (parent_ != nullptr) {
    // RemoveChild clears parent_, so the parent is kept in a local for adding the widget back.
    Widget* const parent = parent_;
    parent->RemoveChild(this);
    // Relinking goes through the normal calls, so listeners hear a remove and an add for a mere
    // change of order.
    parent->AddChild(this, updateNow);
  } else if (manager_ != nullptr && manager_->RemoveRoot(this)) {
    manager_->AddRoot(this);
  }
}

void Widget::SetRotation(float x, float y, float z, bool updateNow) {
  WidgetLock lock(manager_);
  StoreFlags(flags_ | TRANSFORMED);
  rotation_ = {x, y, z};
  if (updateNow) Update();
}

void Widget::SetTransform(const Transform& matrix, bool updateNow) {
  WidgetLock lock(manager_);
  transform_ = matrix;
  rotation_ = {0.0f, 0.0f, 0.0f};
  const WidgetRect parent = ParentRect();
  // Without the exact-position flag an offset is a fraction of the parent's size: 0.25 in a parent
  // 640 wide becomes 160. The product is stored, so the flags must be right before this call, and
  // a later resize of the parent doesn't rescale it here.
  if ((flags_ & HEXACTPOS) == 0) transform_[3] *= parent.w;
  if ((flags_ & VEXACTPOS) == 0) transform_[7] *= parent.h;
  StoreFlags(flags_ | TRANSFORMED);
  if (updateNow) Update();
}

// ---- Events -----------------------------------------------------------------

bool Widget::SendEvent(const WidgetEvent& event) {
  WidgetManager* const manager = manager_;
  if (manager == nullptr) return false;
  // Taken before the dispatch opens, so that the dispatch, destroyed in reverse order, ends while
  // the lock is still held.
  WidgetLock lock(manager);
  // Handlers may destroy any widget of the chain, the one they run for
  // included: the event is a dispatch, so destroyed widgets stay readable
  // until it ends, and a destroyed parent ends the bubbling.
  struct Dispatch {
    WidgetManager& manager;
    explicit Dispatch(WidgetManager& m) : manager(m) { manager.BeginDispatch(); }
    ~Dispatch() { manager.EndDispatch(); }
  } const dispatch(*manager);
  return BubbleEvent(event);
}

bool Widget::BubbleEvent(const WidgetEvent& event) {
  for (Widget* at = this;;) {
    // Read before any handler runs, because a handler that destroys this widget also clears its
    // parent link.
    Widget* const parent = at->parent_;
    if (WidgetEventHandler* const user = at->handler_.Get()) {
      if (user->OnEvent(event)) return true;
    }
    // The user's handler goes first and may have destroyed the widget, so the mark is tested only
    // now. A true answer from either stops the bubbling.
    if (!at->queuedForDelete_ && at->OnEvent(event)) return true;
    if (parent == nullptr || parent->queuedForDelete_ || parent->manager_ == nullptr) return false;
    at = parent;
  }
}

void Widget::BubbleUpdateEvent() {
  // Only a widget that can react or holds a handler needs the event, so a
  // pass over a tree of neither builds none.
  std::optional<WidgetEventUpdate> update;
  // Built at most once, with the starting widget as its source, and shared by the rest of the
  // chain.
  const auto event = [&]() -> const WidgetEventUpdate& {
    if (!update) update.emplace(this);
    return *update;
  };
  // Walks in the order of BubbleEvent but opens no dispatch of its own, unlike SendEvent; only one
  // already open keeps a widget destroyed by a handler readable.
  for (Widget* at = this;;) {
    Widget* const parent = at->parent_;
    if (WidgetEventHandler* const user = at->handler_.Get()) {
      if (user->OnEvent(event())) return;
    }
    if (!at->queuedForDelete_ && at->ReactsToUpdateEvents() && at->OnEvent(event())) return;
    if (parent == nullptr || parent->queuedForDelete_ || parent->manager_ == nullptr) return;
    at = parent;
  }
}

bool Widget::AskType(TypeQuestion question, bool (Widget::*ask)() const, bool& answer) const {
  const std::type_info* const type = &typeid(*this);
  // While a base constructor runs, typeid names the base, so an answer cached then must not
  // outlive it: a change of type forgets all answers. The caller's answer variable must persist
  // between calls and belong to this one question.
  if (type != hearsUpdatesType_) {
    hearsUpdatesType_ = type;
    typeAsked_ = 0;
  }
  if ((typeAsked_ & question) == 0) {
    answer = (this->*ask)();
    typeAsked_ |= question;
  }
  return answer;
}

bool Widget::ChildEventHeard() const {
  // The chain BubbleEvent would walk, or more of it.
  for (const Widget* at = this; at != nullptr; at = at->parent_) {
    if (at->handler_.Get() != nullptr || at->ReactsToChildEvents()) return true;
  }
  return false;
}

// ---- Properties -------------------------------------------------------------

namespace {

uint32_t ColorChannel(float value) {
  if (!std::isfinite(value)) return 0;
  // Clamped before rounding so that the result fits a long. Halves round away from zero, so 0.5
  // gives 128, and 1.5 is cut to 255.
  const long rounded = std::lround(std::clamp(value, -1.0f, 2.0f) * 255.0f);
  return static_cast<uint32_t>(rounded < 0 ? 0 : (rounded > 255 ? 255 : rounded));
}

}  // namespace

void Widget::LoadProperties(const BaseContainer& source) {
  WidgetLock lock(manager_);
  name_ = source.Name();
  namespace attr = widget_attributes;
  const auto flagIf = [&source](int32_t index, uint32_t bit, bool fallback) {
    return source.GetBool(index, fallback) ? bit : 0u;
  };
  uint32_t flags =
      flagIf(attr::kVisible, VISIBLE, true) | flagIf(attr::kClipChildren, CLIPCHILDREN, true) |
      flagIf(attr::kDisabled, DISABLED, false) | flagIf(attr::kInheritAlpha, INHERITALPHA, false) |
      flagIf(attr::kIgnorePointer, IGNOREPOINTER, false) |
      flagIf(attr::kKeepSafeZone, KEEPSAFEZONE, false) |
      flagIf(attr::kHExactPos, HEXACTPOS, false) | flagIf(attr::kVExactPos, VEXACTPOS, false) |
      flagIf(attr::kHExactSize, HEXACTSIZE, false) | flagIf(attr::kVExactSize, VEXACTSIZE, false) |
      flagIf(attr::kDraggable, DRAGGABLE, false);
  // SetFlags only adds bits, so a flag that was set before loading stays set even when its
  // property is false.
  SetFlags(flags, false);
  SetAspectMode(static_cast<uint32_t>(source.GetInt(attr::kFixAspect, 0)), true);
  SetHAlign(static_cast<uint32_t>(source.GetInt(attr::kHAlign, 0)));
  SetVAlign(static_cast<uint32_t>(source.GetInt(attr::kVAlign, 0)));
  SetSort(source.GetInt(attr::kPriority, 0), false);
  const PropertyVector2 position = source.GetVector2(attr::kPosition, {0.0f, 0.0f});
  const PropertyVector2 size = source.GetVector2(attr::kSize, {1.0f, 1.0f});
  // Stored without an update, so the rectangle takes effect with a later one, such as the update
  // AddChild can run.
  SetRect({position[0], position[1], size[0], size[1]}, false);
  const PropertyColor color = source.GetColor(attr::kColor, {1.0f, 1.0f, 1.0f, 1.0f});
  // The property holds red, green, blue, alpha, while the packed colour has alpha on top: {1, 0.5,
  // 0, 1} becomes 0xFFFF8000.
  color_ = (ColorChannel(color[3]) << 24) | (ColorChannel(color[0]) << 16) |
           (ColorChannel(color[1]) << 8) | ColorChannel(color[2]);
  userID_ = source.GetInt(attr::kUserID, 0);
  pivot_ = source.GetVector2(attr::kPivot, {0.5f, 0.5f});
  // Presence is what counts: a rotation given as zero still marks the widget as transformed.
  if (source.HasProperty(attr::kRotation)) {
    rotation_ = source.GetVector3(attr::kRotation);
    StoreFlags(flags_ | TRANSFORMED);
  }
  if (manager_ != nullptr && source.HasProperty(attr::kScriptClass)) {
    // SetScript releases any earlier companion, so loading again replaces it.
    SetScript(manager_->CreateScriptCompanion(source.GetString(attr::kScriptClass)));
  }
}

}  // namespace zrn
