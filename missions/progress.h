#pragma once
// Loading progress: a long operation creates a progress (or uses the
// outermost one) and refreshes it from its inner loops. On the dedicated
// server nothing is drawn: a refresh only ticks the keep-alive, a redraw
// goes through a drawing that presents nothing, and the progress reports
// its start, updates and end as engine events for the game's scripts.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What a progress reaches outside itself; tests replace it.
struct ProgressServices {
  // The performance clock in milliseconds.
  std::function<int32_t()> clock;
  // Waits between the turns of a finish.
  std::function<void(uint32_t milliseconds)> sleep;
  // Whether the engine runs, and the broadcast of a progress event through
  // it: kind 0 started (with the title), 1 finished, 2 an update with the
  // done fraction, 3 an update without a total.
  std::function<bool()> engineExists;
  std::function<void(int32_t kind, float fraction, const std::string& title)> broadcast;
  // Sets the freeze watchdog's time-out.
  std::function<void(int32_t milliseconds)> watchdogTimeout;
};

// Installs the services (null: the process's own) and returns the previous.
const ProgressServices* InstallProgressServices(const ProgressServices* services);

// The engine's frame, presentation and user-interface calls a progress draws
// its loading frames with. The dedicated server has neither a display nor a
// user interface: the default presents nothing and its message pump only
// ticks the keep-alive.
class ProgressDrawing {
 public:
  virtual ~ProgressDrawing() = default;
  virtual bool CanPresentFrames() const { return false; }
  virtual bool HasUserInterface() const { return false; }
  // Whether the start-up script runs, and whether the user interface shows
  // a loading screen meanwhile.
  virtual bool StartupScriptRuns() const { return false; }
  virtual bool LoadingScreenUp() const { return false; }
  virtual void UpdateSound() {}
  virtual void BeginFrame() {}
  virtual void FinishAndPresentFrame() {}
  // The first frame after a switch, presented with the engine's first-present
  // settings; the idle step stands in when frames cannot be presented.
  virtual void PresentFirstFrame() {}
  virtual void IdleStep() {}
  // Hands the first-frame flag and the loading-screen settings to the user
  // interface.
  virtual void ShowLoadingScreen(bool firstFrame) { (void)firstFrame; }
  // Pumps the window messages, which ticks the keep-alive.
  virtual void PumpMessages();
};

// Installs the drawing (null: the server's, which draws nothing) and
// returns the previous.
ProgressDrawing* InstallProgressDrawing(ProgressDrawing* drawing);

// While a progress runs the freeze watchdog waits this long.
inline constexpr int32_t kProgressWatchdogTimeoutMs = 900'000;

class Progress {
 public:
  // Made by CreateProgress; becomes the current progress.
  explicit Progress(Progress* previous);
  // The previous progress becomes current again when this one was.
  virtual ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  virtual void AddTotal(float amount) { total_ += amount; }
  virtual void Advance(float amount) { done_ += amount; }
  // Nothing is drawn on the server: the keep-alive is ticked.
  virtual void Redraw();
  virtual void Refresh();
  virtual void Reset();
  // Broadcasts the state: kind 2 with done / total, kind 3 without a total.
  virtual void Update();
  // Returns no earlier than the minimum end, ticking the keep-alive
  // meanwhile (1 ms apart), then broadcasts kind 1.
  virtual void Finish();
  virtual void SetDone(float done) { done_ = done; }
  // done = total - remaining, returned.
  virtual float SetRemaining(float remaining);
  // A progress has neither a title nor a display of its own to show.
  virtual bool CanShow() const { return false; }
  virtual void ClearFirstFrame() { firstFrame_ = false; }
  // While the start-up script runs, whether the user interface shows a
  // loading screen.
  virtual bool IsShowing() const;

  float Total() const { return total_; }
  float Done() const { return done_; }
  float Shown() const { return shown_; }
  bool FirstFrame() const { return firstFrame_; }
  bool DrawingStarted() const { return drawingStarted_; }
  // Made as the only progress while frames could not be presented.
  bool CreatedHeadless() const { return createdHeadless_; }
  Progress* Previous() const { return previous_; }

 private:
  friend std::unique_ptr<Progress> CreateProgressWithTitle(bool, const std::string&,
                                                           const std::string&, bool, int32_t,
                                                           int32_t);
  void Start(const std::string& title, bool keep, int32_t drawDelayMs, int32_t minimumDurationMs);
  // The first frames after the draw start, and one frame: begun, updated,
  // presented, then the loading screen told.
  void DrawFirstFrames(ProgressDrawing& drawing);
  void DrawFrame(ProgressDrawing& drawing);

  float total_ = 0.0f;
  float done_ = 0.0f;
  float shown_ = 0.0f;
  Progress* previous_;
  int32_t drawStart_ = 0;
  int32_t minimumEnd_ = 0;
  bool firstFrame_ = true;
  bool drawingStarted_ = false;
  bool createdHeadless_ = false;
};

// A started progress, or null without an engine.
std::unique_ptr<Progress> CreateProgress(bool clearFirstFrame, bool keep, int32_t drawDelayMs,
                                         int32_t minimumDurationMs);
// The same; the title goes out with the start event only.
std::unique_ptr<Progress> CreateProgressWithTitle(bool clearFirstFrame, const std::string& title,
                                                  const std::string& unused, bool keep,
                                                  int32_t drawDelayMs, int32_t minimumDurationMs);

// The shortcut of the loading-progress command: a started progress, ended
// when the caller lets it go; null without an engine.
std::unique_ptr<Progress> StartLoadingProgress(bool clearFirstFrame, const std::string& title,
                                               const std::string& secondText, bool keep,
                                               int32_t drawDelayMs, int32_t minimumDurationMs);

// The most recent progress and the first one made while none was
// outermost; null when none lives.
Progress* CurrentProgress();
Progress* OutermostProgress();
