#pragma once
// The widget manager: the engine module that owns every widget, registers the
// widget classes and the factories of the widget types, keeps the root list
// and guards all of it with one recursive lock.
//
// WidgetManager is the interface scripts and the game UI see; IWidgetManager
// is the toolkit's implementation. Widgets destroyed while input is being
// dispatched are queued and freed when the dispatch ends, so a handler may
// destroy the widget it is running for.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "core/zrn/module.h"
#include "widgets/image_sets.h"
#include "widgets/layout_files.h"
#include "widgets/tree_mutex.h"
#include "widgets/widget.h"
#include "widgets/widget_cursor.h"
#include "widgets/widget_fonts.h"
#include "widgets/widget_layout_order.h"
#include "widgets/widget_render_interface.h"

class TiXmlElement;

namespace zrn {

class KeyboardListener;
class StringTable;
class WideString;
class WidgetClass;
class WidgetWorldRenderer;

// Makes widgets of one type.
struct WidgetFactory {
  const TypeInfo* type;
  Widget* (*create)();
};

class WidgetManager : public Module {
 public:
  static const TypeInfo kTypeInfo;

  // Also the kind of the engine's widget-manager slot, so the engine finds it there.
  bool IsKindOf(const TypeInfo* type) const override;
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "WidgetManager"; }

  // ---- Classes and creation -------------------------------------------------
  virtual void RegisterClass(WidgetClass* widgetClass) = 0;
  // The class registered under name + "Class"; null when absent.
  virtual WidgetClass* FindClassByName(std::string_view name) = 0;
  virtual WidgetClass* GetClass(int32_t index) const = 0;
  virtual int32_t GetClassCount() const = 0;
  virtual Widget* CreateWidgetOfClass(WidgetClass& widgetClass) = 0;
  virtual Widget* CreateWidgetByTypeName(std::string_view name) = 0;
  virtual Widget* CreateWidgetByType(const TypeInfo* type) = 0;
  virtual Widget* CreateWidget(const TypeInfo* type, Widget* parent, const WidgetRect& rect,
                               uint32_t flags, uint32_t color, int32_t sort) = 0;
  virtual Widget* CreateWorkspace() = 0;
  // The widget type of that name ("FrameWidget"); null without a factory.
  virtual const TypeInfo* FindWidgetType(std::string_view typeName) const = 0;

  // ---- Roots and searches ---------------------------------------------------
  virtual void AddRoot(Widget* widget) = 0;
  virtual bool RemoveRoot(Widget* widget) = 0;
  virtual Widget* FindWidget(Widget* start, const char* path) = 0;
  virtual Widget* FindAnyWidget(Widget* start, std::string_view name) = 0;

  // ---- Screen ---------------------------------------------------------------
  virtual void SetScreenSize(int32_t width, int32_t height) = 0;
  virtual void SetSafeZoneSize(int32_t width, int32_t height) = 0;
  virtual void SetSafeZone(bool on) = 0;

  // ---- Layouts --------------------------------------------------------------
  virtual WidgetSourcePtr ReadLayout(std::string_view text, LayoutListener* listener) = 0;
  virtual WidgetSourcePtr LoadLayoutFile(const char* file, LayoutListener* listener) = 0;
  virtual bool SaveLayout(std::string& out, const WidgetSource& source,
                          const std::vector<std::string>& imageSets) = 0;
  virtual Widget* CreateWidgets(const WidgetSource& source, LayoutListener* listener) = 0;
  virtual BaseSourcePtr CreateSourceFromXml(const ReflectedClass& reflected,
                                            const TiXmlElement& element) = 0;
  // The attribute class of a script class's marked members; null without one.
  virtual const ReflectedClass* GetScriptVariableClass(const char* scriptClass) = 0;

  // ---- Image sets and styles ------------------------------------------------
  // True when the set is loaded, or already was and reload is false.
  virtual bool LoadImageSet(const char* file, bool reload) = 0;
  virtual bool HasImageSet(std::string_view name) = 0;
  virtual ImageSet* FindImageSet(std::string_view name) = 0;
  // The image of a "set:NAME image:IMAGE" reference and its set, or null.
  virtual const ImageRecord* ParseImageReference(std::string_view text, ImageSet** outSet) = 0;
  // A texture file through the resource manager, with the widget texture
  // flags; null where no renderer makes textures (the server).
  virtual TextureRef LoadTexture(const char* file, uint32_t flags) = 0;
  virtual void LoadStyles(const char* file) = 0;

