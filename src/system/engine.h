#pragma once
// The newer engine's process-wide object. Exactly one exists at a time and
// every part of the engine reaches it through GetEngine. It owns the
// modules and tells them of each other, keeps the start-up parameters and
// the settings document, broadcasts events to handlers and modules,
// measures frame time, owns the job managers, the static buffer, the script
// context and the game project, and embeds the log outputs.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/zrn/module.h"
#include "src/system/engine_events.h"
#include "src/system/engine_log_outputs.h"
#include "src/system/engine_parameters.h"
#include "src/system/video_settings.h"

class TiXmlDocument;
class TiXmlElement;

namespace zrn {

class CThreadManager;
class EngineScriptContext;
class FileSystem;
class GameProjectManager;
class IStaticBuffer;

// The kinds of modules the engine keeps a typed slot for, in the order a
// new module is tested against them. Each kind's descriptor is the
// kTypeInfo its module class answers IsKindOf for.
enum class ModuleSlot : uint32_t {
  kInputDevice,
  kRenderer,
  kParticleSystem,
  kResourceManager,
  kMaterialSystem,
  kFileSystem,
  kDecalManager,
  kAnimationSystem,
  kEntityManager,
  kWorldManager,
  kPhysicsManager,
  kWidgetManager,
  kPipeline,
  kWeatherManager,
  kCount,
};
const TypeInfo& ModuleSlotType(ModuleSlot slot);

// A render target; the server passes none.
class RenderTarget;

// The window and instance the application may pass; the server passes none.
struct WindowRecord {
  void* window = nullptr;
  void* instance = nullptr;
};

// Where the frame timer reads its ticks.
class EngineTimer {
 public:
  virtual ~EngineTimer() = default;
  virtual uint64_t Ticks() const = 0;
  virtual uint64_t Frequency() const = 0;
};

class Engine : public EventHandler {
 public:
  static constexpr const char* kDefaultName = "Marrowin v0.1";
  static constexpr size_t kJobManagerSlots = 8;
  static constexpr uint32_t kJobRingSize = 256;
  static constexpr uint32_t kWorkerStackSize = 0x18000;

  // Becomes the global engine; a null or empty name takes the default.
  Engine(const char* name, std::string_view commandLine, uint32_t staticBufferSize);
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Keeps the text of a SignStatusEvent.
  int32_t OnEvent(const Event& event) override;

  virtual bool QueryDesktop(DesktopRecord& desktop) { return false; }
  virtual bool NeedsDeviceReset(const DisplayMode& current, const VideoSettings& settings);
  virtual void SaveSettings();
  virtual void BeforeReset();
  virtual void AfterReset();
  virtual bool InitSystem(const char* settingsFile, const char* productName) { return true; }
  virtual bool InitDevice(int32_t width, int32_t height, bool windowed, int32_t adapter,
                          int32_t device) {
    return false;
  }
  virtual bool Init(const WindowRecord* window, const char* settingsFile, const char* productName,
                    const char* projectFile) {
    return false;
  }
  virtual bool ApplyVideoMode(const VideoSettings& settings) { return true; }
  virtual bool ApplyPictureSettings(const VideoSettings& settings) { return true; }
  virtual void UpdateInput(bool update) {}
  // One engine frame; answers 1.
  virtual int32_t Frame(bool flag, RenderTarget* target);
  virtual void ActivateWindow() {}
  virtual int32_t GetWindowState() const { return 1; }
  virtual void* GetWindow() const { return nullptr; }
  virtual int32_t GetMonitorIndex() const { return 0; }
  // Tears the engine down; the object may then only be destroyed.
  virtual void Done();
  virtual bool IsPaused() const { return paused_; }
  bool IsDone() const { return done_; }
  // Without a target nothing is drawn: 0.
  virtual int32_t Render(bool flag, RenderTarget* target);

  void SetPaused(bool paused);
  bool AlwaysUpdate() const { return alwaysUpdate_; }

  // Modules. Registration takes over the module's first reference; a
  // removed module goes back to the caller with it.
  bool AddModule(Module* module);
  bool RemoveModule(Module* module);
  // The first registered module that is of the type, or null.
  Module* FindModule(const TypeInfo& type) const;
  const std::vector<Module*>& Modules() const { return modules_; }
  Module* SlotModule(ModuleSlot slot) const { return slots_[static_cast<size_t>(slot)]; }
  FileSystem* GetFileSystemModule() const;

  // Event handlers, kept ordered by identity.
  bool AddEventHandler(EventHandler* handler);
  bool RemoveEventHandler(EventHandler* handler);
  size_t EventHandlerCount() const { return handlers_.size(); }
  // Every handler, then every module in list order. Broadcasts may nest.
  void BroadcastEvent(const Event& event);
  // The types of the events being broadcast, innermost last.
  const std::vector<const TypeInfo*>& EventTypeStack() const { return eventTypes_; }

