/*
 * Keeps nested loading progresses and reports them as engine events and, where the drawing can
 * present, as frames. Creating one makes it current, sets its deadlines and redraws it once. Its
 * owner then adds totals, advances and redraws it, calls Finish for the end event and lets the
 * object go, which makes the previous one current again. Clock, sleep, events and drawing are
 * reached through replaceable objects that fall back to the process's own when none is installed.
 */
#include "missions/progress.h"

#include <algorithm>
#include <vector>

#include "app/freeze_watchdog.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/global_alive.h"
#include "game/events/game_events.h"
#include "platform/thread.h"
#include "src/system/engine.h"

namespace {

const ProgressServices& ProcessServices() {
  // The clock goes from double through 64 bits, since converting a double outside the int32 range
  // directly is undefined.
  static const ProgressServices services{
      [] { return static_cast<int32_t>(static_cast<int64_t>(GetPerformanceTime(1000.0))); },
      [](uint32_t milliseconds) { platform::SleepMs(milliseconds); },
      [] { return zrn::GetEngine() != nullptr; },
      [](int32_t kind, float fraction, const std::string& title) {
        if (zrn::Engine* const engine = zrn::GetEngine()) {
          engine->BroadcastEvent(game::ProgressEvent(static_cast<uint8_t>(kind), fraction, title));
        }
      },
      [](int32_t milliseconds) { TheFreezeCheck().SetTimeout(milliseconds); }};
  return services;
}

const ProgressServices* gInstalled = nullptr;

const ProgressServices& Services() {
  return gInstalled != nullptr ? *gInstalled : ProcessServices();
}

void Broadcast(int32_t kind, float fraction, const std::string& title = std::string()) {
  const ProgressServices& services = Services();
  if (services.engineExists()) services.broadcast(kind, fraction, title);
}

ProgressDrawing& ServerDrawing() {
  static ProgressDrawing drawing;
  return drawing;
}
ProgressDrawing* gDrawing = nullptr;

ProgressDrawing& Drawing() {
  return gDrawing != nullptr ? *gDrawing : ServerDrawing();
}

Progress* gCurrent = nullptr;
// Cleared when that progress dies, not passed to an inner one: with B made inside A, the death of
// A leaves null, and the next progress made takes the place while B still lives.
Progress* gOutermost = nullptr;
// Every live progress, so that a link to one that dies reads its previous.
std::vector<Progress*>& Live() {
  static std::vector<Progress*> live;
  return live;
}

}  // namespace

const ProgressServices* InstallProgressServices(const ProgressServices* services) {
  const ProgressServices* const previous = gInstalled;
  gInstalled = services;
  return previous;
}

void ProgressDrawing::PumpMessages() {
  GlobalAlive();
}

ProgressDrawing* InstallProgressDrawing(ProgressDrawing* drawing) {
  ProgressDrawing* const previous = gDrawing;
  gDrawing = drawing;
  return previous;
}

Progress::Progress(Progress* previous) : previous_(previous) {
  Live().push_back(this);
}

Progress::~Progress() {
  ProgressDrawing& drawing = Drawing();
  if (createdHeadless_ && drawing.CanPresentFrames()) {
    ErrF("Should not be reached");
    // A virtual call in a destructor does not reach a derived class, so the Update run by this
    // frame is Progress's own.
    if (drawingStarted_) DrawFrame(drawing);
  }
  std::erase(Live(), this);
  // Progresses may die in any order: with A, B and C nested, the death of B links C to A, so no
  // link to a dead one is left.
  for (Progress* const other : Live()) {
    if (other->previous_ == this) other->previous_ = previous_;
  }
  if (gCurrent == this) gCurrent = previous_;
  if (gOutermost == this) gOutermost = nullptr;
}

void Progress::Redraw() {
  ProgressDrawing& drawing = Drawing();
  drawing.UpdateSound();
  if (!drawingStarted_) {
    // With a start at 10000 and a delay of 500, a redraw at 10300 gives -200 and draws nothing,
    // while one at 10500 gives 0 and draws the first frames. Sound and the message pump are served
    // either way.
    if (Services().clock() - drawStart_ >= 0) {
      DrawFirstFrames(drawing);
      drawingStarted_ = true;
    }
  } else {
    DrawFrame(drawing);
  }
  drawing.PumpMessages();
}

void Progress::DrawFirstFrames(ProgressDrawing& drawing) {
  if (firstFrame_) {
    DrawFrame(drawing);
  } else if (drawing.CanPresentFrames()) {
    drawing.PresentFirstFrame();
  } else {
    drawing.IdleStep();
  }
  DrawFrame(drawing);
  DrawFrame(drawing);
}

