/*
 * Keeps the list of attached widgets, the chain of root widgets and the registries of widget
 * classes and factories, and runs the deferred freeing of widgets. Creation goes from a factory
 * through Adopt, which attaches the widget and gives it its classes, and then CreateWidget links
 * it under a parent or among the roots. The recursive tree lock is held through these steps, so
 * they can call each other freely. BeginDispatch and EndDispatch count nested dispatches, and
 * queued widgets are freed when the count returns to zero. Teardown frees the widgets while the
 * class objects they refer to still exist.
 */
#include "widgets/widget_manager.h"

#include <algorithm>
#include <atomic>

#include "src/script/vm/script_context.h"
#include "src/system/engine_start_up.h"
#include "src/system/string_table.h"
#include "widgets/button_widget.h"
#include "widgets/canvas_widget.h"
#include "widgets/check_box_widget.h"
#include "widgets/combo_box_widget.h"
#include "widgets/console_widget.h"
#include "widgets/edit_box_widget.h"
#include "widgets/graph_widgets.h"
#include "widgets/image_widget.h"
#include "widgets/item_listbox_widgets.h"
#include "widgets/multiline_edit_box.h"
#include "widgets/multiline_text_widget.h"
#include "widgets/render_target_widgets.h"
#include "widgets/rich_text_widget.h"
#include "widgets/slider_widgets.h"
#include "widgets/text_listbox_widget.h"
#include "widgets/text_widget.h"
#include "widgets/three_state_checkbox_widget.h"
#include "widgets/video_widget.h"
#include "widgets/widget_class.h"
#include "widgets/widget_types.h"
#include "widgets/widgets_start_up.h"
#include "widgets/window_widgets.h"

