#include "entities/animation_links.h"

#include <atomic>

#include "network/messages/network_object.h"

namespace {

MissingHookNotice gMatricesNotice{"The model animations' matrices"};
MissingHookNotice gClockNotice{"The game clock's time of day for animations"};
MissingHookNotice gGraphNotice{"The animation graph of persons"};

AnimationMatrices gNoMatrices;
AnimationClock gNoClock;
PersonAnimationGraph gNoGraph;

std::atomic<AnimationMatrices*> gMatrices{nullptr};
std::atomic<AnimationClock*> gClock{nullptr};
std::atomic<PersonAnimationGraph*> gGraph{nullptr};

template <class Link>
Link& Current(const std::atomic<Link*>& installed, Link& standIn) {
  Link* const link = installed.load(std::memory_order_acquire);
  return link != nullptr ? *link : standIn;
}

}  // namespace

Matrix4 AnimationMatrices::Matrix(const AnimationRecord&, const LODShape&, int32_t, float) {
  gMatricesNotice.Report();
  return kIdentityMatrix4;
}
void AnimationMatrices::ApplySkinning(AnimationContext&, const Shape&, const AutoArray<Matrix4>&) {
  gMatricesNotice.Report();
}
AnimationMatrices& CurrentAnimationMatrices() { return Current(gMatrices, gNoMatrices); }
void InstallAnimationMatrices(AnimationMatrices* matrices) { gMatrices.store(matrices, std::memory_order_release); }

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
