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
#include <vector>

#include "core/zrn/module.h"
#include "widgets/image_sets.h"
#include "widgets/layout_files.h"
#include "widgets/widget.h"

class TiXmlElement;

namespace zrn {

class StringTable;
class WidgetClass;

// Makes widgets of one type.
struct WidgetFactory {
  const TypeInfo* type;
  Widget* (*create)();
};

class WidgetManager : public Module {
 public:
  static const TypeInfo kTypeInfo;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Module::IsKindOf(type);
  }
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
  virtual void LoadStyles(const char* file) = 0;

  // The companion object of a "scriptclass" attribute, holding one
  // reference; null when no script class of that name exists.
  virtual Instance* CreateScriptCompanion(const char* scriptClass) = 0;
  virtual const StringTable* GetStringTable() const = 0;

  // ---- Non-virtual: the lock, attachment and deferred deletion -------------
  void LockTree() { lock_.lock(); }
  void UnlockTree() { lock_.unlock(); }
  std::array<int32_t, 2> GetScreenSize() const { return screenSize_; }
  std::array<int32_t, 2> GetSafeZoneSize() const { return safeZoneSize_; }
  Widget* GetRoots() const { return roots_; }
  void AttachWidget(Widget& widget);
  void DetachWidget(Widget& widget);
  bool Owns(const Widget* widget) const;
  size_t WidgetCount() const { return widgets_.size(); }
  // Input dispatch brackets: widgets destroyed inside wait for the end.
  void BeginDispatch() { ++dispatchDepth_; }
  void EndDispatch();
  bool IsDispatching() const { return dispatchDepth_ > 0; }
  void QueueDelete(Widget* widget) { pendingDelete_.push_back(widget); }
  void FlushPendingDelete();

 protected:
  WidgetManager(int32_t width, int32_t height)
      : Module("WidgetManager"), screenSize_{width, height}, safeZoneSize_{width, height} {}
  // Frees the queued widgets, then every widget still attached.
  void DeleteAllWidgets();

  std::array<int32_t, 2> screenSize_;
  std::array<int32_t, 2> safeZoneSize_;
  bool safeZoneOn_ = false;
  std::recursive_mutex lock_;
  std::vector<Widget*> widgets_;  // sorted by address
  std::vector<Widget*> pendingDelete_;
  Widget* roots_ = nullptr;
  int32_t dispatchDepth_ = 0;
};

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
  // The image of a "set:NAME image:IMAGE" reference and its set, or null.
  const ImageRecord* ParseImageReference(std::string_view text, ImageSet** outSet);
  void LoadStyles(const char* file) override;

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
};

}  // namespace zrn
