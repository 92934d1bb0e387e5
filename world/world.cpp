#include "world/world.h"

#include <cmath>
#include <ctime>
#include <numbers>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"
#include "core/strings/c_string.h"
#include "engine/engine.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/script_vm.h"
#include "landscape/landscape_start_up.h"
#include "missions/locations/world_locations.h"
#include "network/messages/network_object.h"
#include "objects/sound_scene.h"
#include "src/system/engine.h"
#include "world/camera_objects.h"
#include "world/game_globals.h"
#include "world/world_ai.h"
#include "world/world_menu_list.h"
#include "world/world_network.h"
#include "world/world_scene.h"
#include "world/world_script_host.h"

namespace {

World* processWorld = nullptr;

// A line script or state machine as the scheduler runs it, through the
// steps the script layer installed.
class LineScriptTask final : public ScheduledTask {
 public:
  explicit LineScriptTask(Ref<Script> script) : script_(std::move(script)) {}
  bool Run() override { return TheWorldLineScripts().Simulate(*script_); }
  Script& Held() const { return *script_; }

 private:
  Ref<Script> script_;
};

class StateMachineTask final : public ScheduledTask {
 public:
  explicit StateMachineTask(std::unique_ptr<FSMScripted> machine) : machine_(std::move(machine)) {}
  bool Run() override { return TheWorldLineScripts().Update(*machine_); }
  FSMScripted& Machine() const { return *machine_; }

 private:
  std::unique_ptr<FSMScripted> machine_;
};

WorldRectangle ReadRectangle(const char* className) {
  WorldRectangle rectangle;
  const ParamEntryPtr entry = GlobalConfig().FindEntry(className);
  if (!entry || !entry->IsClass()) {
    LstF("World: the configuration has no class %s", className);
    return rectangle;
  }
  const auto read = [&entry](const char* key, float& value) {
    const ParamEntryPtr member = entry->FindEntry(key);
    if (member) value = member->GetFloat();
  };
  read("x", rectangle.x);
  read("y", rectangle.y);
  read("w", rectangle.w);
  read("h", rectangle.h);
  read("z", rectangle.z);
  return rectangle;
}

// A text member of a class, lower-cased; empty when absent.
RString LowerTextMember(const ParamEntryPtr& owner, const char* key) {
  if (!owner) return RString();
  const ParamEntryPtr member = owner->FindEntry(key);
  if (!member) return RString();
  std::string text = member->GetValueString().CStr();
  StrLwr(text.data());
  return RString(text.c_str());
}

void SeedRandomFromClock() {
  std::tm local{};
  const int second = LocalTime(static_cast<int64_t>(std::time(nullptr)), local) ? local.tm_sec : 0;
  const auto ms = static_cast<int64_t>(GetPerformanceTime(1000.0));
  GlobalRandomGenerator().SetSeed(static_cast<uint32_t>(second + ms));
}

// The network's clock while a World exists: the game time of the clock it
// replaced, the dates of the game globals' clocks.
class WorldGameClock final : public NetworkGameClock {
 public:
  explicit WorldGameClock(const NetworkGameClock& times) : times_(times) {}
  int64_t NowMs() const override { return times_.NowMs(); }
  GameClocks Dates() const override { return TheGameGlobals().ClockRecords(); }

 private:
  const NetworkGameClock& times_;
};

}  // namespace

World* GetWorld() {
  return processWorld;
}

