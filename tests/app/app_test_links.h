#pragma once
// Test doubles of the subsystems the application drives: every call is
// appended to one shared trace, so that tests can read the order of calls
// across subsystems. Installing them replaces the process's links; the
// guard puts the previous ones back.

#include <functional>
#include <string>
#include <vector>

#include "app/app_links.h"
#include "app/startup_config.h"
#include "core/dyn_enum.h"

namespace vorn::test {

using Trace = std::vector<std::string>;

class RecordingEngine : public EngineLink {
 public:
  explicit RecordingEngine(Trace& trace) : trace_(trace) {}
  bool Create(const std::string& name, const std::string&, size_t bytes) override;
  bool Exists() const override { return exists; }
  int LoadInitScript(const StartupRecord&) override;
  void BroadcastStartupEvent() override { trace_.push_back("engine.BroadcastStartupEvent"); }
  bool createSucceeds = true;
  bool exists = true;
  // Runs inside Create, to look at the process as the engine sees it.
  std::function<void()> onCreate;

 private:
  Trace& trace_;
};

class RecordingScripts : public ScriptLink {
 public:
  explicit RecordingScripts(Trace& trace) : trace_(trace) {}
  void CompactInterpreterTables() override { trace_.push_back("scripts.CompactInterpreterTables"); }
  void SetShowScriptErrors(bool) override { trace_.push_back("scripts.SetShowScriptErrors"); }
  void StartDebuggerLink() override;
  void StopDebuggerLink() override { trace_.push_back("scripts.StopDebuggerLink"); }
  // The shutdown empties the global enumeration just before this step.
  void ReleaseCallStackKinds() override {
    trace_.push_back("scripts.ReleaseCallStackKinds dynEnum=" + std::to_string(TheGlobalDynEnum().Size()));
  }
  void ReleaseGameScripts() override { trace_.push_back("scripts.ReleaseGameScripts"); }

 private:
  Trace& trace_;
};

class RecordingStatistics : public StatisticsLink {
 public:
  explicit RecordingStatistics(Trace& trace) : trace_(trace) {}
  void Init(const std::string&, bool fileAccess, const StatisticsEndpoint& endpoint) override;
  void SetEnabled(bool enabled) override;
  void Simulate() override { trace_.push_back("statistics.Simulate"); }
  void Destroy() override { trace_.push_back("statistics.Destroy"); }

 private:
  Trace& trace_;
};

class RecordingSound : public SoundLink {
 public:
  explicit RecordingSound(Trace& trace) : trace_(trace) {}
  void CreateRadio() override { trace_.push_back("sound.CreateRadio"); }
  void StopRadio() override { trace_.push_back("sound.StopRadio"); }
  bool CreateSoundSystem(bool noOutput) override;
  void DeleteSoundSystem() override { trace_.push_back("sound.DeleteSoundSystem"); }
  bool soundSystemSucceeds = true;

 private:
  Trace& trace_;
};

// The world frame double: Exists says whether there is a world, and every
// frame runs the test's hook.
class RecordingWorld : public WorldLink {
 public:
  explicit RecordingWorld(Trace& trace) : trace_(trace) {}
  bool Exists() const override { return exists; }
  // The start-up's steps; the game tables beside the World (chat list,
  // profile settings, vehicle classes, actions, recipes) keep the stand-ins.
  void Create() override { trace_.push_back("world.Create"); }
  void LoadPhysics() override { trace_.push_back("world.LoadPhysics"); }
  void InitMissionState(bool preloadVehicles, bool useNavMesh) override;
  void RunInitText(const std::string& text) override { trace_.push_back("world.RunInitText " + text); }
  void OpenMission(const std::string& name) override { trace_.push_back("world.OpenMission " + name); }
  void SetupOnLandscape(bool aiGameplay) override {
    trace_.push_back(aiGameplay ? "world.SetupOnLandscape(aiGameplay)" : "world.SetupOnLandscape");
  }
  void CreateProgress(const std::string& titleId) override {
    trace_.push_back("world.CreateProgress " + titleId);
  }
  void PreSimulate() override { trace_.push_back("world.PreSimulate"); }
  void Simulate(float deltaT, bool enableDraw, bool enableSceneDraw) override;
  void StampStartTime() override { trace_.push_back("world.StampStartTime"); }
  void Destroy() override;
  void DestroyEconomy() override { trace_.push_back("world.DestroyEconomy"); }
  void ReleaseGameTables() override { trace_.push_back("world.ReleaseGameTables"); }

