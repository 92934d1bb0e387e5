/*
 * Starts and stops the engine. Init runs InitSystem when no file system is there yet, which brings
 * up the file system, logs and settings; it then loads the project, creates the script context and
 * the renderer, and lets InitDevice create the remaining modules. The modules come from factories
 * held in atomic slots, which have to be filled before Init reaches them, since an empty slot
 * means its module is skipped. Loading and saving settings share one parser, and Done tells the
 * modules to stop before the base class shuts down.
 */
#include "src/system/engine_start_up.h"

#include <tinyxml.h>

#include <array>
#include <atomic>
#include <string>

#include "banks/outside_xml.h"
#include "config/addons/addon_manager.h"
#include "platform/process.h"
#include "src/system/engine_events.h"
#include "src/system/engine_script_context.h"
#include "src/system/file_system.h"
#include "src/system/file_system_posix.h"
#include "src/system/game_project.h"
#include "src/system/log_file.h"
#include "src/system/log_print.h"
#include "src/system/screen_text.h"
#include "src/system/string_table.h"
#include "src/system/system_info.h"

namespace zrn {
namespace {

Module* CreatePlainAddonManager(Engine&) {
  return new AddonManager();
}

// One slot for each StandardModule value, indexed by the value itself; null means nothing is
// installed.
std::array<std::atomic<ModuleFactory>, static_cast<size_t>(StandardModule::kCount)> gFactories{};
std::atomic<void (*)(Engine&)> gMaterialClassRegistration{nullptr};
std::atomic<ResourceFrameUpdate> gResourceFrameUpdate{nullptr};
std::atomic<Item* (*)()> gStringTableFactory{nullptr};

// The settings file's text, or nothing when it cannot be read.
bool ReadWholeFile(VFile& file, std::string& text) {
  const uint32_t size = file.GetSize();
  text.resize(size);
  // An empty file succeeds without a read, and a short read counts as failure.
  return size == 0 || file.Read(text.data(), size) == size;
}

// Whether the file's first byte after ASCII blanks is an ASCII character
// other than '<': then it holds no XML document, whatever follows. A file
// of blanks only, or one that starts with a byte-order mark or another
// byte, is left to the parser. The file is read from its start.
bool StartsWithoutMarkup(VFile& file) {
  file.Seek(0, 0);
  char piece[4096];
  // Reading in pieces lets the first byte that is not blank settle the answer, usually within the
  // first piece.
  for (uint32_t n; (n = file.Read(piece, sizeof piece)) > 0;) {
    for (uint32_t i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(piece[i]);
      if (c == ' ' || (c >= '\t' && c <= '\r')) continue;
      // The unsigned cast matters here: a byte such as 0xEF would be negative as a signed char and
      // pass for ASCII.
      return c < 0x80 && c != '<';
    }
  }
  return false;
}

// The settings path may name a file directly, which the file system's
// whole-file saving does not take.
bool WriteWholeFile(FileSystem& fileSystem, const std::string& path, const char* data,
                    uint32_t size) {
  VFile* const file = fileSystem.OpenFile(path.c_str(), kFileOpenWrite);
  if (file == nullptr) return false;
  const bool written = file->Write(data, size) == size;
  // Closed whether or not the write was complete; a short write is reported as false.
  file->Close();
  return written;
}

}  // namespace

// Has three outcomes: a document, null with error filled in, or null with empty set. Callers must
// look at empty before they use error, which is left untouched in that case.
std::unique_ptr<TiXmlDocument> ParseSettingsText(const std::string& text, std::string& error,
                                                 bool& empty) {
  empty = false;
  auto document = std::make_unique<TiXmlDocument>();
  if (const std::optional<outside_xml::Fault> fault = outside_xml::Parse(*document, text)) {
    error = outside_xml::Describe({}, *fault);
    return nullptr;
  }
  if (document->RootElement() == nullptr) {
    empty = true;
    return nullptr;
  }
  return document;
}

void SetStandardModuleFactory(StandardModule kind, ModuleFactory factory) {
  gFactories[static_cast<size_t>(kind)].store(factory);
}

ModuleFactory GetStandardModuleFactory(StandardModule kind) {
  const ModuleFactory factory = gFactories[static_cast<size_t>(kind)].load();
  // The add-on manager is the one kind with a built-in fallback; for the others the caller gets
  // null and creates nothing.
  if (factory == nullptr && kind == StandardModule::kAddonManager) return &CreatePlainAddonManager;
  return factory;
}

void SetMaterialClassRegistration(void (*registration)(Engine&)) {
  gMaterialClassRegistration.store(registration);
}

void SetResourceFrameUpdate(ResourceFrameUpdate update) { gResourceFrameUpdate.store(update); }

ResourceFrameUpdate GetResourceFrameUpdate() { return gResourceFrameUpdate.load(); }

void SetStringTableFactory(Item* (*factory)()) {
  gStringTableFactory.store(factory);
}

EngineSwitches& TheEngineSwitches() {
  // Built on first use and shared from then on. InitSystem assigns defaults to this same object,
  // so references to it stay valid but their values change.
  static EngineSwitches switches;
  return switches;
}

// Decides whether the settings name bypasses the profile folder. "C:/a.xml" is direct, while
// "a.xml" and "$profile:a.xml" are not. Only the first colon is looked at.
bool IsDirectSettingsPath(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '.' || name[0] == '/' || name[0] == '\\') return true;
  if (name[0] == '$' || name.size() < 3) return false;
  const size_t colon = name.find(':');
  return colon != std::string_view::npos && colon + 1 < name.size() &&
         (name[colon + 1] == '/' || name[colon + 1] == '\\');
}