World::World(Engine* engine, bool startUp, const ScriptClock* scriptClock)
    : zrn::Instance(zrn::Instance::InstanceNoClass),
      engine_(engine),
      landscape_(ServerLandscape()),
      scripts_(scriptClock),
      startUp_(startUp) {
  const ParamEntryPtr radioClasses = GlobalConfig().FindEntry("RadioChannels");
  const ParamEntryPtr globalClass =
      radioClasses ? radioClasses->FindEntry("GlobalChannel") : ParamEntryPtr();
  globalRadio_ = new RadioChannel(RadioChannel::kGlobalKind, globalClass);
  for (int32_t index = 0; index < kCustomRadios; ++index) {
    customRadios_[static_cast<size_t>(index)] =
        new RadioChannel(RadioChannel::kFirstCustomKind + index, globalClass);
  }
  playerEntityCallbacks_ = std::make_unique<PlayerEntityCallbacks>();
  cameraObjects_ = std::make_unique<CameraObjectList>(*playerEntityCallbacks_);
  if (processWorld == nullptr) {
    processWorld = this;
    previousGameClock_ = &CurrentNetworkGameClock();
    gameClock_ = std::make_unique<WorldGameClock>(*previousGameClock_);
    InstallNetworkGameClock(gameClock_.get());
    objectServices_ = InstallWorldObjectServices(*this);
  }
  TheWorldScriptHost().AttachWorld(*this);
  // The AI world exists where the game is owned. The path agents' remote
  // link is not made: it would listen on the network for local tools only.
  if (TheWorldNetwork().IsServer()) TheWorldAI().CreateAIWorld();
  missionNamespace_ = new GameDataNamespace(&GlobalGameState(), "mission", false);
  profileNamespace_ = new GameDataNamespace(nullptr, "profile", true);
  characterNamespace_ = new GameDataNamespace(nullptr, "character", true);
  ReadRectangles();
  // A world starts from the texture bank's own mip bias, whatever the last
  // one left.
  if (engine_ != nullptr) engine_->ResetTextureBias();
  const ParamEntryPtr defaultWorld = [] {
    const ParamEntryPtr worlds = GlobalConfig().FindEntry("CfgWorlds");
    return worlds ? worlds->FindEntry("DefaultWorld") : ParamEntryPtr();
  }();
  // The World's own scene reads the user's settings as it is made, loads
  // its sky, and only then becomes the scene everyone reaches.
  scene_ = MakeWorldScene();
  WorldScene& scene = scene_ != nullptr ? *scene_ : TheWorldScene();
  scene.LoadCoreData(nullptr, LowerTextMember(defaultWorld, "skyTexture").CStr(),
                     LowerTextMember(defaultWorld, "skyTextureR").CStr());
  if (scene_ != nullptr) {
    previousScene_ = InstallWorldScene(scene_.get());
    if (engine_ != nullptr) engine_->SetSceneProperties(scene_->SceneProperties());
  }
  SeedRandomFromClock();
  ResetCustomChannels();
  TheWorldScene().UpdateSunMoon();
  CleanUp();
  mode_ = kModeArcade;
  CurrentSoundScene().Reset();
  LoadWorldMenuList();
  // The World is made after the start-up check of the banks' signatures;
  // in play every signed bank is checked again, a mismatch stopping the
  // server.
  QueueStartupBankChecks();
}

World::~World() {
  if (display_ != nullptr) display_->Close();
  display_.reset();
  Reset();
  if (profileNamespace_ != nullptr) profileNamespace_->Reset();
  if (characterNamespace_ != nullptr) characterNamespace_->Reset();
  drawPasses_.reset();
  TheWorldScene().Clear();
  TheWorldAI().DeleteAll();
  TheWorldScriptHost().DetachWorld(*this);
  ResetCustomChannels();
  objectServices_.reset();
  // The scene goes after its draw lists were cleared above; it writes the
  // view settings back as it goes.
  if (scene_ != nullptr) {
    if (engine_ != nullptr) engine_->SetSceneProperties(nullptr);
    InstallWorldScene(previousScene_);
    scene_.reset();
  }
  if (processWorld == this) processWorld = nullptr;
  if (gameClock_ != nullptr && &CurrentNetworkGameClock() == gameClock_.get()) {
    InstallNetworkGameClock(previousGameClock_);
  }
}

void World::ReadRectangles() {
  watch_ = ReadRectangle("RscWatch");
  compass_ = ReadRectangle("RscCompass");
}

void World::CleanUp() {
  // Posted only where the newer engine exists.
  if (zrn::GetEngine() != nullptr || TheWorldScene().HasEngine()) TheWorldScene().PostWorldCleanUp();
  Reset();
  // The mission state starts over in the single-player mode: a networked
  // game simulates again only once its next mission set the mode.
  ResetMissionState();
}

