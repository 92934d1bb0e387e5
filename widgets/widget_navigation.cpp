// Controller input: changes of the held controls become controller events
// for the focused widget (or the active window), and the active window moves
// the focus along the four directions, by named neighbours first, then to
// the nearest control in that direction, then around to the far side.

#include <cmath>
#include <limits>

#include "widgets/widget_manager.h"

namespace zrn {
namespace {

// The button loop in OnControllerInput runs over bits 1 to 11 of the mask, so bit 0 is not looked
// at.
constexpr int32_t kFirstControl = 1;
constexpr int32_t kLastControl = 11;
// This is the same number as kLastControl. One call can therefore send control 11 twice: with 1 or
// 0 for a changed bit, and then with the analogue value.
constexpr int32_t kAnalogueControl = 11;

struct Edges {
  float left, right, top, bottom;
};

Edges EdgesOf(const WidgetRect& rect) {
  return {rect.x, rect.x + rect.w, rect.y, rect.y + rect.h};
}

// The search of the nearest control in one direction below a window.
struct GeometricSearch {
  Edges origin;
  const Widget* excluded;
  int32_t dx, dy;
  float unitX, unitY;
  // The least cosine between the wanted direction and the gap to a candidate: 0.999 allows about
  // 2.6 degrees, 0.7 about 45.
  float threshold;
  float bestScore = std::numeric_limits<float>::lowest();
  float bestGapX = std::numeric_limits<float>::max();
  float bestGapY = std::numeric_limits<float>::max();
  Widget* best = nullptr;

  // Overlapping (or touching) ranges have no gap.
  static float Gap(float originLow, float originHigh, float low, float high) {
    // The gap is signed, so it also tells the side. For an origin of 10 to 20, a candidate at 30
    // to 40 gives 10 and one at 0 to 5 gives -5.
    if (low <= originHigh && high >= originLow) return 0.0f;
    return low > originHigh ? low - originHigh : high - originLow;
  }

  // Only the left or top edges are compared, and strictly: a control whose left edge lines up with
  // the origin's is neither to its left nor to its right.
  bool InDirection(const Edges& candidate) const {
    if (dx > 0 && !(candidate.left > origin.left)) return false;
    if (dx < 0 && !(candidate.left < origin.left)) return false;
    if (dy > 0 && !(candidate.top > origin.top)) return false;
    if (dy < 0 && !(candidate.top < origin.top)) return false;
    return true;
  }

  void Score(Widget& candidate) {
    const Edges edges = EdgesOf(candidate.GetRect());
    const float gapY = Gap(origin.top, origin.bottom, edges.top, edges.bottom);
    const float gapX = Gap(origin.left, origin.right, edges.left, edges.right);
    if (!InDirection(edges)) return;
    float score = 1.0f;
    // Controls that overlap the origin on both axes keep the full score of 1, which also avoids
    // dividing by a length of zero.
    if (gapX != 0.0f || gapY != 0.0f) {
      const float length = std::sqrt(gapX * gapX + gapY * gapY);
      // The cosine of the angle between the gap and the direction. Moving down with gaps of 30 and
      // 40, the length is 50 and the score 0.8, which passes 0.7 but not 0.999.
      score = (gapX / length) * unitX + (gapY / length) * unitY;
    }
    if (score < threshold) return;
    const float distance = std::hypot(gapX, gapY);
    const float bestDistance = std::hypot(bestGapX, bestGapY);
    // Either a better angle or a shorter distance replaces the last accepted candidate, so the
    // order of the visit can matter. On a tie in both, the earlier one stays.
    if (score > bestScore || distance < bestDistance) {
      bestScore = score;
      bestGapX = std::abs(gapX);
      bestGapY = std::abs(gapY);
      best = &candidate;
    }
  }