  // ---- Fonts ------------------------------------------------------------------
  // The sized font of the path (its extension becomes "fnt"), cached with
  // its refusal; a missing atlas is not remembered. Scale 0 is 1.
  virtual RenderFontRef LoadFont(const char* path, float scale) = 0;
  // The face of the name; never null (a face without sizes holds the
  // default font).
  virtual FontGeneratorRef GetFontGenerator(const char* name) = 0;
  void SetDefaultFont(const char* name);
  RenderFontRef GetDefaultFont() const;

  // The companion object of a "scriptclass" attribute, holding one
  // reference; null when no script class of that name exists.
  virtual Instance* CreateScriptCompanion(const char* scriptClass) = 0;
  virtual const StringTable* GetStringTable() const = 0;

  // ---- Non-virtual: the lock, attachment and deferred deletion -------------
  void LockTree() { lock_.lock(); }
  bool TryLockTree() { return lock_.try_lock(); }
  void UnlockTree() { lock_.unlock(); }
  std::array<int32_t, 2> GetScreenSize() const { return screenSize_; }
  std::array<int32_t, 2> GetSafeZoneSize() const { return safeZoneSize_; }
  bool IsSafeZoneOn() const { return safeZoneOn_; }
  Widget* GetRoots() const { return roots_; }
  void AttachWidget(Widget& widget);
  void DetachWidget(Widget& widget);
  bool Owns(const Widget* widget) const;
  size_t WidgetCount() const { return widgets_.size(); }
  // Input dispatch brackets: widgets destroyed inside wait for the end.
  void BeginDispatch() { ++dispatchDepth_; }
  void EndDispatch();
  bool IsDispatching() const { return dispatchDepth_ > 0; }
  // Counts the handlers set on widgets, so a layout pass that found no
  // listener above a widget knows when a handler may have joined since.
  uint32_t HandlerEpoch() const { return handlerEpoch_; }
  void NoteHandlerChange() { ++handlerEpoch_; }
  // Every change of the trees' links is noted here.
  WidgetLayoutOrder& LayoutOrder() { return layoutOrder_; }
  // What the last quiet append found (Widget::AppendQuietLeaf), so that
  // many children appended to one parent walk its chain once: the parent
  // whose chain up to its root held no listener, true while the trees'
  // links and the handlers are as they were just after that append; and
  // the last child type that neither hears nor hooks updates, an answer of
  // the type alone.
  struct QuietAppends {
    const Widget* parent = nullptr;
    uint32_t treeVersion = 0;
    uint32_t handlerEpoch = 0;
    const std::type_info* leafType = nullptr;
  };
  QuietAppends& LastQuietAppend() { return quietAppends_; }
  // Embedded layouts load inside the one embedding them. Both the nesting
  // and the loads below one outermost layout are bounded, so a layout that
  // embeds itself, once or many times over, ends.
  static constexpr int32_t kMaxEmbeddedLayouts = 16;
  static constexpr int32_t kMaxEmbeddedLoads = 256;
  bool EnterEmbeddedLayout() {
    if (embeddedDepth_ >= kMaxEmbeddedLayouts || embeddedLoads_ >= kMaxEmbeddedLoads) return false;
    ++embeddedDepth_;
    ++embeddedLoads_;
    return true;
  }
  void LeaveEmbeddedLayout() {
    --embeddedDepth_;
    ResetEmbeddedLoads();
  }
  void QueueDelete(Widget* widget) { pendingDelete_.push_back(widget); }
  void FlushPendingDelete();
  // The per-frame step of the UI: every root tree is laid out again, so
  // changes made without an immediate update reach the screen, and the
  // widgets whose destruction waited are freed. The toolkit's layout does
  // not depend on the frame time; it is taken for the callers' symmetry.
  void Update(float deltaT);