void World::Reset() {
  ClearEntityLists();
  // After the entities: a creature's deletion gives its cost back to its area.
  ambLife_.Clear();
  ClearVideoBuffers();
  ClearTurretPostEffects();
  // The lists held the entities these name: nothing may reach them after.
  playerOn_ = nullptr;
  realPlayer_ = nullptr;
  playerPerson_ = nullptr;
  cameraOn_ = ObjectLink();
  CurrentSoundScene().Reset();
  scripts_.Clear();
  cameraScript_ = nullptr;
  titles_.Clear();
  ClearR2TSources();
  nextFSMId_ = 1;
  playerSuspended_ = false;
  if (missionNamespace_ != nullptr) missionNamespace_->Reset();
  ResetMissionHandlers();
  // Dropped without running: they belong to the mission that ends.
  postponedEvents_.Clear();
  TheWorldScene().Reset();
  entityCategories_.Reset();
  // The entities that held category indices are gone with the lists.
  if (objectServices_ != nullptr) ClearTargetCategories(*objectServices_);
  artilleryEnabled_ = true;
  enableItemsDropping_ = true;
  moveMinBorders_ = Vector3();
  moveMaxBorders_ = Vector3();
  movePositionHUD_ = Vector3();
  targetHUD_ = ObjectLink();
  vehicleInits_.Clear();
  ClearMissionMarkers();
  scriptView_.shakes.Clear();
  // The old window lets go of its cells before the new one starts empty.
  if (landscape_ != nullptr) {
    LandscapeCellGrid grid(*landscape_);
    cellWindow_.SetWindow(grid, GridRect{});
  }
  cellWindow_ = CellUseWindow();
  TheWorldLocations().Clear();
}

void World::PrepareShutdown() {
  const auto removed = [](Entity& entity) { entity.OnRemovedFromWorld(); };
  ForEachEntity(kVehicles, removed);
  ForEachEntity(kSlowVehicles, removed);
  ForEachEntity(kVerySlowVehicles, removed);
  ForEachEntity(kAnimals, removed);
  ForEachEntity(kFastVehicles, removed);
  CurrentSoundScene().Reset();
  ClearVideoBuffers();
}

void World::PreloadAddons(const AutoArray<RString>& names, RString worldName) {
  addons_.Clear();
  const ParamFile& config = GlobalConfig();
  const ParamEntryPtr addonsClass = config.FindEntry("CfgAddons");
  const ParamEntryPtr preload = addonsClass ? addonsClass->FindEntry("PreloadAddons") : ParamEntryPtr();
  const auto addArray = [this](const ParamEntryPtr& array) {
    if (!array || !array->IsArray()) return;
    for (int i = 0; i < array->GetSize(); ++i) addons_.AddUnique(array->GetItem(i).GetValue().CStr());
  };
  if (preload && preload->IsClass()) {
    for (int i = 0; i < preload->GetEntryCount(); ++i) {
      const ParamEntryPtr entry = preload->GetEntryByIndex(i);
      if (entry && entry->IsClass()) addArray(entry->FindEntry("list"));
    }
  }
  for (const RString& name : names) addons_.AddUnique(name.CStr());
  if (!worldName.IsEmpty()) {
    const ParamEntryPtr worlds = config.FindEntry("CfgWorlds");
    const ParamEntryPtr world = worlds ? worlds->FindEntry(worldName.CStr()) : ParamEntryPtr();
    if (world && world->IsClass()) {
      const RString owner = world->GetOwnerName();
      if (!owner.IsEmpty()) addons_.AddUnique(owner.CStr());
    }
  }
  // Names added during the walk are walked too; each name is added once,
  // so a cycle of required addons ends.
  const ParamEntryPtr patches = config.FindEntry("CfgPatches");
  if (!patches || !patches->IsClass()) return;
  for (int i = 0; i < addons_.Count(); ++i) {
    const ParamEntryPtr patch = patches->FindEntry(addons_.Name(i));
    if (patch && patch->IsClass()) addArray(patch->FindEntry("requiredAddons"));
  }
}

void World::AddScript(Ref<Script> script, bool startNow) {
  if (script.IsNull()) return;
  if (startNow) TheWorldLineScripts().Load(*script);
  scripts_.AddTask(ScriptScheduler::Kind::kLineScript, std::make_unique<LineScriptTask>(std::move(script)),
                   startNow);
}

void World::AddScriptVM(Ref<ScriptVM> script, bool startNow) {
  scripts_.Add(std::move(script), startNow);
}

void World::ForEachLineScript(const std::function<void(Script& script, float waiting)>& visit) const {
  constexpr ScriptScheduler::Kind kLines = ScriptScheduler::Kind::kLineScript;
  for (int i = 0; i < scripts_.Count(kLines); ++i) {
    const auto* const task = static_cast<const LineScriptTask*>(scripts_.TaskAt(kLines, i));
    if (task != nullptr) visit(task->Held(), scripts_.WaitingTime(kLines, i));
  }
}