// Guards SaveSettings against writing over another program's file. It asks more than loading does:
// loading takes any document with a root element, while this wants a "config" root with a version
// attribute, whatever its value. Text that does not parse, or is empty, answers false.
bool IsEngineSettingsText(std::string_view text) {
  std::string error;
  bool empty = false;
  const std::unique_ptr<TiXmlDocument> document =
      ParseSettingsText(std::string(text), error, empty);
  if (document == nullptr) return false;
  const TiXmlElement* const root = document->RootElement();
  return root->ValueStr() == "config" && root->Attribute("version") != nullptr;
}

WinEngine::WinEngine(const char* name, std::string_view commandLine, bool appModeFlag,
                     uint32_t staticBufferSize)
    : Engine(name, commandLine, staticBufferSize),
      appModeFlag_(appModeFlag),
      debugText_(std::make_unique<ScreenText>()) {
  SetAppModeFlag(appModeFlag);
  SetComputerName(ComputerNameOrUnknown(platform::HostName()));
}

WinEngine::~WinEngine() {
  // Shutdown has to happen here, while this class's members still exist; once the base destructor
  // runs, this override is out of reach. The test skips it when Done was already called.
  if (!IsDone()) WinEngine::Done();
}

bool WinEngine::QueryDesktop(DesktopRecord& desktop) {
  // The attribute decides only when it is present: "0" turns square pixels off and "1" turns them
  // on. Without the attribute or the video element they are on.
  int32_t squarePixel = 1;
  if (const TiXmlElement* video = GetSettingsElement("video");
      video != nullptr && video->Attribute("squarepixel", &squarePixel) != nullptr)
    desktop.squarePixels = squarePixel >= 1;
  else
    desktop.squarePixels = true;
  // No display: a fixed virtual desktop, so that settings read as on a
  // server with a monitor.
  desktop.width = kDesktopWidth;
  desktop.height = kDesktopHeight;
  desktop.refreshRate = 0;
  return desktop.width != 0 && desktop.height != 0;
}