void Progress::DrawFrame(ProgressDrawing& drawing) {
  // Update belongs to a presented frame, so a redraw without a display sends no update event.
  if (drawing.CanPresentFrames()) {
    drawing.BeginFrame();
    Update();
    drawing.FinishAndPresentFrame();
  }
  if (drawing.HasUserInterface()) drawing.ShowLoadingScreen(firstFrame_);
}

bool Progress::IsShowing() const {
  const ProgressDrawing& drawing = Drawing();
  return Services().engineExists() && drawing.HasUserInterface() && drawing.StartupScriptRuns() &&
         drawing.LoadingScreenUp();
}

void Progress::Refresh() {
  GlobalAlive();
}

// The deadlines, the previous link and the headless mark stay as they are.
void Progress::Reset() {
  firstFrame_ = true;
  drawingStarted_ = false;
  total_ = done_ = shown_ = 0.0f;
}

void Progress::Update() {
  const ProgressDrawing& drawing = Drawing();
  // Only a user interface shows the fraction; the events go out either way,
  // for the game's scripts.
  if (drawing.HasUserInterface() && drawing.StartupScriptRuns()) {
    // Done 50 of 200 shows 0.25; without a total the shown fraction keeps its last value. The
    // quotient is not limited to 1.
    if (total_ > 0.0f) shown_ = done_ / total_;
    Services().watchdogTimeout(kProgressWatchdogTimeoutMs);
  }
  if (total_ > 0.0f) {
    Broadcast(2, done_ / total_);
  } else {
    Broadcast(3, 0.0f);
  }
}

void Progress::Finish() {
  const ProgressServices& services = Services();
  // Started at 10000 with a minimum of 2000, a finish at 11500 waits about 500 ms. The outermost
  // progress gets the refreshes even when an inner one finishes.
  while (services.clock() - minimumEnd_ < 0) {
    if (gOutermost != nullptr) {
      gOutermost->Refresh();
    } else {
      Refresh();
    }
    services.sleep(1);
  }
  ProgressDrawing& drawing = Drawing();
  if (createdHeadless_ && drawing.CanPresentFrames()) {
    if (drawingStarted_) Update();
    DrawFrame(drawing);
  }
  firstFrame_ = true;
  // Without a total the end event carries 0, which also avoids dividing by it.
  Broadcast(1, total_ > 0.0f ? done_ / total_ : 0.0f);
}

float Progress::SetRemaining(float remaining) {
  done_ = total_ - remaining;
  return done_;
}

void Progress::Start(const std::string& title, bool keep, int32_t drawDelayMs,
                     int32_t minimumDurationMs) {
  const ProgressServices& services = Services();
  Broadcast(0, 0.0f, title);
  services.watchdogTimeout(kProgressWatchdogTimeoutMs);
  // One clock reading gives both deadlines the same origin.
  const int32_t now = services.clock();
  drawStart_ = now + drawDelayMs;
  minimumEnd_ = now + minimumDurationMs;
  // The dedicated server never draws a first frame.
  if (!keep) firstFrame_ = false;
}

std::unique_ptr<Progress> CreateProgressWithTitle(bool clearFirstFrame, const std::string& title,
                                                  const std::string&, bool keep,
                                                  int32_t drawDelayMs, int32_t minimumDurationMs) {
  if (!Services().engineExists()) return nullptr;
  auto progress = std::make_unique<Progress>(gCurrent);
  progress->Reset();
  // Worked out before gCurrent is replaced below; after that it would not be null and the mark
  // would stay false.
  progress->createdHeadless_ = gCurrent == nullptr && !Drawing().CanPresentFrames();
  // Has to follow Reset, which sets the flag again. The flag survives creation only with
  // clearFirstFrame false and keep true.
  if (clearFirstFrame) progress->ClearFirstFrame();
  gCurrent = progress.get();
  progress->Start(title, keep, drawDelayMs, minimumDurationMs);
  if (gOutermost == nullptr) gOutermost = progress.get();
  // Needs the draw start that Start has set; with no delay the first frames are drawn here
  // already.
  progress->Redraw();
  return progress;
}

std::unique_ptr<Progress> CreateProgress(bool clearFirstFrame, bool keep, int32_t drawDelayMs,
                                         int32_t minimumDurationMs) {
  return CreateProgressWithTitle(clearFirstFrame, std::string(), std::string(), keep, drawDelayMs,
                                 minimumDurationMs);
}

std::unique_ptr<Progress> StartLoadingProgress(bool clearFirstFrame, const std::string& title,
                                               const std::string& secondText, bool keep,
                                               int32_t drawDelayMs, int32_t minimumDurationMs) {
  return CreateProgressWithTitle(clearFirstFrame, title, secondText, keep, drawDelayMs,
                                 minimumDurationMs);
}

Progress* CurrentProgress() {
  return gCurrent;
}

Progress* OutermostProgress() {
  return gOutermost;
}