  // ---- Pointer, focus and drag input ----------------------------------------
  // One pointer update: the position in pixels, the three button states (a
  // negative value is pressed) and the wheel; root limits the hit test.
  void OnMouseInput(int32_t x, int32_t y, const std::array<int32_t, 3>& buttons, int32_t wheel,
                    Widget* root);
  Widget* GetWidgetAt(float x, float y, Widget* root);
  void SetFocus(Widget* widget, bool immediate);
  Widget* GetFocus() const { return focus_.Get(); }
  // The one listener the keyboard goes to; answers the previous one.
  KeyboardListener* SetKeyboardListener(KeyboardListener* listener) {
    KeyboardListener* const previous = keyboardListener_;
    keyboardListener_ = listener;
    return previous;
  }
  KeyboardListener* GetKeyboardListener() const { return keyboardListener_; }
  // False when the widget already is the active window or is no window.
  bool SetActiveWindow(Widget* widget, bool resetFocus);
  Widget* GetActiveWindow() const { return activeWindow_.Get(); }
  // Answers the previous modal widget.
  Widget* SetModal(Widget* widget);
  Widget* GetModal() const { return modal_.Get(); }
  void BeginDrag(Widget* widget, float x, float y);
  void EndDrag(float x, float y, Widget* target);
  Widget* GetDragged() const { return dragged_.Get(); }
  // The widget that took the press of the mouse button (0 to 2) still held.
  Widget* GetPressed(int32_t button) const {
    return button >= 0 && button < 3 ? pressed_[static_cast<size_t>(button)].Get() : nullptr;
  }
  void SetCapture(Widget* widget) { capture_.Reset(widget); }
  Widget* GetCapture() const { return capture_.Get(); }
  void SetCursorWidget(Widget* widget);
  // The renderer's answer; 0 without a hardware cursor.
  int32_t ShowCursor(bool show);
  // The cursor widget, when an image widget, shows its image n - 1; the
  // hardware cursor shows its image n.
  int32_t SetCursorImageIndex(int32_t n);
  // Makes the referenced image of an image set the hardware cursor; 0 when
  // the reference does not resolve.
  int32_t SetCursorImage(std::string_view reference);
  void SetHardwareCursor(WidgetHardwareCursor* cursor);
  bool IsCursorShown() const { return cursorShown_; }
  Widget* GetWidgetUnderCursor() const { return hover_.Get(); }
  std::array<int32_t, 2> GetMousePos() const { return mousePos_; }
  // The performance counter in ticks of 100 ns; tests replace it.
  using Clock = int64_t (*)();
  void SetClock(Clock clock) { clock_ = clock; }

  // ---- Drawing --------------------------------------------------------------
  // The interface widgets draw through; null (the server) draws nothing.
  void SetRenderInterface(IWidgetRenderInterface* renderInterface);
  IWidgetRenderInterface* GetRenderInterface() const { return renderInterface_; }
  // What the render-target widgets render worlds and targets through; null
  // (the default) is the current renderer. Not owned.
  void SetWorldRenderer(WidgetWorldRenderer* renderer) { worldRenderer_ = renderer; }
  WidgetWorldRenderer* GetWorldRenderer() const { return worldRenderer_; }
  // Draws root (every root when null); only widgets whose sort key lies in
  // [lowest, highest) draw themselves, with all their descendants.
  void Draw(Widget* root, int32_t lowest, int32_t highest);
  int32_t DrawnCount() const { return drawnCount_; }
  // Highlight alphas (0 to 255) of the focus and hover fades for widget types.
  float FocusHighlight(const Widget& widget) const;
  float HoverHighlight(const Widget& widget) const;

  // ---- Text localisation ----------------------------------------------------
  // The widget text with its "#id" references from the string table and
  // its "%1" ... "%9" placeholders from the arguments (null-ended, or null).
  void Localize(WideString& out, const char* text, const char* const* arguments);

  // ---- Controller input and navigation --------------------------------------
  // The held controls (bits 1 to 11) and an analogue value (-1 for none).
  void OnControllerInput(uint32_t buttons, int32_t value);
  // The controls held now, bit n for control n.
  uint32_t GetHeldControls() const { return controllerButtons_; }
  // The next control from current in the direction (dx, dy) inside window.
  Widget* FindNext(Widget* window, Widget* current, int32_t dx, int32_t dy);

 protected:
  WidgetManager(int32_t width, int32_t height)
      : Module("WidgetManager"), screenSize_{width, height}, safeZoneSize_{width, height} {}
  // Frees the queued widgets, then every widget still attached.
  void DeleteAllWidgets();

  std::array<int32_t, 2> screenSize_;
  std::array<int32_t, 2> safeZoneSize_;
  RenderFontRef defaultFont_;
  bool safeZoneOn_ = false;
  TreeMutex lock_;
  // Every attached widget, each at the slot it records.
  std::vector<Widget*> widgets_;
  bool HoldsInList(const Widget& widget) const;
  std::vector<Widget*> pendingDelete_;
  Widget* roots_ = nullptr;
  int32_t dispatchDepth_ = 0;
  uint32_t handlerEpoch_ = 0;
  WidgetLayoutOrder layoutOrder_;
  QuietAppends quietAppends_;
  // The count of loads starts over once the outermost layout is made.
  void ResetEmbeddedLoads() {
    if (embeddedDepth_ == 0 && creationDepth_ == 0) embeddedLoads_ = 0;
  }
  int32_t embeddedDepth_ = 0;
  int32_t embeddedLoads_ = 0;
  int32_t creationDepth_ = 0;