void WinEngine::SaveSettings() {
  FileSystem* const fileSystem = GetFileSystemModule();
  if (!SettingsPath().empty() && fileSystem != nullptr) {
    void* existing = nullptr;
    uint32_t size = 0;
    // Stays true when no existing file can be loaded, so a first save creates the file.
    bool ours = true;
    if (fileSystem->LoadFile(SettingsPath().c_str(), &existing, &size, true)) {
      // The view points into the loaded buffer, so the check must finish before the buffer is
      // freed.
      ours = IsEngineSettingsText(std::string_view(static_cast<const char*>(existing), size));
      fileSystem->FreeFileBuffer(existing);
    }
    if (!ours) {
      LogPrint(kLogWarning, kLogChannelEngine,
               "Settings file '%s' is not an engine settings document and is not written over",
               SettingsPath().c_str());
    } else {
      TiXmlPrinter printer;
      SettingsDocument().Accept(&printer);
      if (!WriteWholeFile(*fileSystem, SettingsPath(), printer.CStr(),
                          static_cast<uint32_t>(printer.Size())))
        LogPrint(kLogWarning, kLogChannelEngine, "Can't save settings to '%s'",
                 SettingsPath().c_str());
    }
  }
  // The base class saves on every path, even when the settings file was left alone or could not be
  // written.
  Engine::SaveSettings();
}

bool WinEngine::LoadSettingsFile(const char* name) {
  const std::string requested = name != nullptr ? name : "";
  bool retry = false;
  if (LoadSettingsPass(requested, true, retry)) return true;
  // A second pass runs only when the first one made a profile copy, could not use it and deleted
  // it. The second pass never asks for another, so there are two attempts at most.
  return retry && LoadSettingsPass(requested, false, retry);
}

// Finds, reads and installs the settings document once. A direct path is opened as it stands.
// Another name, such as "game.xml", is tried as "$profile:game.xml", and if that does not open,
// "./game.xml" is copied there and the copy is read. On failure the document and settings path in
// use remain as they were.
bool WinEngine::LoadSettingsPass(const std::string& requested, bool firstPass, bool& retry) {
  retry = false;
  FileSystem* const fileSystem = GetFileSystemModule();
  if (fileSystem == nullptr) return false;
  const bool direct = IsDirectSettingsPath(requested);
  std::string path = requested;
  bool copiedNow = false;
  VFile* file = nullptr;
  if (direct) {
    file = fileSystem->OpenFile(path.c_str(), kFileOpenRead);
  } else {
    // A name that already begins with a dollar sign chooses its own mount and gets no second
    // prefix.
    if (!path.empty() && path[0] != '$') path = "$profile:" + path;
    LogPrint(kLogError, kLogChannelEngine, "Loading config '%s'", path.c_str());
    file = fileSystem->OpenFile(path.c_str(), kFileOpenRead);
    if (file == nullptr) {
      const std::string local = "./" + requested;
      VFile* const source = fileSystem->OpenFile(local.c_str(), kFileOpenRead);
      if (source == nullptr) {
        LogPrint(kLogError, kLogChannelEngine, "Can't load settings %s", local.c_str());
        return false;
      }
      VFile* const copy = fileSystem->OpenFile(path.c_str(), kFileOpenWrite);
      if (copy == nullptr) {
        LogPrint(kLogError, kLogChannelEngine, "Can't copy settings to %s", path.c_str());
        source->Close();
        return false;
      }
      fileSystem->CopyFileData(copy, source);
      // The copy is closed before it is opened again for reading, so the reader does not meet a
      // file still being written.
      copy->Close();
      source->Close();
      copiedNow = true;
      file = fileSystem->OpenFile(path.c_str(), kFileOpenRead);
    }
  }
  if (file == nullptr) {
    LogPrint(kLogError, kLogChannelEngine, "Config file deleted");
    return false;
  }
  std::string error;
  bool empty = false;
  std::unique_ptr<TiXmlDocument> document;
  if (StartsWithoutMarkup(*file)) {
    // A file of another format (the older settings file may share the name,
    // at tens of megabytes) is not read whole, nor into the file system's
    // cache: it gets the parser's verdict on a text without markup.
    ParseSettingsText(std::string(), error, empty);
  } else {
    // StartsWithoutMarkup has moved the read position, so the file is rewound before it is read
    // whole.
    file->Seek(0, 0);
    std::string text;
    // The size is checked before the read, so an oversized file is refused without taking memory
    // for its text.
    if (const std::optional<outside_xml::Fault> large = outside_xml::CheckSize(file->GetSize())) {
      error = outside_xml::Describe({}, *large);
    } else if (ReadWholeFile(*file, text)) {
      document = ParseSettingsText(text, error, empty);
    }
  }
  file->Close();
  if (document != nullptr) {
    ReplaceSettingsDocument(std::move(document));
    // Keeps the resolved path, prefix included, because SaveSettings later writes to this same
    // place.
    SetSettingsPath(path);
    return true;
  }
  if (empty)
    LogPrint(kLogError, kLogChannelEngine, "Can't load config '%s' because of it's empty",
             requested.c_str());
  else
    LogPrint(kLogError, kLogChannelEngine, "Can't load config '%s' because of '%s'",
             requested.c_str(), error.c_str());
  // Only a copy made here is ours to delete and make afresh; a file the
  // user named or placed (another program's settings, perhaps) is kept.
  if (copiedNow) {
    fileSystem->DeleteFile(path.c_str());
    // Deleting the copy makes the next pass fetch "./" afresh; on the second pass this stays false
    // and ends the attempts.
    retry = firstPass;
  } else {
    LogPrint(kLogWarning, kLogChannelEngine,
             "Settings file '%s' is not read as engine settings; it is kept as it is",
             path.c_str());
  }
  return false;
}