  const char* GetParam(const char* name) const { return parameters_.Get(name); }
  int32_t GetParamInt(const char* name, int32_t defaultValue) const {
    return parameters_.GetInt(name, defaultValue);
  }
  const EngineParameters& Parameters() const { return parameters_; }

  TiXmlDocument& SettingsDocument() { return *settings_; }
  TiXmlElement* SettingsRoot();
  // The child element of the settings root, or null.
  TiXmlElement* GetSettingsElement(const char* name);
  // The "video" element, created when missing.
  TiXmlElement& VideoElement();
  void ApplySettings();
  uint32_t SettingsChanged() const { return settingsChanged_; }
  const std::string& SettingsPath() const { return settingsPath_; }

  const VideoSettings& Video() const { return video_; }
  const DesktopRecord& Desktop() const { return desktop_; }

  // Frame timing in milliseconds.
  void UpdateFrameTime(uint64_t ticks);
  double FrameTime() const { return frameTime_; }
  double TotalTime() const { return totalTime_; }
  // Null restores the performance counter.
  void SetTimer(const EngineTimer* timer);

  const std::string& Name() const { return name_; }
  const std::string& ComputerName() const { return computerName_; }
  const std::string& SignStatus() const { return signStatus_; }

  EngineLogOutputs& LogOutputs() { return logOutputs_; }
  void ConsolePrint(const char* text) { logOutputs_.ConsolePrint(text); }
  void ErrorPrint(const char* text) { logOutputs_.ErrorPrint(text); }
  void ScriptPrint(const char* text) { logOutputs_.ScriptPrint(text); }

  IStaticBuffer* StaticBuffer() const { return staticBuffer_.get(); }
  GameProjectManager* GameProject() const { return gameProject_.get(); }
  EngineScriptContext* ScriptContext() const { return scriptContext_.get(); }
  CThreadManager* JobManager(size_t index) const;

  // Makes this engine the global one again and tells the modules.
  void PublishGlobals();

 protected:
  void SetSettingsPath(std::string path) { settingsPath_ = std::move(path); }
  void ClearSettingsChanged() { settingsChanged_ = 0; }
  VideoSettings& MutableVideo() { return video_; }
  DesktopRecord& MutableDesktop() { return desktop_; }
  void SetComputerName(std::string name) { computerName_ = std::move(name); }
  void SetScriptContext(std::unique_ptr<EngineScriptContext> context);
  void ReplaceSettingsDocument(std::unique_ptr<TiXmlDocument> document);
  void StartJobManagers();

 private:
  void ResetSettingsDocument();
  // Each registered module's PrepareFrame, in registration order.
  void PrepareModulesFrame();

  DesktopRecord desktop_;
  VideoSettings video_;
  std::string settingsPath_;
  std::unique_ptr<TiXmlDocument> settings_;
  uint32_t settingsChanged_ = 0;
  std::unique_ptr<GameProjectManager> gameProject_;
  bool paused_ = false;
  bool alwaysUpdate_ = false;
  std::array<std::unique_ptr<CThreadManager>, kJobManagerSlots> jobManagers_;
  std::unique_ptr<IStaticBuffer> staticBuffer_;
  std::unique_ptr<EngineScriptContext> scriptContext_;
  std::array<Module*, static_cast<size_t>(ModuleSlot::kCount)> slots_{};
  EngineParameters parameters_;
  std::vector<Module*> modules_;
  std::vector<const TypeInfo*> eventTypes_;
  std::vector<EventHandler*> handlers_;
  struct BroadcastCopy {
    std::vector<EventHandler*> handlers;
    std::vector<Module*> modules;
  };
  std::vector<BroadcastCopy> broadcastCopies_;
  std::string name_;
  std::string computerName_;
  std::string signStatus_;
  uint64_t lastTicks_ = 0;
  double frameTime_ = 0.0;
  double totalTime_ = 0.0;
  double fixedFrameTime_ = -1.0;
  double timeScale_ = 1.0;
  const EngineTimer* timer_ = nullptr;
  EngineLogOutputs logOutputs_;
  EngineLogOutputs* previousLogOutputs_ = nullptr;
  bool done_ = false;
};

Engine* GetEngine();
bool HasEngine();
// The engine's static buffer while an engine exists, else null.
IStaticBuffer* GetEngineStaticBuffer();
// The application mode flag, set before the engine is created (0 here).
void SetAppModeFlag(bool flag);
bool GetAppModeFlag();

}  // namespace zrn
