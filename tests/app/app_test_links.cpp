/*
 * Implements the longer methods of the recording doubles. A call becomes one text entry in the
 * shared trace, with the arguments a test may care about written into it, and results come from
 * public fields the test sets beforehand. RecordingApp swaps the doubles in for the process's
 * links and configuration, puts the previous ones back when it ends, and offers searches over the
 * trace.
 */
#include "tests/app/app_test_links.h"

#include <cstdio>

#include "app/app_flags.h"

namespace vorn::test {

bool RecordingEngine::Create(const std::string& name, const std::string&, size_t bytes) {
  trace_.push_back("engine.Create " + name + " " + std::to_string(bytes));
  // The hook runs after the entry is written and before the result is read, so it can still change
  // createSucceeds for this very call.
  if (onCreate) onCreate();
  return createSucceeds;
}

int RecordingEngine::LoadInitScript(const StartupRecord&) {
  trace_.push_back("engine.LoadInitScript");
  return 1;
}

void RecordingScripts::StartDebuggerLink() {
  // The phase is read at the moment of the call, so the entry shows how far the loop had got.
  trace_.push_back("scripts.StartDebuggerLink phase=" + std::to_string(LoopPhase.load()));
}

void RecordingStatistics::Init(const std::string&, bool fileAccess, const StatisticsEndpoint& endpoint) {
  std::string line = std::string("statistics.Init fileAccess=") + (fileAccess ? "1" : "0");
  // Empty endpoint parts are left out, so a call without an endpoint reads just "statistics.Init
  // fileAccess=0" or "=1".
  if (!endpoint.host.empty()) line += " host=" + endpoint.host;
  if (!endpoint.writeKey.empty()) line += " key=" + endpoint.writeKey;
  trace_.push_back(line);
}

void RecordingStatistics::SetEnabled(bool enabled) {
  trace_.push_back(std::string("statistics.SetEnabled ") + (enabled ? "1" : "0"));
}

bool RecordingSound::CreateSoundSystem(bool noOutput) {
  trace_.push_back(std::string("sound.CreateSoundSystem noOutput=") + (noOutput ? "1" : "0"));
  return soundSystemSucceeds;
}

void RecordingWorld::Simulate(float deltaT, bool enableDraw, bool enableSceneDraw) {
  // Either flag gives draw=1; the entry doesn't tell which one was set.
  trace_.push_back(std::string("world.Simulate draw=") + (enableDraw || enableSceneDraw ? "1" : "0"));
  timeSteps.push_back(deltaT);
  // Runs last, so the hook finds this frame's step already at the back of timeSteps.
  if (onFrame) onFrame();
}

void RecordingWorld::InitMissionState(bool preloadVehicles, bool useNavMesh) {
  trace_.push_back(std::string("world.InitMissionState preloadVehicles=") +
                   (preloadVehicles ? "1" : "0") + " navMesh=" + (useNavMesh ? "1" : "0"));
}

void RecordingWorld::Destroy() {
  trace_.push_back("world.Destroy");
  // From here on Exists answers false, as it would once the world is gone.
  exists = false;
}

bool RecordingNetwork::CreateServer(const std::string& configFile) {
  trace_.push_back("network.CreateServer " + configFile);
  return createSucceeds;
}

// Members are built in declaration order: the trace, then the doubles that refer to it, then the
// two saved values. The doubles therefore exist by the time they are installed.
RecordingApp::RecordingApp()
    : previousLinks_(InstallLinks({&engine, &scripts, &statistics, &sound, &world, &drawing, &input, &network})),
      previousConfig_(InstallStartupConfig(&config)) {}

// The body runs before the members are destroyed, so the process stops pointing at the doubles
// while they still exist.
RecordingApp::~RecordingApp() {
  InstallLinks(previousLinks_);
  InstallStartupConfig(previousConfig_);
}

std::vector<std::string> RecordingApp::Calls(const std::string& prefix) const {
  std::vector<std::string> calls;
  for (const std::string& entry : trace) {
    // Compares only the first prefix.size() characters; an empty prefix matches the whole trace.
    if (entry.compare(0, prefix.size(), prefix) == 0) calls.push_back(entry);
  }
  return calls;
}

int RecordingApp::IndexOf(const std::string& text) const {
  for (size_t i = 0; i < trace.size(); ++i) {
    if (trace[i] == text) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace vorn::test