// The order matters: the file system must exist before logs and settings can be opened, and the
// settings must be loaded before the desktop is queried and they are applied. A settings file that
// fails to load only causes a warning, while a missing file system or desktop stops the start.
bool WinEngine::InitSystem(const char* settingsFile, const char* productName) {
  LogPrint(kLogInformation, kLogChannelEngine, "Marrowin engine version 0.1");
  if (GetFileSystemModule() == nullptr) {
    std::unique_ptr<IFileSystemPosix> created = CreateFileSystemPosix(productName, false);
    IFileSystemPosix* const fileSystem = created.release();
    fileSystem->Register();
    AddModule(fileSystem);
  }
  FileSystem* const fileSystem = GetFileSystemModule();
  if (fileSystem == nullptr || GetEngineFileSystem() == nullptr) return false;
  // The hook runs before the settings are opened, so whatever it sets up in the file system
  // already holds for that load.
  if (fileSystemReady_) fileSystemReady_(*fileSystem);

  // The logs of this run open in the profile folder now mounted.
  ErrorLog().Reset("error.log", kLogFileTruncate);
  if (!LoadSettingsFile(settingsFile))
    LogPrint(kLogWarning, kLogChannelEngine, "Marrowin setting file load failed (%s)",
             settingsFile != nullptr ? settingsFile : "");

  if (!QueryDesktop(MutableDesktop())) {
    LogPrint(kLogError, kLogChannelEngine, "Cannot find monitor setting!");
    return false;
  }

  EngineSwitches& switches = TheEngineSwitches();
  // Back to defaults, so an engine started later in the same process does not inherit switches
  // from an earlier one. Init sets its own switches after this point.
  switches = EngineSwitches();
  LogOutputs().SetErrorBoxesEnabled(switches.errorBoxesEnabled);
  LogOutputs().SetDiagnosticsToConsole(switches.diagnosticsToConsole);
  LogOutputs().SetConsoleLogEnabled(switches.consoleLog);
  CrashLog().Reset("crash.log", kLogFileAppend);
  ScriptLog().Reset("script.log", kLogFileAppend);
  if (switches.consoleLog) ConsoleLog().Reset("console.log", kLogFileAppend);

  ApplySettings();
  // Comes after ApplySettings, so a change mark set while applying does not outlast the start.
  ClearSettingsChanged();
  return true;
}