  // What the pointer did on each button at its last press.
  struct ButtonState {
    int32_t previous = 0;
    int64_t lastPressTime = 0;
    std::array<int32_t, 2> lastPressPos{0, 0};
    WidgetRef lastPressed;
  };
  void ResetButtons();

  WidgetRef activeWindow_;
  WidgetRef focus_;
  WidgetRef dragged_;
  WidgetRef capture_;
  WidgetRef hover_;
  std::array<WidgetRef, 3> pressed_;
  WidgetRef modal_;
  WidgetRef cursorWidget_;
  bool cursorShown_ = true;
  KeyboardListener* keyboardListener_ = nullptr;
  std::array<int32_t, 2> mousePos_{0, 0};
  std::array<ButtonState, 3> buttons_;
  WidgetRef focusFadeFrom_;
  float focusFade_ = 1.0f;
  WidgetRef hoverHighlight_;
  WidgetRef hoverHighlightPrev_;
  float hoverFade_ = 1.0f;
  std::array<float, 2> dragStartPos_{0.0f, 0.0f};
  uint32_t controllerButtons_ = 0;
  Clock clock_ = nullptr;

  void DrawWidget(Widget& widget, const WidgetDrawContext& parent, WidgetRect culling,
                  int32_t lowest, int32_t highest);
  void AdvanceFades();
  IWidgetRenderInterface* renderInterface_ = nullptr;
  WidgetWorldRenderer* worldRenderer_ = nullptr;
  WidgetHardwareCursor* hardwareCursor_ = nullptr;
  std::unique_ptr<WidgetQuadBatch> quadBatch_;
  bool clearBeforeDraw_ = false;
  int32_t drawnCount_ = 0;
  int32_t fadeSpeed_ = 10;
  float blink_ = 1.0f;
  int64_t previousDrawTime_ = 0;
};

// The process's widget manager, the one the script natives use; null until
// the engine makes its widget module and after it is gone.
WidgetManager* GetWidgetManager();
void SetWidgetManager(WidgetManager* manager);

// Holds a manager's lock for a scope; a null manager takes none.
class WidgetLock {
 public:
  explicit WidgetLock(WidgetManager* manager) : manager_(manager) {
    if (manager_ != nullptr) manager_->LockTree();
  }
  ~WidgetLock() {
    if (manager_ != nullptr) manager_->UnlockTree();
  }
  WidgetLock(const WidgetLock&) = delete;
  WidgetLock& operator=(const WidgetLock&) = delete;

 private:
  WidgetManager* manager_;
};

// The toolkit's manager. Construction registers the class objects and the
// factories of the base widget types; destruction frees every widget left.
class IWidgetManager : public WidgetManager {
 public:
  // What the script host installs: the companion of a script class name
  // (holding one reference, or null), the attribute class of its marked
  // members, and the step that fills a new companion and calls its init.
  struct ScriptHooks {
    Instance* (*createCompanion)(const char* scriptClass) = nullptr;
    std::unique_ptr<ReflectedClass> (*variableClass)(const char* scriptClass) = nullptr;
    void (*initCompanion)(Widget& widget, const BaseSource* parameters) = nullptr;
  };
  // Loads an image set's atlas texture by file name and flags; null when it
  // cannot (the server has no renderer to give one).
  using TextureLoader = TextureRef (*)(const char* file, uint32_t flags);
  // Replaces reading layout files, for tools and tests.
  using LayoutLoader = WidgetSourcePtr (*)(const char* file, LayoutListener* listener);

  // Keeps a reference to the string table (null allowed).
  IWidgetManager(StringTable* strings, int32_t width, int32_t height);
  ~IWidgetManager() override;

  void OnResize(uint32_t width, uint32_t height, bool windowed) override;
  // The interactive widget types with their classes (made at construction).
  void RegisterUIWidgetClasses();