  bool exists = true;
  std::vector<float> timeSteps;
  std::function<void()> onFrame;

 private:
  Trace& trace_;
};

class RecordingDrawing : public DrawingLink {
 public:
  explicit RecordingDrawing(Trace& trace) : trace_(trace) {}
  void CreateNullEngine() override { trace_.push_back("drawing.CreateNullEngine"); }
  void SetScreenSize(int32_t width, int32_t height) override {
    trace_.push_back("drawing.SetScreenSize " + std::to_string(width) + "x" + std::to_string(height));
  }
  void ReleaseTextures() override { trace_.push_back("drawing.ReleaseTextures"); }
  void DeleteEngine() override { trace_.push_back("drawing.DeleteEngine"); }

 private:
  Trace& trace_;
};

class RecordingInput : public InputLink {
 public:
  explicit RecordingInput(Trace& trace) : trace_(trace) {}
  void Create() override { trace_.push_back("input.Create"); }
  void Update(uint32_t, uint32_t) override { trace_.push_back("input.Update"); }
  void ClearKeyState() override {}
  void Release() override { trace_.push_back("input.Release"); }

 private:
  Trace& trace_;
};

class RecordingNetwork : public NetworkLink {
 public:
  explicit RecordingNetwork(Trace& trace) : trace_(trace) {}
  bool CreateServer(const std::string& configFile) override;
  bool createSucceeds = true;
  void Close() override { trace_.push_back("network.Close"); }
  void CloseLog() override { trace_.push_back("network.CloseLog"); }
  void CleanupSockets() override { trace_.push_back("network.CleanupSockets"); }
  void ClearPendingTable() override { trace_.push_back("network.ClearPendingTable"); }

 private:
  Trace& trace_;
};

class RecordingStartupConfig : public StartupConfig {
 public:
  explicit RecordingStartupConfig(Trace& trace) : trace_(trace) {}
  void LoadProductConfig() override { trace_.push_back("config.LoadProductConfig"); }
  void ParseCommandLine(const StartupRecord&, StartupOptions& options) override {
    trace_.push_back("config.ParseCommandLine");
    if (fillOptions) fillOptions(options);
  }
  // Stands in for the options the command line would give.
  std::function<void(StartupOptions&)> fillOptions;
  void InitLanguage() override { trace_.push_back("config.InitLanguage"); }
  void LoadDisplaySettings() override { trace_.push_back("config.LoadDisplaySettings"); }
  void WriteBackWindowed() override { trace_.push_back("config.WriteBackWindowed"); }
  void RunOtherInstance(const StartupOptions&) override { trace_.push_back("config.RunOtherInstance"); }
  void ClearNoLandscape() override { trace_.push_back("config.ClearNoLandscape"); }
  void DeletePidFile() override { trace_.push_back("config.DeletePidFile"); }
 private:
  Trace& trace_;
};

// Every double over one trace, installed for the object's lifetime.
class RecordingApp {
 public:
  RecordingApp();
  ~RecordingApp();
  RecordingApp(const RecordingApp&) = delete;
  RecordingApp& operator=(const RecordingApp&) = delete;

  // The trace entries that start with the prefix, in order.
  std::vector<std::string> Calls(const std::string& prefix) const;
  // Position of the first entry equal to the text; -1 when missing.
  int IndexOf(const std::string& text) const;

  Trace trace;
  RecordingEngine engine{trace};
  RecordingScripts scripts{trace};
  RecordingStatistics statistics{trace};
  RecordingSound sound{trace};
  RecordingWorld world{trace};
  RecordingDrawing drawing{trace};
  RecordingInput input{trace};
  RecordingNetwork network{trace};
  RecordingStartupConfig config{trace};

 private:
  AppLinks previousLinks_;
  StartupConfig* previousConfig_;
};

}  // namespace vorn::test