  // Depth first below the window; hidden and disabled subtrees are skipped.
  void Visit(Widget& parent) {
    for (Widget* child = parent.GetChildren(); child != nullptr; child = child->GetSibling()) {
      if (!child->IsVisible() || (child->GetFlags() & DISABLED) != 0) continue;
      // A control that fails this test is only left unscored; its children are still visited
      // below.
      if (child != excluded && child->IsControlClass() && (child->GetFlags() & NOFOCUS) == 0) {
        Score(*child);
      }
      Visit(*child);
    }
  }
};

Widget* SearchGeometrically(Widget& window, const Edges& origin, const Widget* current, int32_t dx,
                            int32_t dy, float threshold) {
  const float length = std::sqrt(static_cast<float>(dx * dx + dy * dy));
  GeometricSearch search{origin,
                         current,
                         dx,
                         dy,
                         length > 0.0f ? static_cast<float>(dx) / length : 0.0f,
                         length > 0.0f ? static_cast<float>(dy) / length : 0.0f,
                         threshold};
  search.Visit(window);
  return search.best;
}

const char* NeighbourName(const Widget& widget, int32_t dx, int32_t dy) {
  if (dx < 0) return widget.GetNextLeft();
  if (dx > 0) return widget.GetNextRight();
  if (dy < 0) return widget.GetNextUp();
  if (dy > 0) return widget.GetNextDown();
  return nullptr;
}

// The geometric search skips hidden subtrees on its way down. A widget found by name had no such
// walk, so its whole hierarchy is asked here.
bool Focusable(const Widget& widget) {
  return widget.IsVisibleHierarchy() && (widget.GetFlags() & (DISABLED | NOFOCUS)) == 0;
}

}  // namespace

void WidgetManager::OnControllerInput(uint32_t buttons, int32_t value) {
  const std::lock_guard<TreeMutex> guard(lock_);
  Widget* target = focus_.Get();
  if (target == nullptr) target = activeWindow_.Get();
  if (target == nullptr) return;
  BeginDispatch();
  const WidgetRef targetRef(target);
  for (int32_t control = kFirstControl; control <= kLastControl; ++control) {
    const uint32_t bit = 1u << control;
    const bool held = (controllerButtons_ & bit) != 0;
    const bool now = (buttons & bit) != 0;
    if (now == held) continue;
    // The bit is flipped even when the receiver is gone, and before the event is sent, so the
    // stored state matches what has been handled.
    controllerButtons_ ^= bit;
    // A handler may destroy the target, so the weak reference is read again before each event.
    if (Widget* receiver = targetRef.Get()) {
      WidgetEventController event(receiver);
      event.control = control;
      event.value = now ? 1 : 0;
      receiver->SendEvent(event);
    }
  }
  // A value of -1 means there is no analogue input to send.
  if (value != -1) {
    if (Widget* receiver = targetRef.Get()) {
      WidgetEventController event(receiver);
      event.control = kAnalogueControl;
      event.value = value;
      receiver->SendEvent(event);
    }
  }
  EndDispatch();
}

Widget* WidgetManager::FindNext(Widget* window, Widget* current, int32_t dx, int32_t dy) {
  if (window == nullptr || current == nullptr) return nullptr;
  const std::lock_guard<TreeMutex> guard(lock_);
  // Named neighbours, followed through the ones that cannot take the focus;
  // the walk ends at most after every widget of the window was named once.
  Widget* at = current;
  // The checks below catch a chain that returns to the start or names itself. A loop such as B to
  // C to B, entered from A, is ended by this count.
  for (size_t steps = widgets_.size() + 1; steps > 0; --steps) {
    const char* const name = NeighbourName(*at, dx, dy);
    if (name == nullptr || *name == '\0') break;
    Widget* const named = FindAnyWidget(window, name);
    if (named != nullptr && Focusable(*named)) return named;
    if (named == nullptr || named == current || named == at) break;
    at = named;
  }
  const Edges origin = EdgesOf(current->GetRect());
  // Controls almost straight ahead are preferred; the wider cone is tried only when the first pass
  // finds none.
  for (const float threshold : {0.999f, 0.7f}) {
    if (Widget* found = SearchGeometrically(*window, origin, current, dx, dy, threshold)) {
      return found;
    }
  }
  const Edges frame = EdgesOf(window->GetRect());
  // The origin shrinks to a line on the opposite side of the window, keeping its extent on the
  // other axis. Moving down in a window from 0 to 600, top and bottom both become 0, and controls
  // with a top above 0 in value qualify.
  Edges wrapped = origin;
  if (dy < 0) wrapped.top = wrapped.bottom = frame.bottom;
  if (dy > 0) wrapped.top = wrapped.bottom = frame.top;
  if (dx < 0) wrapped.left = wrapped.right = frame.right;
  if (dx > 0) wrapped.left = wrapped.right = frame.left;
  return SearchGeometrically(*window, wrapped, current, dx, dy, 0.7f);
}

bool Widget::OnController(const WidgetEventController& event) {
  WidgetManager* const manager = manager_;
  if (manager == nullptr || (flags_ & DISABLED) != 0) return false;
  // Held from reading the focus until it is set, so the neighbour is searched from the widget that
  // still has the focus.
  WidgetLock lock(manager);
  Widget* const focus = manager->GetFocus();
  if (focus == nullptr || manager->GetActiveWindow() != this || event.value != 1) return false;
  int32_t dx = 0;
  int32_t dy = 0;
  // Controls 3 to 6 are left, right, up and down, with y growing downwards. Others, the analogue
  // control included, do not move the focus.
  switch (event.control) {
    case 3:
      dx = -1;
      break;
    case 4:
      dx = 1;
      break;
    case 5:
      dy = -1;
      break;
    case 6:
      dy = 1;
      break;
    default:
      return false;
  }
  Widget* const next = manager->FindNext(this, focus, dx, dy);
  if (next == nullptr) return false;
  manager->SetFocus(next, false);
  return true;
}

}  // namespace zrn
