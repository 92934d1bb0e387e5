/*
 * Builds the engine object, runs its frames and tears it down. The constructor brings up the
 * settings, static buffer, sockets, log outputs and job threads, then publishes pointers that the
 * free functions at the end read. Modules and event handlers register with the engine, and a
 * broadcast reaches the handlers before the modules. Frame measures the time, lets queued resource
 * loads finish, then has Render prepare the modules and broadcast. Done releases everything in a
 * fixed order, and the destructor calls it when nobody has.
 */
#include "src/system/engine.h"

#include <tinyxml.h>

#include <algorithm>
#include <atomic>
#include <functional>

#include "core/clock.h"
#include "src/system/engine_script_context.h"
#include "src/system/engine_start_up.h"
#include "src/system/engine_thread.h"
#include "src/system/file_system.h"
#include "src/system/game_project.h"
#include "src/system/log_print.h"
#include "src/system/parser_keywords.h"
#include "src/system/sockets.h"
#include "src/system/static_buffer.h"
#include "src/system/thread_manager.h"

namespace zrn {
namespace {

// These globals borrow and own nothing. Between Done and the destructor the engine can still be
// found here while its static buffer is already gone.
std::atomic<Engine*> gEngine{nullptr};
std::atomic<IStaticBuffer*> gStaticBuffer{nullptr};
std::atomic<bool> gAppModeFlag{false};
std::atomic<uint32_t> gRenderFrame{0};

// The descriptors of the module kinds whose classes later layers define.
const TypeInfo kInputDeviceType{"InputDevice"};
const TypeInfo kRendererType{"Renderer"};
const TypeInfo kParticleSystemType{"ParticleSystem"};
const TypeInfo kResourceManagerType{"ResourceManager"};
const TypeInfo kMaterialSystemType{"MaterialSystem"};
const TypeInfo kDecalManagerType{"DecalManager"};
const TypeInfo kAnimationSystemType{"AnimationSystem"};
const TypeInfo kEntityManagerType{"EntityManager"};
const TypeInfo kWorldManagerType{"WorldManager"};
const TypeInfo kPhysicsManagerType{"PhysicsManager"};
const TypeInfo kWidgetManagerType{"WidgetManager"};
const TypeInfo kPipelineType{"Pipeline"};
const TypeInfo kWeatherManagerType{"WeatherManager"};

class PerformanceTimer final : public EngineTimer {
 public:
  uint64_t Ticks() const override { return static_cast<uint64_t>(ReadPerformanceCounter()); }
  uint64_t Frequency() const override {
    const int64_t frequency = PerformanceFrequency();
    // UpdateFrameTime divides by this value, so a missing frequency becomes 1 instead of 0.
    return frequency > 0 ? static_cast<uint64_t>(frequency) : 1;
  }
};

const PerformanceTimer& ThePerformanceTimer() {
  static const PerformanceTimer timer;
  return timer;
}

}  // namespace

// The descriptors above are local to this file, so other code reaches them through this function.
// AddModule compares a new module with them slot by slot.
const TypeInfo& ModuleSlotType(ModuleSlot slot) {
  switch (slot) {
    case ModuleSlot::kInputDevice:
      return kInputDeviceType;
    case ModuleSlot::kRenderer:
      return kRendererType;
    case ModuleSlot::kParticleSystem:
      return kParticleSystemType;
    case ModuleSlot::kResourceManager:
      return kResourceManagerType;
    case ModuleSlot::kMaterialSystem:
      return kMaterialSystemType;
    case ModuleSlot::kFileSystem:
      return FileSystem::kTypeInfo;
    case ModuleSlot::kDecalManager:
      return kDecalManagerType;
    case ModuleSlot::kAnimationSystem:
      return kAnimationSystemType;
    case ModuleSlot::kEntityManager:
      return kEntityManagerType;
    case ModuleSlot::kWorldManager:
      return kWorldManagerType;
    case ModuleSlot::kPhysicsManager:
      return kPhysicsManagerType;
    case ModuleSlot::kWidgetManager:
      return kWidgetManagerType;
    case ModuleSlot::kPipeline:
      return kPipelineType;
    // kCount names no module kind; it is listed only to complete the switch and shares the final
    // return.
    case ModuleSlot::kWeatherManager:
    case ModuleSlot::kCount:
      break;
  }
  return kWeatherManagerType;
}

Engine::Engine(const char* name, std::string_view commandLine, uint32_t staticBufferSize)
    : timer_(&ThePerformanceTimer()) {
  // Stored before the rest is built, so code called from this constructor already finds the
  // engine. The static buffer becomes visible only in PublishGlobals, once it exists.
  gEngine.store(this);
  gRenderFrame.store(0);
  StartClock();
  lastTicks_ = timer_->Ticks();
  // The engine listens to its own broadcasts: this is how OnEvent receives the sign status text.
  AddEventHandler(this);
  name_ = (name != nullptr && name[0] != '\0') ? name : kDefaultName;
  parameters_.Parse(commandLine);
  // Only the presence of either parameter counts here, not its value.
  if (GetParam("alwaysupdate") != nullptr || GetParam("forceupdate") != nullptr)
    alwaysUpdate_ = true;
  ResetSettingsDocument();
  staticBuffer_ = CreateStaticBuffer(staticBufferSize, true);
  gameProject_ = std::make_unique<GameProjectManager>();
  SocketStartup();
  SetMainThreadId();

  std::vector<EngineParameter> listed;
  for (const EngineParameters::Parameter& parameter : parameters_.List())
    listed.push_back(EngineParameter{parameter.name, parameter.value});
  logOutputs_.SetParameters(std::move(listed));
  logOutputs_.SetScriptLogCallback([this](const ScriptLogEvent& event) { BroadcastEvent(event); });
  logOutputs_.SetCrashLogCallback([this](const CrashLogEvent& event) { BroadcastEvent(event); });
  // The former outputs are kept because the destructor puts them back.
  previousLogOutputs_ = SetEngineLogOutputs(&logOutputs_);

  StartJobManagers();
  PublishGlobals();
}

Engine::~Engine() {
  // Done runs while this engine's log outputs are still installed, so messages from the teardown
  // still reach them.
  if (!done_) Done();
  SetEngineLogOutputs(previousLogOutputs_);
  Engine* expected = this;
  // Clears the global only if it still names this engine. If another engine was constructed
  // meanwhile, its pointer stays.
  gEngine.compare_exchange_strong(expected, nullptr);
}

void Engine::StartJobManagers() {
  static constexpr const char* kNames[] = {"Marrowin JobManager1", "Marrowin ParticleSim"};
  for (size_t index = 0; index < 2; ++index) {
    auto manager = std::make_unique<CThreadManager>(0, kJobRingSize, kWorkerStackSize);
    if (!manager->Create(-1, kNames[index], kWorkerStackSize, 0)) {
      // A failed start is logged but does not stop construction. The manager is stored all the
      // same, so JobManager returns it and Done stops it.
      LogPrint(kLogError, kLogChannelEngine, "Cannot start the thread \"%s\"", kNames[index]);
    }
    jobManagers_[index] = std::move(manager);
  }
}

CThreadManager* Engine::JobManager(size_t index) const {
  return index < jobManagers_.size() ? jobManagers_[index].get() : nullptr;
}

// The previous document is destroyed here, so element pointers taken from it must not be used
// afterwards. InsertEndChild copies the local root into the new document.
void Engine::ResetSettingsDocument() {
  settings_ = std::make_unique<TiXmlDocument>();
  TiXmlElement root("config");
  root.SetAttribute("version", "1.0");
  settings_->InsertEndChild(root);
}

void Engine::ReplaceSettingsDocument(std::unique_ptr<TiXmlDocument> document) {
  // A null document is accepted: SettingsRoot then returns null until VideoElement or
  // ResetSettingsDocument builds a new one.
  settings_ = std::move(document);
}

void Engine::SetScriptContext(std::unique_ptr<EngineScriptContext> context) {
  scriptContext_ = std::move(context);
  PublishScriptContext(scriptContext_.get());
}

void Engine::PublishGlobals() {
  gEngine.store(this);
  // During construction the module list is still empty. On a later call this attaches modules that
  // AddModule took in while another engine was the published one.
  for (Module* module : modules_) module->OnAttach();
  gStaticBuffer.store(staticBuffer_.get());
  PublishScriptContext(scriptContext_.get());
}

int32_t Engine::OnEvent(const Event& event) {
  if (event.IsKindOf(&SignStatusEvent::kTypeInfo))
    signStatus_.assign(static_cast<const SignStatusEvent&>(event).text);
  return 0;
}

bool Engine::NeedsDeviceReset(const DisplayMode& current, const VideoSettings& settings) {
  return !(current.width == static_cast<uint32_t>(settings.width) &&
           current.height == static_cast<uint32_t>(settings.height));
}

void Engine::SaveSettings() {
  settingsChanged_ = 0;
}

void Engine::BeforeReset() {
  BroadcastEvent(BeforeResetEvent());
}
void Engine::AfterReset() {
  BroadcastEvent(AfterResetEvent());
}

void Engine::SetPaused(bool paused) {
  if (paused == paused_) return;
  // The state changes before the broadcast, so a handler that sets the same value again returns
  // early and causes no second event.
  paused_ = paused;
  BroadcastEvent(SetPausedEvent(paused));
}

bool Engine::AddModule(Module* module) {
  if (module == nullptr) return false;
  if (std::find(modules_.begin(), modules_.end(), module) != modules_.end()) return false;
  module->SetEngine(this);
  // A module added to an engine that is not the published one is attached later, by
  // PublishGlobals.
  if (gEngine.load() == this) module->OnAttach();
  for (size_t slot = 0; slot < slots_.size(); ++slot) {
    if (module->IsKindOf(&ModuleSlotType(static_cast<ModuleSlot>(slot)))) {
      // A module takes at most one slot, the first whose type matches. A later module of the same
      // kind replaces the earlier one in the slot, though both stay in the list.
      slots_[slot] = module;
      break;
    }
  }
  // The widget manager's fonts and console widget come with the widget
  // layer; the server has none.
  modules_.push_back(module);
  module->LoadSettings(SettingsRoot());
  for (Module* other : modules_)
    if (other != module) other->OnModuleAdded(module);
  return true;
}

bool Engine::RemoveModule(Module* module) {
  bool removed = false;
  for (size_t index = 0; index < modules_.size();) {
    if (modules_[index] == module) {
      // The last module fills the gap, so the order changes: removing B from A, B, C, D leaves A,
      // D, C. The index stays put so that the moved module is checked too.
      modules_[index] = modules_.back();
      modules_.pop_back();
      removed = true;
    } else {
      ++index;
    }
  }
  if (!removed) return false;
  Module*& widgetSlot = slots_[static_cast<size_t>(ModuleSlot::kWidgetManager)];
  if (widgetSlot == module) widgetSlot = nullptr;
  for (Module* other : modules_) other->OnModuleRemoved(module);
  // The link is cut only after the others have been told. Unlike Done, this does not release the
  // module.
  module->SetEngine(nullptr);
  return true;
}

Module* Engine::FindModule(const TypeInfo& type) const {
  for (Module* module : modules_)
    if (module->IsKindOf(&type)) return module;
  return nullptr;
}

FileSystem* Engine::GetFileSystemModule() const {
  // The cast holds because AddModule fills this slot only with a module of the FileSystem type; an
  // empty slot stays null.
  return static_cast<FileSystem*>(SlotModule(ModuleSlot::kFileSystem));
}

bool Engine::AddEventHandler(EventHandler* handler) {
  if (handler == nullptr) return false;
  // Handlers are kept sorted by address, which makes duplicates quick to find. Events therefore
  // arrive in address order, not in order of registration. std::less gives unrelated pointers a
  // well-defined order.
  const auto position =
      std::lower_bound(handlers_.begin(), handlers_.end(), handler, std::less<EventHandler*>());
  if (position != handlers_.end() && *position == handler) return false;
  handlers_.insert(position, handler);
  return true;
}

bool Engine::RemoveEventHandler(EventHandler* handler) {
  const auto position =
      std::lower_bound(handlers_.begin(), handlers_.end(), handler, std::less<EventHandler*>());
  if (position == handlers_.end() || *position != handler) return false;
  handlers_.erase(position);
  return true;
}

// The stack of event types doubles as the nesting counter: an outer broadcast uses copy 0, and one
// sent from inside a handler uses copy 1. A handler added midway is not called by the running
// walk, while one removed midway still is.
void Engine::BroadcastEvent(const Event& event) {
  eventTypes_.push_back(event.GetTypeInfo());
  // A handler may add or remove handlers or modules: each nesting depth
  // walks its own copy, kept between broadcasts so that copying allocates
  // nothing once the lists have been seen.
  const size_t depth = eventTypes_.size() - 1;
  if (broadcastCopies_.size() <= depth) broadcastCopies_.resize(depth + 1);
  {
    BroadcastCopy& copy = broadcastCopies_[depth];
    copy.handlers.assign(handlers_.begin(), handlers_.end());
    copy.modules.assign(modules_.begin(), modules_.end());
  }
  // Nested broadcasts may grow the outer list of copies: index it afresh.
  for (size_t i = 0; i < broadcastCopies_[depth].handlers.size(); ++i)
    broadcastCopies_[depth].handlers[i]->OnEvent(event);
  for (size_t i = 0; i < broadcastCopies_[depth].modules.size(); ++i)
    broadcastCopies_[depth].modules[i]->OnEvent(event);
  eventTypes_.pop_back();
}

TiXmlElement* Engine::SettingsRoot() {
  return settings_ ? settings_->RootElement() : nullptr;
}

TiXmlElement* Engine::GetSettingsElement(const char* name) {
  TiXmlElement* const root = SettingsRoot();
  return root != nullptr ? root->FirstChildElement(name) : nullptr;
}

TiXmlElement& Engine::VideoElement() {
  if (TiXmlElement* found = GetSettingsElement("video")) return *found;
  TiXmlElement* root = SettingsRoot();
  // Without a root element the whole document is replaced by a fresh one. The returned reference
  // points at the copy that InsertEndChild placed in the tree, so it lasts only as long as that
  // document.
  if (root == nullptr) {
    ResetSettingsDocument();
    root = SettingsRoot();
  }
  return *root->InsertEndChild(TiXmlElement("video"))->ToElement();
}

void Engine::ApplySettings() {
  // A count other than zero makes Done call SaveSettings.
  ++settingsChanged_;
  // Video settings are applied to a renderer only in the runtime mode,
  // which nothing on the server sets.
  if (SlotModule(ModuleSlot::kRenderer) != nullptr && GetSettingsElement("video") != nullptr &&
      logOutputs_.RuntimeMode()) {
    ReadVideoSettings(video_, VideoElement(), desktop_, false, GetAppModeFlag());
    ApplyPictureSettings(video_);
    DisplayMode current{static_cast<uint32_t>(video_.width), static_cast<uint32_t>(video_.height)};
    if (NeedsDeviceReset(current, video_)) ApplyVideoMode(video_);
  }
  // Walks a copy, since a module may change the list while it reacts. The root is fetched anew for
  // each module, in case the document was replaced in between.
  const std::vector<Module*> modules = modules_;
  for (Module* module : modules) module->OnSettingsLoaded(SettingsRoot());
}

void Engine::SetTimer(const EngineTimer* timer) {
  timer_ = timer != nullptr ? timer : &ThePerformanceTimer();
  // Ticks of two timers need not share a starting point, so the measurement restarts with the new
  // timer. The timer is borrowed and must outlive its use here.
  lastTicks_ = timer_->Ticks();
}

void Engine::UpdateFrameTime(uint64_t ticks) {
  const uint64_t elapsed = ticks - lastTicks_;
  double milliseconds =
      static_cast<double>(elapsed) / static_cast<double>(timer_->Frequency()) * 1000.0;
  // At 10,000,000 ticks a second, 160,000 elapsed ticks give 16 ms, and a time scale of 0.5 makes
  // that a frame of 8 ms. A stall of 3 seconds counts as 200 ms. If the ticks run backwards, the
  // unsigned difference becomes huge and also ends at 200.
  milliseconds = std::clamp(milliseconds, 0.5, 200.0);
  // The value -1 means that no fixed time is set. A fixed time skips the clamp but is still
  // scaled.
  if (fixedFrameTime_ != -1.0) milliseconds = fixedFrameTime_;
  frameTime_ = milliseconds * timeScale_;
  totalTime_ += frameTime_;
  // Takes the real tick count even after clamping, so time cut from a long frame is dropped, not
  // carried into the next.
  lastTicks_ = ticks;
}

int32_t Engine::Frame(bool flag, RenderTarget* target) {
  UpdateFrameTime(timer_->Ticks());
  // Scripts get the new frame time before Render prepares the modules and broadcasts; their frame
  // counters are reset only after that.
  if (scriptContext_) scriptContext_->SetFrameTime(frameTime_);
  // Queued resource loads finish here, within 15 ms a frame. The server
  // renders nothing and never pauses for a device.
  if (const ResourceFrameUpdate update = GetResourceFrameUpdate()) update(GetPerformanceTicks(), 15.0);
  Render(flag, target);
  if (scriptContext_) scriptContext_->ResetFrameCounters();
  return 1;
}

void Engine::PrepareModulesFrame() {
  // By index: a module added while the frame opens is prepared as well, and
  // the step allocates nothing.
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->PrepareFrame();
}

int32_t Engine::Render(bool flag, RenderTarget* target) {
  // Without a target the frame number stays, no module is prepared and no event goes out, although
  // Frame has already advanced the time.
  if (target == nullptr) return 0;
  // Drawing belongs to the renderer, which the server does not have.
  gRenderFrame.fetch_add(1);
  PrepareModulesFrame();
  BroadcastEvent(AfterRenderEvent());
  return 0;
}

void Engine::Done() {
  if (done_) return;
  // Set before any work, so a call that comes back here during the teardown returns at once.
  done_ = true;
  if (settingsChanged_ != 0) SaveSettings();
  // These slots are emptied before any module is released, so GetFileSystemModule, for one,
  // already returns null while the modules go.
  for (ModuleSlot slot :
       {ModuleSlot::kWidgetManager, ModuleSlot::kDecalManager, ModuleSlot::kResourceManager,
        ModuleSlot::kMaterialSystem, ModuleSlot::kParticleSystem, ModuleSlot::kFileSystem,
        ModuleSlot::kInputDevice, ModuleSlot::kRenderer})
    slots_[static_cast<size_t>(slot)] = nullptr;
  while (!modules_.empty()) {
    Module* const module = modules_.back();
    // The module leaves the list before it is released, so the list never holds a released one.
    // Release runs with the engine link already cut.
    modules_.pop_back();
    module->SetEngine(nullptr);
    module->Release();
  }
  handlers_.clear();

  // The global is cleared before the context is destroyed, so nobody can fetch a dead pointer. The
  // static buffer below follows the same order.
  PublishScriptContext(nullptr);
  scriptContext_.reset();
  IStaticBuffer* expected = staticBuffer_.get();
  // Leaves the global alone if another engine has published its own buffer since.
  gStaticBuffer.compare_exchange_strong(expected, nullptr);
  staticBuffer_.reset();
  gameProject_.reset();
  settings_.reset();
  FreeKeywordTable();

  // The workers end here, in order; the stopped managers go with the object,
  // so that their threads can still be asked whether they ended.
  for (std::unique_ptr<CThreadManager>& manager : jobManagers_)
    if (manager) manager->Stop();
  // Balances the SocketStartup of the constructor, and comes after the workers have been told to
  // stop.
  SocketCleanup();
}

Engine* GetEngine() {
  return gEngine.load();
}
bool HasEngine() {
  return GetEngine() != nullptr;
}
IStaticBuffer* GetEngineStaticBuffer() {
  return gStaticBuffer.load();
}
void SetAppModeFlag(bool flag) {
  gAppModeFlag.store(flag);
}
bool GetAppModeFlag() {
  return gAppModeFlag.load();
}

}  // namespace zrn