bool WinEngine::Init(const WindowRecord* window, const char* settingsFile, const char* productName,
                     const char* projectFile) {
  // A caller may run InitSystem itself beforehand; the settings file and product name given here
  // are then not used.
  if (GetFileSystemModule() == nullptr && !InitSystem(settingsFile, productName)) return false;

  // Without a project file the engine starts without project directories.
  if (!GameProject()->Load(projectFile) && GameProject()->FileFound()) {
    LogPrint(kLogError, kLogChannelEngine, "Cannot find game project settings!");
    return false;
  }
  EngineSwitches& switches = TheEngineSwitches();
  // Only the parameter's presence counts; its value is not read.
  if (GetParam("GenerateShaders") != nullptr) switches.generateShaders = true;

  // Without a window the record comes from the settings document.
  if (!ReadVideoSettings(MutableVideo(), VideoElement(), Desktop(), false, appModeFlag_)) {
    LogPrint(kLogError, kLogChannelEngine, "Cannot find basic width and height of window !");
    return false;
  }
  (void)window;

  // Done before any factory below is called, so the script context and the modules are created
  // with the globals already published.
  PublishGlobals();
  if (const ScriptContextFactory factory = GetScriptContextFactory(); factory != nullptr) {
    SetScriptContext(factory(*StaticBuffer()));
    if (EngineScriptContext* context = ScriptContext()) {
      context->RegisterEngineTypes();
      switches.scriptContextCreated = true;
      context->SetProfiling(GetParam("profile") != nullptr);
      // "-debugger" without a value connects to "localhost"; "-debugger=box" passes "box" on.
      if (const char* host = GetParam("debugger"))
        context->SetDebuggerHost(host[0] != '\0' ? host : "localhost");
    }
  }

  CreateStandardModule(StandardModule::kRenderer);
  const VideoSettings& video = Video();
  // An adapter of -1 is passed as 0. The InitDevice below leaves all its arguments unread.
  return InitDevice(video.width, video.height, video.windowMode > 0,
                    video.adapter == -1 ? 0 : video.adapter, video.device);
}

void WinEngine::CreateStandardModule(StandardModule kind) {
  const ModuleFactory factory = GetStandardModuleFactory(kind);
  if (factory == nullptr) return;
  // AddModule takes the module over when it accepts it; a refused module is released here, as
  // nobody else holds it.
  if (Module* module = factory(*this); module != nullptr && !AddModule(module)) module->Release();
}

bool WinEngine::InitDevice(int32_t, int32_t, bool, int32_t, int32_t) {
  // No window: no device and no display mode are chosen.
  for (StandardModule kind : {StandardModule::kResourceManager, StandardModule::kMaterialSystem,
                              StandardModule::kPhysicsManager, StandardModule::kParticleSystem,
                              StandardModule::kPostProcessManager})
    CreateStandardModule(kind);
  // Without a material system nothing registers the classes.
  if (auto registration = gMaterialClassRegistration.load()) registration(*this);
  // These follow the class registration above, and the list order is the creation order, so a
  // factory can count only on modules from earlier lines.
  CreateStandardModule(StandardModule::kAnimationSystem);
  CreateStandardModule(StandardModule::kWeatherManager);
  // An installed factory replaces the default string table.
  Item* const strings = gStringTableFactory.load() != nullptr ? gStringTableFactory.load()()
                                                              : CreateStringTable(true);
  // Lends the strings to the widget manager's factory for the length of that one call. The member
  // is cleared before the reference is released, so it never points at a table that is gone.
  widgetStrings_ = strings;
  CreateStandardModule(StandardModule::kWidgetManager);
  widgetStrings_ = nullptr;
  if (strings != nullptr) strings->Release();
  CreateStandardModule(StandardModule::kAddonManager);
  CreateStandardModule(StandardModule::kDecalManager);
  return true;
}

void WinEngine::Done() {
  // Makes a second call harmless, for example an explicit Done followed by the destructor.
  if (IsDone()) return;
  UpdateWindowState();
  // Modules stop their threads while every other module still exists.
  BroadcastEvent(TerminationEvent());
  Engine::Done();
}

WinEngine* CreateEngine(const char* name, std::string_view commandLine, bool appModeFlag,
                        uint32_t staticBufferSize) {
  // Only constructs the engine; Init is a separate call, and DestroyEngine deletes whichever
  // engine GetEngine answers.
  return new WinEngine(name, commandLine, appModeFlag, staticBufferSize);
}

void DestroyEngine() {
  // The pointer is kept in a local, so the delete does not depend on what GetEngine answers after
  // Done.
  Engine* const engine = GetEngine();
  if (engine == nullptr) return;
  engine->Done();
  delete engine;
}

}  // namespace zrn
