/*
 * Holds the table of links through which the application reaches its subsystems, together with a
 * few optional function hooks. Until something is installed, each link points to a default object
 * whose methods only report their step to the log, once per step, and let the caller go on.
 * InstallLinks swaps the whole table, while the Install functions for hooks each replace their own
 * pointers. Only the record of reported steps is locked, so links and hooks should be installed
 * before other threads use them.
 */
#include "app/app_links.h"

#include <mutex>
#include <set>

#include "core/diagnostics.h"

namespace {

std::mutex gReportedLock;
// A local static, so the set exists on first use, even during the static initialisation of another
// file.
std::set<std::string>& Reported() {
  static std::set<std::string> reported;
  return reported;
}

// The objects the table points to by default; they live as long as the process, so their addresses
// stay valid in any copy of the table.
EngineLink gNoEngine;
ScriptLink gNoScripts;
StatisticsLink gNoStatistics;
SoundLink gNoSound;
WorldLink gNoWorld;
DrawingLink gNoDrawing;
InputLink gNoInput;
NetworkLink gNoNetwork;
// Null means that no hook is installed, and the step is then reported instead.
void (*gEconomyShutdown)() = nullptr;
void (*gUserProfileSettingsLoader)() = nullptr;
void (*gVideoOptionsReader)() = nullptr;
void (*gChatListLayoutLoader)() = nullptr;

AppLinks& Installed() {
  // The values are matched by position, so they must follow the field order of AppLinks, here and
  // in InstallLinks.
  static AppLinks links{&gNoEngine, &gNoScripts, &gNoStatistics, &gNoSound,
                        &gNoWorld,  &gNoDrawing, &gNoInput,      &gNoNetwork};
  return links;
}

// Replaces a null link by its default object, so that no pointer in the table is null and callers
// such as RunApplication can use Links().input without a test.
template <class T>
T* OrStandIn(T* link, T& standIn) {
  return link != nullptr ? link : &standIn;
}

}  // namespace

// Logs a step the first time its text is seen. The set stores the text itself, so equal texts from
// different places count as one step.
void ReportMissingStep(const char* step) {
  {
    std::lock_guard lock(gReportedLock);
    // Insert answers false in second when the text is already there. The lock ends with this
    // block, so the log is not written while it is held.
    if (!Reported().insert(step).second) return;
  }
  LstF("%s: nothing behind this step yet", step);
}

// Afterwards each step is reported once more when it is next reached.
void ForgetReportedMissingSteps() {
  std::lock_guard lock(gReportedLock);
  Reported().clear();
}

// Creates nothing but answers true, so a caller that tests the result carries on;
// CreateSoundSystem and CreateServer do the same.
bool EngineLink::Create(const std::string&, const std::string&, size_t) {
  ReportMissingStep("Create the engine object");
  return true;
}

int EngineLink::LoadInitScript(const StartupRecord&) {
  ReportMissingStep("Load the init script and the game script projects");
  return 1;
}

void EngineLink::BroadcastStartupEvent() { ReportMissingStep("Broadcast the start-up event"); }

void ScriptLink::CompactInterpreterTables() { ReportMissingStep("Compact the interpreter's tables"); }
void ScriptLink::SetShowScriptErrors(bool) { ReportMissingStep("Show script errors"); }
void ScriptLink::StartDebuggerLink() { ReportMissingStep("Start the script debugger link"); }
void ScriptLink::StopDebuggerLink() { ReportMissingStep("Stop the script debugger link"); }
void ScriptLink::ReleaseCallStackKinds() { ReportMissingStep("Release the call-stack item kinds"); }
void ScriptLink::ReleaseGameScripts() { ReportMissingStep("Release the game's script interface"); }

void StatisticsLink::Init(const std::string&, bool, const StatisticsEndpoint&) { ReportMissingStep("Initialise the statistics manager"); }
void StatisticsLink::SetEnabled(bool) { ReportMissingStep("Enable the statistics manager"); }
void StatisticsLink::Simulate() { ReportMissingStep("Statistics per-frame step"); }
void StatisticsLink::Destroy() { ReportMissingStep("Destroy the statistics manager"); }

void SoundLink::CreateRadio() { ReportMissingStep("Create the internet radio"); }
void SoundLink::StopRadio() { ReportMissingStep("Stop the internet radio"); }
bool SoundLink::CreateSoundSystem(bool) {
  ReportMissingStep("Create the sound system");
  return true;
}
void SoundLink::DeleteSoundSystem() { ReportMissingStep("Delete the sound system"); }

