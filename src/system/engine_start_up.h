#pragma once
// The engine object the application creates, and its headless start-up:
// the file system, the settings file, the desktop record, the log files,
// the game project, the script context and the standard modules. No window,
// device or display mode is ever made: the window operations answer their
// no-window results and the window state moves only between 0 and 2.
//
// Modules of layers that are not part of this library come from factory
// hooks; a hook left empty creates nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "src/system/engine.h"

namespace zrn {

class FileSystem;
class ScreenText;
class StringTable;

// The standard modules, in the order InitDevice creates them.
enum class StandardModule : uint32_t {
  kRenderer,
  kResourceManager,
  kMaterialSystem,
  kPhysicsManager,
  kParticleSystem,
  kPostProcessManager,
  kAnimationSystem,
  kWeatherManager,
  kWidgetManager,
  kAddonManager,
  kDecalManager,
  kCount,
};

// Creates a module holding one reference, or null.
using ModuleFactory = Module* (*)(Engine& engine);
// Null restores the default: nothing, except the addon manager, whose
// default makes a plain one.
void SetStandardModuleFactory(StandardModule kind, ModuleFactory factory);
ModuleFactory GetStandardModuleFactory(StandardModule kind);
// Registers the engine's material classes after the standard modules (the
// material system installs it); null: no class is registered.
void SetMaterialClassRegistration(void (*registration)(Engine& engine));
// What the engine's frame runs to finish queued resource loads (start in
// performance-timer ticks, budget in milliseconds); null: nothing.
using ResourceFrameUpdate = void (*)(int64_t startTicks, double budgetMs);
void SetResourceFrameUpdate(ResourceFrameUpdate update);
ResourceFrameUpdate GetResourceFrameUpdate();
// The string table the widget manager is created over; null restores the
// default, an empty read-only table. The engine's reference is released
// once the widget manager exists.
void SetStringTableFactory(Item* (*factory)());

// The process-wide switches the log set-up sets.
struct EngineSwitches {
  bool graphicsEnabled = true;
  bool errorBoxesEnabled = true;
  bool diagnosticsToConsole = false;
  bool consoleLog = false;
  bool generateShaders = false;
  bool scriptContextCreated = false;
  int32_t scriptCompilerSetting = 10;
};
EngineSwitches& TheEngineSwitches();

class WinEngine : public Engine {
 public:
  // The no-window desktop the server answers with.
  static constexpr uint32_t kDesktopWidth = 1280;
  static constexpr uint32_t kDesktopHeight = 720;

  WinEngine(const char* name, std::string_view commandLine, bool appModeFlag,
            uint32_t staticBufferSize);
  ~WinEngine() override;

  bool QueryDesktop(DesktopRecord& desktop) override;
  void SaveSettings() override;
  bool InitSystem(const char* settingsFile, const char* productName) override;
  bool InitDevice(int32_t width, int32_t height, bool windowed, int32_t adapter,
                  int32_t device) override;
  bool Init(const WindowRecord* window, const char* settingsFile, const char* productName,
            const char* projectFile) override;
  int32_t GetWindowState() const override { return windowState_; }
  void* GetWindow() const override { return nullptr; }
  int32_t GetMonitorIndex() const override { return 0; }
  void Done() override;

  // Without a window the state is 2.
  void UpdateWindowState() { windowState_ = 2; }

  // Runs right after InitSystem has made the file system, before the
  // settings file is read (the application mounts its folders there).
  void SetFileSystemReadyHook(std::function<void(FileSystem&)> hook) {
    fileSystemReady_ = std::move(hook);
  }
  // False, with the messages logged, when the settings cannot be read; the
  // settings document is then left as it was.
  bool LoadSettingsFile(const char* name);

  // The string table handed to the widget manager, while its factory runs;
  // a widget manager that keeps it adds a reference. Null otherwise.
  Item* WidgetStringTable() const { return widgetStrings_; }
  // The on-screen debug lines, with their base list from the start.
  ScreenText& DebugText() { return *debugText_; }

 private:
  bool LoadSettingsPass(const std::string& requested, bool firstPass, bool& retry);
  void CreateStandardModule(StandardModule kind);

  bool appModeFlag_;
  int32_t windowState_ = 0;
  Item* widgetStrings_ = nullptr;
  std::unique_ptr<ScreenText> debugText_;
  std::function<void(FileSystem&)> fileSystemReady_;
};

// Creates the engine and makes it the global one.
WinEngine* CreateEngine(const char* name, std::string_view commandLine, bool appModeFlag,
                        uint32_t staticBufferSize);
// Ends and deletes the global engine, when there is one.
void DestroyEngine();

// A settings file name that names a file directly rather than one in the
// profile folder.
bool IsDirectSettingsPath(std::string_view name);
// Parses a settings text; null, with the reason or the empty flag, when it
// is no document. Text that is not whole UTF-8 is refused before parsing.
std::unique_ptr<TiXmlDocument> ParseSettingsText(const std::string& text, std::string& error,
                                                 bool& empty);
// Whether the text is a settings document of ours: root "config" with a
// "version".
bool IsEngineSettingsText(std::string_view text);

}  // namespace zrn