namespace zrn {

// Types are told apart by the address of their TypeInfo, not by the text in it, so this one object
// is the identity of the type.
const TypeInfo WidgetManager::kTypeInfo{"WidgetManager"};

namespace {
// Atomic because it is read and replaced without the tree lock, which belongs to the manager it
// points to.
std::atomic<WidgetManager*> gWidgetManager{nullptr};
}  // namespace

WidgetManager* GetWidgetManager() {
  return gWidgetManager.load();
}

// Only the pointer changes: a manager that was set before is neither freed nor told.
void SetWidgetManager(WidgetManager* manager) {
  gWidgetManager.store(manager);
}

bool WidgetManager::IsKindOf(const TypeInfo* type) const {
  return type == &kTypeInfo || type == &ModuleSlotType(ModuleSlot::kWidgetManager) ||
         Module::IsKindOf(type);
}

// ---- Attachment and deferred deletion ----------------------------------------

bool WidgetManager::HoldsInList(const Widget& widget) const {
  // The slot a widget records is only a hint until the list confirms it. A slot of -1, one past
  // the end, or one that now holds another widget all answer false, without searching the list.
  const int32_t slot = widget.ManagerSlot();
  return slot >= 0 && static_cast<size_t>(slot) < widgets_.size() &&
         widgets_[static_cast<size_t>(slot)] == &widget;
}

// Attaching a widget already held changes nothing and does not call OnAttach again.
void WidgetManager::AttachWidget(Widget& widget) {
  const std::lock_guard<TreeMutex> guard(lock_);
  if (HoldsInList(widget)) return;
  // The slot is the size before the push: with three widgets held, the new one records slot 3 and
  // lands there.
  widget.SetManagerSlot(static_cast<int32_t>(widgets_.size()));
  widgets_.push_back(&widget);
  layoutOrder_.NoteTreeChange();
  // The manager is set before the hook runs, so OnAttach can already reach it. DetachWidget
  // mirrors this order.
  widget.AttachTo(this);
  widget.OnAttach();
}

void WidgetManager::DetachWidget(Widget& widget) {
  const std::lock_guard<TreeMutex> guard(lock_);
  // The last widget takes the slot: destroying many widgets stays linear.
  if (HoldsInList(widget)) {
    // With slots 0 to 4 in use, detaching the widget of slot 1 moves the one of slot 4 into slot 1
    // and shortens the list to four.
    const auto slot = static_cast<size_t>(widget.ManagerSlot());
    widgets_[slot] = widgets_.back();
    widgets_[slot]->SetManagerSlot(static_cast<int32_t>(slot));
    widgets_.pop_back();
    // Must follow the move: when the widget is itself the last one, the lines above write its own
    // slot back into it, and only this step leaves it marked as not held.
    widget.SetManagerSlot(-1);
  }
  layoutOrder_.NoteTreeChange();
  // The hook runs while the widget still knows its manager; the link is cut afterwards. This part
  // also runs for a widget that was not in the list.
  widget.OnDetach();
  widget.AttachTo(nullptr);
}

// A linear search, because the quick test in HoldsInList reads the slot out of the widget and so
// needs a live one.
bool WidgetManager::Owns(const Widget* widget) const {
  // Asked of any pointer, a freed one included: compared, never followed.
  return std::find(widgets_.begin(), widgets_.end(), widget) != widgets_.end();
}

void WidgetManager::EndDispatch() {
  const std::lock_guard<TreeMutex> guard(lock_);
  // Only the outermost end frees the queue: at depth 2 the first call leaves 1 and frees nothing,
  // the second reaches 0 and flushes. A call at depth 0 is ignored, which also covers a dispatch
  // whose count DeleteAllWidgets has reset.
  if (dispatchDepth_ > 0 && --dispatchDepth_ == 0 && !pendingDelete_.empty()) FlushPendingDelete();
}

void WidgetManager::FlushPendingDelete() {
  const std::lock_guard<TreeMutex> guard(lock_);
  if (pendingDelete_.empty()) return;
  std::vector<Widget*> queued;
  // The queue is emptied before the first delete, so a destructor that queues another widget does
  // not disturb the loop. Such a widget stays queued for the next flush.
  queued.swap(pendingDelete_);
  for (Widget* widget : queued) delete widget;
}

void WidgetManager::Update(float /*deltaT*/) {
  const std::lock_guard<TreeMutex> guard(lock_);
  // Inside a dispatch a handler may still be running on a queued widget, so neither the flush nor
  // the layout takes place; a later call does both.
  if (dispatchDepth_ > 0) return;
  FlushPendingDelete();
  // A handler may destroy a root during the walk: the frees wait for its end.
  BeginDispatch();
  for (Widget* root = roots_; root != nullptr; root = root->GetSibling()) root->Update();
  EndDispatch();
}

void WidgetManager::DeleteAllWidgets() {
  const std::lock_guard<TreeMutex> guard(lock_);
  // A dispatch left open must not hold widgets back now, since no later flush would free them. The
  // loops below end only because Destroy takes each widget out of the root chain and the list.
  dispatchDepth_ = 0;
  FlushPendingDelete();
  // Destroying the roots frees every tree; what is left was never linked.
  while (roots_ != nullptr) roots_->Destroy();
  while (!widgets_.empty()) widgets_.back()->Destroy();
}

// ---- The toolkit's manager ----------------------------------------------------

IWidgetManager::IWidgetManager(StringTable* strings, int32_t width, int32_t height)
    : WidgetManager(width, height), strings_(strings) {
  // The manager holds its own reference for its whole life; the destructor gives it back.
  if (strings_ != nullptr) strings_->AddRef();
  // The factories are lambdas without captures, because WidgetFactory stores a plain function
  // pointer.
  AddWidgetFactory({&FrameWidget::kTypeInfo, []() -> Widget* { return new FrameWidget(); }});
  AddWidgetFactory(
      {&WorkspaceWidget::kTypeInfo, []() -> Widget* { return new WorkspaceWidget(); }});
  AddWidgetFactory({&EmbededWidget::kTypeInfo, []() -> Widget* { return new EmbededWidget(); }});
  AddWidgetFactory({&ImageWidget::kTypeInfo, []() -> Widget* { return new ImageWidget(); }});
  AddWidgetFactory({&TextWidget::kTypeInfo, []() -> Widget* { return new TextWidget(); }});
  AddWidgetFactory(
      {&MultilineTextWidget::kTypeInfo, []() -> Widget* { return new MultilineTextWidget(); }});
  AddWidgetFactory({&MultilineEditBoxWidget::kTypeInfo,
                    []() -> Widget* { return new MultilineEditBoxWidget(); }});
  AddWidgetFactory({&RichTextWidget::kTypeInfo, []() -> Widget* { return new RichTextWidget(); }});
  AddWidgetFactory({&ConsoleWidget::kTypeInfo, []() -> Widget* { return new ConsoleWidget(); }});
  AddWidgetFactory({&CanvasWidget::kTypeInfo, []() -> Widget* { return new CanvasWidget(); }});
  AddWidgetFactory({&VideoWidget::kTypeInfo, []() -> Widget* { return new VideoWidget(); }});
  AddWidgetFactory(
      {&RenderTargetWidget::kTypeInfo, []() -> Widget* { return new RenderTargetWidget(); }});
  AddWidgetFactory(
      {&RTTextureWidget::kTypeInfo, []() -> Widget* { return new RTTextureWidget(); }});
  // Each object is handed to ownedClasses_ first, as RegisterClass keeps bare pointers only.
  // OnRegister of these classes runs while the manager is still being constructed.
  for (auto* created : std::initializer_list<WidgetClass*>{
           new WidgetClass(), new FrameWidgetClass(), new WorkspaceWidgetClass(),
           new EmbededWidgetClass(), new ImageWidgetClass(), new TextWidgetClass(),
           new MultilineTextWidgetClass(), new MultilineEditBoxWidgetClass(),
           new RichTextWidgetClass(), new ConsoleWidgetClass(), new CanvasWidgetClass(),
           new VideoWidgetClass(), new RenderTargetWidgetClass(), new RTTextureWidgetClass()}) {
    ownedClasses_.emplace_back(created);
    RegisterClass(created);
  }
  RegisterUIWidgetClasses();
}

// Meant to run once for a manager. A second run would leave the factories as they are but create
// new class objects, which GetClass would list beside the first ones while lookups by name and
// type kept answering the first.
void IWidgetManager::RegisterUIWidgetClasses() {
  // Each type's factory, then its class, in the order layouts and scripts
  // list the interactive types.
  const auto add = [this](const WidgetFactory& factory, WidgetClass* created) {
    AddWidgetFactory(factory);
    ownedClasses_.emplace_back(created);
    RegisterClass(created);
  };
  add({&WindowWidget::kTypeInfo, []() -> Widget* { return new WindowWidget(); }},
      new WindowWidgetClass());
  add({&PanelWidget::kTypeInfo, []() -> Widget* { return new PanelWidget(); }},
      new PanelWidgetClass());
  add({&EditBoxWidget::kTypeInfo, []() -> Widget* { return new EditBoxWidget(); }},
      new EditBoxWidgetClass());
  add({&ButtonWidget::kTypeInfo, []() -> Widget* { return new ButtonWidget(); }},
      new ButtonWidgetClass());
  add({&XComboBoxWidget::kTypeInfo, []() -> Widget* { return new XComboBoxWidget(); }},
      new XComboBoxWidgetClass());
  add({&CheckBoxWidget::kTypeInfo, []() -> Widget* { return new CheckBoxWidget(); }},
      new CheckBoxWidgetClass());
  add({&ThreeStateCheckboxWidget::kTypeInfo,
       []() -> Widget* { return new ThreeStateCheckboxWidget(); }},
      new ThreeStateCheckboxWidgetClass());
  add({&SimpleProgressBarWidget::kTypeInfo,
       []() -> Widget* { return new SimpleProgressBarWidget(); }},
      new SimpleProgressBarWidgetClass());
  add({&ProgressBarWidget::kTypeInfo, []() -> Widget* { return new ProgressBarWidget(); }},
      new ProgressBarWidgetClass());
  add({&SliderWidget::kTypeInfo, []() -> Widget* { return new SliderWidget(); }},
      new SliderWidgetClass());
  add({&TextListboxWidget::kTypeInfo, []() -> Widget* { return new TextListboxWidget(); }},
      new TextListboxWidgetClass());
  add({&GenericListboxWidget::kTypeInfo, []() -> Widget* { return new GenericListboxWidget(); }},
      new GenericListboxWidgetClass());
  add({&UniversalListboxWidget::kTypeInfo,
       []() -> Widget* { return new UniversalListboxWidget(); }},
      new UniversalListboxWidgetClass());
  add({&BasicGraphWidget::kTypeInfo, []() -> Widget* { return new BasicGraphWidget(); }},
      new BasicGraphWidgetClass());
  add({&RingBufferGraphWidget::kTypeInfo, []() -> Widget* { return new RingBufferGraphWidget(); }},
      new RingBufferGraphWidgetClass());
  add({&TimeBasedGraphWidget::kTypeInfo, []() -> Widget* { return new TimeBasedGraphWidget(); }},
      new TimeBasedGraphWidgetClass());
  add({&TimeBasedGraphWithAxesWidget::kTypeInfo,
       []() -> Widget* { return new TimeBasedGraphWithAxesWidget(); }},
      new TimeBasedGraphWithAxesWidgetClass());
}

IWidgetManager::~IWidgetManager() {
  // The exchange needs a variable it can overwrite with the value it found. The global is cleared
  // only if it still names this manager, so one installed since stays in place.
  WidgetManager* self = this;
  gWidgetManager.compare_exchange_strong(self, nullptr);
  if (strings_ != nullptr) strings_->Release();
  strings_ = nullptr;
  // Done in the body, before the members are destroyed, so the class objects in ownedClasses_
  // outlive the widgets that point to them.
  DeleteAllWidgets();
  defaultFont_.Reset();
  // This list holds bare pointers, so it is emptied before the references in faces_ are let go.
  faceList_.clear();
  faces_.clear();
  fonts_.clear();
}

Module* IWidgetManager::CreateModule(Engine& engine) {
  // Standard modules are made by the engine object itself, once at start-up.
  auto* const winEngine = dynamic_cast<WinEngine*>(&engine);
  Item* const strings = winEngine != nullptr ? winEngine->WidgetStringTable() : nullptr;
  auto* const manager = new IWidgetManager(static_cast<StringTable*>(strings), 1280, 720);
  // Published before the set-up below, so code reached from those calls already finds the manager
  // through GetWidgetManager.
  SetWidgetManager(manager);
  manager->SetHardwareCursor(InstalledHardwareCursor());
  manager->SetRenderInterface(InstalledRenderInterface());
  manager->LoadDefaultFace();
  return manager;
}

void IWidgetManager::LoadDefaultFace() {
  const FontGeneratorRef face = GetFontGenerator(kDefaultFace);
  // A face without sizes holds the default font, which may still be null at this point, so the
  // entry is tested as well as the list. When either test fails the default font stays as it was.
  if (!face->Fonts().empty() && face->Fonts().front()) defaultFont_ = face->Fonts().front();
}

void IWidgetManager::OnResize(uint32_t width, uint32_t height, bool /*windowed*/) {
  SetScreenSize(static_cast<int32_t>(width), static_cast<int32_t>(height));
}

// Files the class in three indexes: by address for listing, by name and by type for lookups. The
// manager does not take ownership here; a caller's class must outlive its registration.
void IWidgetManager::RegisterClass(WidgetClass* widgetClass) {
  if (widgetClass == nullptr) return;
  const std::lock_guard<TreeMutex> guard(lock_);
  // Kept sorted by address, so registering the same object twice is noticed by a binary search and
  // adds no second entry.
  const auto at = std::lower_bound(classesByAddress_.begin(), classesByAddress_.end(), widgetClass);
  if (at == classesByAddress_.end() || *at != widgetClass) {
    classesByAddress_.insert(at, widgetClass);
    const std::string_view name = widgetClass->GetClassName();
    // emplace keeps the first class of a name; a later one with the same name is still listed but
    // not found by name. A class without a name is left out of this index.
    if (!name.empty()) classNames_.emplace(std::string(name), widgetClass);
  }
  const TypeInfo* const type = widgetClass->GetTypeInfo();
  const auto typeAt = std::lower_bound(
      classesByType_.begin(), classesByType_.end(), type,
      [](const WidgetClass* held, const TypeInfo* wanted) { return held->GetTypeInfo() < wanted; });
  // The first class registered for a type stays its default, the one Adopt falls back on. Later
  // classes of that type are reached by name, by index or by being passed directly.
  if (typeAt == classesByType_.end() || (*typeAt)->GetTypeInfo() != type) {
    classesByType_.insert(typeAt, widgetClass);
  }
  // These two calls run on every registration, a repeated one included.
  widgetClass->OnRegister(*this);
  widgetClass->SetManager(this);
}

WidgetClass* IWidgetManager::FindClassByName(std::string_view name) {
  const std::lock_guard<TreeMutex> guard(lock_);
  // Looking up "ButtonWidget" searches for "ButtonWidgetClass". The member string is reused to
  // save an allocation for each lookup, and the lock keeps two threads from building names in it
  // at once.
  scratchName_.assign(name);
  scratchName_ += "Class";
  const auto found = classNames_.find(scratchName_);
  return found != classNames_.end() ? found->second : nullptr;
}

WidgetClass* IWidgetManager::FindClassByType(const TypeInfo* type) const {
  // The ordering must be the same as in RegisterClass, or the binary search would miss entries.
  const auto at = std::lower_bound(
      classesByType_.begin(), classesByType_.end(), type,
      [](const WidgetClass* held, const TypeInfo* wanted) { return held->GetTypeInfo() < wanted; });
  return at != classesByType_.end() && (*at)->GetTypeInfo() == type ? *at : nullptr;
}

// Indexes follow the address order, so registering another class can shift them; do not keep one
// across a registration. An index out of range gives null.
WidgetClass* IWidgetManager::GetClass(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < classesByAddress_.size()
             ? classesByAddress_[static_cast<size_t>(index)]
             : nullptr;
}

int32_t IWidgetManager::GetClassCount() const {
  return static_cast<int32_t>(classesByAddress_.size());
}

void IWidgetManager::AddWidgetFactory(const WidgetFactory& factory) {
  for (const WidgetFactory& held : factories_) {
    // The first factory of a type wins, so replacing a built-in one by adding another has no
    // effect.
    if (held.type == factory.type) return;
  }
  factories_.push_back(factory);
}

// The result points into factories_ and is good only until the next AddWidgetFactory, which may
// move the vector's storage.
const WidgetFactory* IWidgetManager::FactoryByName(std::string_view name) const {
  for (const WidgetFactory& factory : factories_) {
    if (name == factory.type->name) return &factory;
  }
  return nullptr;
}

const TypeInfo* IWidgetManager::FindWidgetType(std::string_view typeName) const {
  const WidgetFactory* const factory = FactoryByName(typeName);
  return factory != nullptr ? factory->type : nullptr;
}

// The common end of the three basic creation calls, entered with the lock held. A null widgetClass
// asks for the default class of the widget's type.
Widget* IWidgetManager::Adopt(Widget* widget, WidgetClass* widgetClass) {
  AttachWidget(*widget);
  // The script class named like the widget's type, when the scripts of the
  // running context declare one.
  if (const ScriptContext* context = ScriptContext::Current()) {
    VarType* const type = context->LookupName(widget->GetClassName(), false, true).first;
    // The name may belong to something other than a class, so the kind is checked before the cast;
    // otherwise the widget keeps the script class it has.
    if (type != nullptr && type->Kind() == kKindClass) widget->SetClass(static_cast<Class*>(type));
  }
  widget->SetWidgetClass(widgetClass != nullptr ? widgetClass
                                                : FindClassByType(widget->GetClassType()));
  return widget;
}

Widget* IWidgetManager::CreateWidgetByType(const TypeInfo* type) {
  const std::lock_guard<TreeMutex> guard(lock_);
  for (const WidgetFactory& factory : factories_) {
    if (factory.type == type) return Adopt(factory.create(), nullptr);
  }
  return nullptr;
}

Widget* IWidgetManager::CreateWidgetByTypeName(std::string_view name) {
  const std::lock_guard<TreeMutex> guard(lock_);
  const WidgetFactory* const factory = FactoryByName(name);
  return factory != nullptr ? Adopt(factory->create(), nullptr) : nullptr;
}

Widget* IWidgetManager::CreateWidgetOfClass(WidgetClass& widgetClass) {
  const std::lock_guard<TreeMutex> guard(lock_);
  const WidgetFactory* const factory = FactoryByName(widgetClass.GetWidgetTypeName());
  // The class is passed on explicitly, since several classes can make the same widget type and the
  // lookup by type would give the first registered.
  return factory != nullptr ? Adopt(factory->create(), &widgetClass) : nullptr;
}

Widget* IWidgetManager::CreateWidget(const TypeInfo* type, Widget* parent, const WidgetRect& rect,
                                     uint32_t flags, uint32_t color, int32_t sort) {
  const std::lock_guard<TreeMutex> guard(lock_);
  Widget* const widget = CreateWidgetByType(type);
  if (widget == nullptr) return nullptr;
  // The sort key comes before the linking, because AddRoot reads it to choose the place in the
  // chain.
  widget->SetSort(sort, true);
  if (parent != nullptr) {
    parent->AddChild(widget, true);
  } else {
    AddRoot(widget);
  }
  widget->SetFlags(flags, true);
  widget->SetRect(rect, true);
  widget->SetColor(color);
  // AddRoot has already updated the widget once, before its flags and rectangle were set; this
  // update lays it out with the final values.
  widget->Update();
  return widget;
}

Widget* IWidgetManager::CreateWorkspace() {
  // With sort 0 the workspace goes behind existing roots of sort 0 and in front of the first root
  // with a greater key.
  return CreateWidget(&WorkspaceWidget::kTypeInfo, nullptr, {0.0f, 0.0f, 1.0f, 1.0f},
                      VISIBLE | HEXACTPOS | VEXACTPOS | IGNOREPOINTER, 0xFFFFFFFFu, 0);
}

// ---- Roots ----------------------------------------------------------------------

void IWidgetManager::AddRoot(Widget* widget) {
  if (widget == nullptr) return;
  const std::lock_guard<TreeMutex> guard(lock_);
  if (widget->GetManager() == nullptr) AttachWidget(*widget);
  // Children and roots are chained through the same sibling link, so a widget must leave its
  // parent's chain before it joins this one.
  if (widget->GetParent() != nullptr) widget->GetParent()->RemoveChild(widget);
  // One walk finds the place and checks for a duplicate. With keys 0, 5, 5, 9 a new widget of key
  // 5 goes before the 9, so equal keys keep their order of arrival. The walk goes on after the
  // place is found, because the widget may already stand further along; then it returns and the
  // widget is not sorted again.
  Widget** insertAt = nullptr;
  Widget** link = &roots_;
  for (Widget* at = roots_; at != nullptr; at = at->GetSibling()) {
    if (at == widget) return;
    if (insertAt == nullptr && at->GetSort() > widget->GetSort()) insertAt = link;
    link = &at->SiblingLink();
  }
  if (insertAt == nullptr) insertAt = link;
  // insertAt addresses either roots_ or a sibling link, so the head needs no special case. The new
  // widget takes over the rest of the chain before the link is pointed at it.
  widget->SiblingLink() = *insertAt;
  *insertAt = widget;
  widget->SetParentLink(nullptr);
  widget->SetRootLinked(true);
  layoutOrder_.NoteTreeChange();
  widget->Update();
}

// Only unlinks: the widget stays attached to the manager and alive, ready to be added again or
// given a parent.
bool IWidgetManager::RemoveRoot(Widget* widget) {
  const std::lock_guard<TreeMutex> guard(lock_);
  if (widget == nullptr || !widget->IsRootLinked()) return false;
  for (Widget** link = &roots_; *link != nullptr; link = &(*link)->SiblingLink()) {
    if (*link == widget) {
      *link = widget->GetSibling();
      // A leftover link would pull the old neighbours along when the widget joins another chain.
      widget->SiblingLink() = nullptr;
      widget->SetParentLink(nullptr);
      widget->SetRootLinked(false);
      layoutOrder_.NoteTreeChange();
      return true;
    }
  }
  return false;
}

Widget* IWidgetManager::FindWidget(Widget* start, const char* path) {
  const std::lock_guard<TreeMutex> guard(lock_);
  Widget* candidates = start != nullptr ? start->GetChildren() : roots_;
  // Without a path the answer is the first child of start, or the first root when start is null;
  // siblings follow from there.
  if (path == nullptr || *path == '\0') return candidates;
  std::string_view rest(path);
  while (true) {
    const size_t dot = rest.find('.');
    const bool last = dot == std::string_view::npos;
    // Without a dot the length is npos, which takes all that is left.
    const std::string_view segment = rest.substr(0, dot);
    Widget* match = nullptr;
    for (Widget* at = candidates; at != nullptr; at = at->GetSibling()) {
      const std::string& name = at->GetName();
      // Leading segments match the start of a name, the last one the whole name. "Main.OK" takes
      // the first candidate whose name begins with "Main", such as "MainMenu", and then looks for
      // a child named exactly "OK".
      if (last ? name == segment : name.compare(0, segment.size(), segment) == 0) {
        match = at;
        break;
      }
    }
    // The first match of a segment is final: when its children lack the next segment, later
    // siblings that match are not tried.
    if (match == nullptr || last) return match;
    rest.remove_prefix(dot + 1);
    candidates = match->GetChildren();
  }
}

Widget* IWidgetManager::FindAnyWidget(Widget* start, std::string_view name) {
  const std::lock_guard<TreeMutex> guard(lock_);
  // Unlike FindWidget, a null start does not mean the roots.
  if (start == nullptr) return nullptr;
  if (start->GetName() == name) return start;
  return start->FindAnyWidget(name);
}

// ---- Screen ---------------------------------------------------------------------

void IWidgetManager::UpdateRoots() {
  // Takes no lock itself; the setters below call it with the lock held.
  for (Widget* root = roots_; root != nullptr; root = root->GetSibling()) root->Update();
}

void IWidgetManager::SetScreenSize(int32_t width, int32_t height) {
  const std::lock_guard<TreeMutex> guard(lock_);
  // An unchanged size costs no layout. The safe zone keeps its own size when the screen changes.
  if (screenSize_[0] == width && screenSize_[1] == height) return;
  screenSize_ = {width, height};
  UpdateRoots();
}

void IWidgetManager::SetSafeZoneSize(int32_t width, int32_t height) {
  const std::lock_guard<TreeMutex> guard(lock_);
  if (safeZoneSize_[0] == width && safeZoneSize_[1] == height) return;
  safeZoneSize_ = {width, height};
  UpdateRoots();
}

void IWidgetManager::SetSafeZone(bool on) {
  const std::lock_guard<TreeMutex> guard(lock_);
  if (safeZoneOn_ == on) return;
  safeZoneOn_ = on;
  UpdateRoots();
}

Instance* IWidgetManager::CreateScriptCompanion(const char* scriptClass) {
  return scriptHooks_.createCompanion != nullptr && scriptClass != nullptr && *scriptClass != '\0'
             ? scriptHooks_.createCompanion(scriptClass)
             : nullptr;
}

const ReflectedClass* IWidgetManager::GetScriptVariableClass(const char* scriptClass) {
  // Only a null name is refused here; an empty one is passed to the hook, unlike in
  // CreateScriptCompanion.
  if (scriptHooks_.variableClass == nullptr || scriptClass == nullptr) return nullptr;
  const std::lock_guard<TreeMutex> guard(lock_);
  const auto found = scriptVariableClasses_.find(std::string_view(scriptClass));
  // The map owns the class and its entries hold pointers, so the address handed out stays the same
  // as more names are added.
  if (found != scriptVariableClasses_.end()) return found->second.get();
  std::unique_ptr<ReflectedClass> made = scriptHooks_.variableClass(scriptClass);
  // A refusal is not remembered: the next call with this name asks the hook again, so a script
  // class that appears later can still be found.
  if (made == nullptr) return nullptr;
  return scriptVariableClasses_.emplace(scriptClass, std::move(made)).first->second.get();
}

}  // namespace zrn