void WorldLink::Create() { ReportMissingStep("Create the world"); }
// An installed hook does the work and nothing is reported; the other hooked steps below follow the
// same pattern.
void WorldLink::LoadChatListLayout() {
  if (gChatListLayoutLoader != nullptr) {
    gChatListLayoutLoader();
    return;
  }
  ReportMissingStep("Load the chat list layout");
}
void WorldLink::LoadUserProfileSettings() {
  if (gUserProfileSettingsLoader != nullptr) {
    gUserProfileSettingsLoader();
    return;
  }
  ReportMissingStep("Load the user profile settings");
}
namespace {
void (*gVehicleTypesPreload)() = nullptr;
void (*gVehicleTypesRelease)() = nullptr;
}  // namespace
// Sets both pointers at once, so passing null for one of them removes that hook.
void InstallVehicleTypesLifetime(void (*preload)(), void (*release)()) {
  gVehicleTypesPreload = preload;
  gVehicleTypesRelease = release;
}
// Unlike the preload, a release without a hook stays silent.
void ReleaseVehicleTypes() {
  if (gVehicleTypesRelease != nullptr) gVehicleTypesRelease();
}
void WorldLink::IndexVehicleClasses() {
  if (gVehicleTypesPreload != nullptr) {
    gVehicleTypesPreload();
  } else {
    ReportMissingStep("Index the vehicle classes");
  }
}
void WorldLink::LoadActionTables() { ReportMissingStep("Load the object and surface actions"); }
void WorldLink::LoadRecipes() { ReportMissingStep("Load the crafting recipes"); }
void WorldLink::StampStartTime() { ReportMissingStep("Store the global start time stamp"); }
void WorldLink::DestroyEconomy() {
  if (gEconomyShutdown != nullptr) {
    gEconomyShutdown();
  } else {
    ReportMissingStep("Destroy the central economy");
  }
}
// Replaces the earlier hook without calling it; null brings the report back.
void InstallEconomyShutdown(void (*shutdown)()) { gEconomyShutdown = shutdown; }
void InstallUserProfileSettingsLoader(void (*load)()) { gUserProfileSettingsLoader = load; }
void InstallChatListLayoutLoader(void (*load)()) {
  gChatListLayoutLoader = load;
}

void InstallVideoOptionsReader(void (*read)()) {
  gVideoOptionsReader = read;
}

void ReadVideoOptions() {
  if (gVideoOptionsReader != nullptr) {
    gVideoOptionsReader();
  } else {
    ReportMissingStep("Read the video options");
  }
}

namespace {
void (*gLandscapeCreate)() = nullptr;
void (*gLandscapeDestroy)() = nullptr;
}  // namespace
// Create and destroy are installed as a pair, but each is tested on its own when called, so one
// may be null.
void InstallLandscapeLifetime(void (*create)(), void (*destroy)()) {
  gLandscapeCreate = create;
  gLandscapeDestroy = destroy;
}
void CreateWorldLandscape() {
  if (gLandscapeCreate != nullptr) {
    gLandscapeCreate();
  } else {
    ReportMissingStep("Create the landscape");
  }
}
void DestroyWorldLandscape() {
  if (gLandscapeDestroy != nullptr) {
    gLandscapeDestroy();
  } else {
    ReportMissingStep("Destroy the landscape");
  }
}
void WorldLink::ReleaseGameTables() { ReportMissingStep("Release the mission and the game tables"); }

void DrawingLink::CreateNullEngine() { ReportMissingStep("Create the null drawing engine"); }
void DrawingLink::ReleaseTextures() { ReportMissingStep("Release the core data textures"); }
void DrawingLink::DeleteEngine() { ReportMissingStep("Delete the drawing engine"); }

void InputLink::Create() { ReportMissingStep("Create the input object"); }
void InputLink::Release() { ReportMissingStep("Release the input devices"); }

bool NetworkLink::CreateServer(const std::string&) {
  ReportMissingStep("Create the network server");
  return true;
}
void NetworkLink::Close() { ReportMissingStep("Close the network manager"); }
void NetworkLink::CleanupSockets() { ReportMissingStep("Clean up the sockets layer"); }
void NetworkLink::ClearPendingTable() { ReportMissingStep("Empty the network layer's pending table"); }

// The reference stays good after InstallLinks, which assigns into the same object; a pointer
// copied out of it does not follow the change.
const AppLinks& Links() { return Installed(); }

// Replaces all eight links and does not merge: a table with only world set puts the other seven
// back to their defaults. The table stores plain pointers and deletes nothing, so the installed
// objects must outlive their use.
AppLinks InstallLinks(const AppLinks& links) {
  AppLinks& installed = Installed();
  // Copied before the assignment, because installed refers to the table itself. Passing the
  // returned value back to InstallLinks restores the earlier state.
  const AppLinks previous = installed;
  installed = {OrStandIn(links.engine, gNoEngine),         OrStandIn(links.scripts, gNoScripts),
               OrStandIn(links.statistics, gNoStatistics), OrStandIn(links.sound, gNoSound),
               OrStandIn(links.world, gNoWorld),           OrStandIn(links.drawing, gNoDrawing),
               OrStandIn(links.input, gNoInput),           OrStandIn(links.network, gNoNetwork)};
  return previous;
}
