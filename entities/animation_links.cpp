/*
 * Keeps one installed pointer for the game clock and one for the person graph, and answers with a
 * file-local base-class object while the pointer is null, so callers get a usable reference either
 * way.
 */
#include "entities/animation_links.h"

#include <atomic>

#include "network/messages/network_object.h"

namespace {

MissingHookNotice gClockNotice{"The game clock's time of day for animations"};
MissingHookNotice gGraphNotice{"The animation graph of persons"};

AnimationClock gNoClock;
PersonAnimationGraph gNoGraph;

std::atomic<AnimationClock*> gClock{nullptr};
std::atomic<PersonAnimationGraph*> gGraph{nullptr};

template <class Link>
Link& Current(const std::atomic<Link*>& installed, Link& standIn) {
  Link* const link = installed.load(std::memory_order_acquire);
  return link != nullptr ? *link : standIn;
}

}  // namespace


float AnimationClock::TimeOfDay() const {
  gClockNotice.Report();
  return 0.5f;
}
AnimationClock& CurrentAnimationClock() { return Current(gClock, gNoClock); }
void InstallAnimationClock(AnimationClock* clock) { gClock.store(clock, std::memory_order_release); }

bool PersonAnimationGraph::GetBonePoses(const Entity&, AutoArray<Matrix4>&, AutoArray<Matrix4>&) {
  gGraphNotice.Report();
  return false;
}
PersonAnimationGraph& CurrentPersonAnimationGraph() { return Current(gGraph, gNoGraph); }
void InstallPersonAnimationGraph(PersonAnimationGraph* graph) { gGraph.store(graph, std::memory_order_release); }