  void RegisterClass(WidgetClass* widgetClass) override;
  WidgetClass* FindClassByName(std::string_view name) override;
  WidgetClass* FindClassByType(const TypeInfo* type) const;
  WidgetClass* GetClass(int32_t index) const override;
  int32_t GetClassCount() const override;
  void AddWidgetFactory(const WidgetFactory& factory);
  Widget* CreateWidgetOfClass(WidgetClass& widgetClass) override;
  Widget* CreateWidgetByTypeName(std::string_view name) override;
  Widget* CreateWidgetByType(const TypeInfo* type) override;
  Widget* CreateWidget(const TypeInfo* type, Widget* parent, const WidgetRect& rect, uint32_t flags,
                       uint32_t color, int32_t sort) override;
  Widget* CreateWorkspace() override;
  const TypeInfo* FindWidgetType(std::string_view typeName) const override;

  void AddRoot(Widget* widget) override;
  bool RemoveRoot(Widget* widget) override;
  Widget* FindWidget(Widget* start, const char* path) override;
  Widget* FindAnyWidget(Widget* start, std::string_view name) override;

  void SetScreenSize(int32_t width, int32_t height) override;
  void SetSafeZoneSize(int32_t width, int32_t height) override;
  void SetSafeZone(bool on) override;

  Instance* CreateScriptCompanion(const char* scriptClass) override;
  const StringTable* GetStringTable() const override { return strings_; }
  // The engine's standard widget module: the manager over the string table
  // the engine hands out while the factory runs, at 1280 x 720.
  static Module* CreateModule(Engine& engine);
  void SetScriptHooks(const ScriptHooks& hooks) { scriptHooks_ = hooks; }
  void SetLayoutLoader(LayoutLoader loader) { layoutLoader_ = loader; }
  void SetTextureLoader(TextureLoader loader) { textureLoader_ = loader; }

  bool LoadImageSet(const char* file, bool reload) override;
  bool HasImageSet(std::string_view name) override;
  ImageSet* FindImageSet(std::string_view name) override;
  const ImageRecord* ParseImageReference(std::string_view text, ImageSet** outSet) override;
  TextureRef LoadTexture(const char* file, uint32_t flags) override;
  void LoadStyles(const char* file) override;
  RenderFontRef LoadFont(const char* path, float scale) override;
  FontGeneratorRef GetFontGenerator(const char* name) override;
  // The face the engine's manager takes its default font from, at its
  // smallest size, when the module is made.
  static constexpr const char* kDefaultFace = "ui/fonts/vorn";
  void LoadDefaultFace();
  // The faces handed out, with their weights.
  const std::vector<std::pair<IFontGenerator*, float>>& FaceList() const { return faceList_; }

  WidgetSourcePtr ReadLayout(std::string_view text, LayoutListener* listener) override;
  WidgetSourcePtr LoadLayoutFile(const char* file, LayoutListener* listener) override;
  bool SaveLayout(std::string& out, const WidgetSource& source,
                  const std::vector<std::string>& imageSets) override;
  Widget* CreateWidgets(const WidgetSource& source, LayoutListener* listener) override;
  BaseSourcePtr CreateSourceFromXml(const ReflectedClass& reflected,
                                    const TiXmlElement& element) override;
  const ReflectedClass* GetScriptVariableClass(const char* scriptClass) override;

 private:
  Widget* Adopt(Widget* widget, WidgetClass* widgetClass);
  const WidgetFactory* FactoryByName(std::string_view name) const;
  Widget* CreateFromSource(Widget* parent, const WidgetSource& source, LayoutListener* listener);
  void UpdateRoots();
  static std::string NormalizeImageSetPath(const char* file);

  StringTable* strings_;
  ScriptHooks scriptHooks_;
  LayoutLoader layoutLoader_ = nullptr;
  TextureLoader textureLoader_ = nullptr;
  std::vector<std::unique_ptr<ImageSet, ItemRelease>> imageSets_;
  std::map<std::string, ImageSet*, std::less<>> imageSetsByName_;
  std::map<std::string, ImageSet*, std::less<>> imageSetsByPath_;
  std::map<std::string, std::unique_ptr<ReflectedClass>, std::less<>> scriptVariableClasses_;
  std::vector<WidgetFactory> factories_;
  std::vector<std::unique_ptr<WidgetClass>> ownedClasses_;
  std::vector<WidgetClass*> classesByAddress_;
  std::map<std::string, WidgetClass*, std::less<>> classNames_;
  std::vector<WidgetClass*> classesByType_;  // sorted by the class object's type
  std::string scratchName_;
  // Each entry holds one reference; a null font is a remembered refusal.
  std::map<std::string, RenderFontRef, std::less<>> fonts_;
  std::map<std::string, FontGeneratorRef, std::less<>> faces_;
  std::vector<std::pair<IFontGenerator*, float>> faceList_;
};

}  // namespace zrn