void World::ForEachFSM(const std::function<void(FSMScripted& machine, float waiting)>& visit) const {
  constexpr ScriptScheduler::Kind kMachines = ScriptScheduler::Kind::kStateMachine;
  for (int i = 0; i < scripts_.Count(kMachines); ++i) {
    const auto* const task = static_cast<const StateMachineTask*>(scripts_.TaskAt(kMachines, i));
    if (task != nullptr) visit(task->Machine(), scripts_.WaitingTime(kMachines, i));
  }
}

void World::AddFSM(std::unique_ptr<FSMScripted> machine) {
  if (machine == nullptr) return;
  scripts_.AddTask(ScriptScheduler::Kind::kStateMachine,
                   std::make_unique<StateMachineTask>(std::move(machine)), false);
}

FSMScripted* World::FindFSM(int32_t handle) const {
  if (handle <= 0) return nullptr;
  constexpr ScriptScheduler::Kind kMachines = ScriptScheduler::Kind::kStateMachine;
  for (int i = 0; i < scripts_.Count(kMachines); ++i) {
    const auto* const task = static_cast<const StateMachineTask*>(scripts_.TaskAt(kMachines, i));
    if (task != nullptr && task->Machine().GetFSMId() == handle) return &task->Machine();
  }
  return nullptr;
}

void World::StartScript(Ref<Script> script) {
  if (Script* const current = cameraScript_.Get()) TheWorldLineScripts().Terminate(*current);
  cameraScript_ = script.Get();
  AddScript(std::move(script), true);
}

void World::AddFrameListener(FrameListener* listener) {
  if (listener != nullptr) frameListeners_.Add(listener);
}

void World::RemoveFrameListener(FrameListener* listener) {
  for (int i = 0; i < frameListeners_.Size(); ++i) {
    if (frameListeners_[i] != listener) continue;
    frameListeners_.Delete(i);
    if (callingListeners_ && i <= frameListenerIndex_) --frameListenerIndex_;
    return;
  }
}

void World::CallFrameListeners() {
  // A listener that calls the listeners again would restart the walk.
  if (callingListeners_) return;
  if (objectServices_ != nullptr) DropRemovedEntityListeners(*objectServices_);
  callingListeners_ = true;
  for (frameListenerIndex_ = 0; frameListenerIndex_ < frameListeners_.Size(); ++frameListenerIndex_) {
    frameListeners_[frameListenerIndex_]->OnFrame();
  }
  callingListeners_ = false;
}

void World::SetRealPlayer(Entity* person) {
  if (person == realPlayer_) return;
  realPlayer_ = person;
}

void World::SetDisplay(std::unique_ptr<WorldDisplay> display) {
  if (display_ != nullptr) display_->Close();
  display_ = std::move(display);
  if (display_ != nullptr) display_->Open();
}

void World::RequestAutoSave(bool noSavingAfter) {
  autoSaveRequest_ = true;
  noSavingAfter_ = noSavingAfter;
}

bool World::IsAutoSaveAllowed() const {
  // The networked game saves through its storage, never by auto-save.
  return savingEnabled_ && mode_ != kModeNetware;
}

void World::AddPostponedEvent(Ref<PostponedEvent> event) {
  if (!event.IsNull()) postponedEvents_.Add(std::move(event));
}

void World::EvalPostponedEvents() {
  const ProfilerScope scope("WorldEvalPostponedEvents", "World::EvalPostponedEvents");
  // Events posted while one runs are run in the same call, up to the cap.
  int32_t ran = 0;
  for (; ran < postponedEvents_.Size() && ran < kMaxPostponedEventsPerPass; ++ran) {
    const Ref<PostponedEvent> event = std::move(postponedEvents_[ran]);
    event->Run();
  }
  const bool cut = ran < postponedEvents_.Size();
  if (cut && !postponedEventsCut_) {
    const std::string next = postponedEvents_[ran]->Describe();
    LstF("The postponed events of this frame stop after %d; %d wait for the next frame, the first %s",
         kMaxPostponedEventsPerPass, postponedEvents_.Size() - ran, next.empty() ? "unnamed" : next.c_str());
  }
  postponedEventsCut_ = cut;
  postponedEvents_.Delete(0, ran);
}
