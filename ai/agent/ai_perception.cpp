/*
 * Holds two process-wide slots, one for the senses and one for the target looks, and a shared
 * default object for each. Nothing here deletes an installed object, so it must outlive its use by
 * the readers.
 */
#include "ai/agent/ai_perception.h"

#include <atomic>

#include "ai/agent/target_looks.h"

namespace zrn {
namespace ai_perception {

std::atomic<AIPerception*> gInstalledPerception{nullptr};
std::atomic<AITargetLooks*> gInstalledLooks{nullptr};

}  // namespace ai_perception

AIPerception& AbsentPerception() {
  static AIPerception absent;
  return absent;
}

// The exchange pairs with the acquire load in InstalledAIPerception, so a thread that reads the
// new pointer also sees the object's earlier writes.
AIPerception* InstallAIPerception(AIPerception* perception) {
  return ai_perception::gInstalledPerception.exchange(perception, std::memory_order_acq_rel);
}

AIPerception* InstalledAIPerception() { return ai_perception::gInstalledPerception.load(std::memory_order_acquire); }

AITargetLooks& PlainTargetLooks() {
  static AITargetLooks plain;
  return plain;
}

AITargetLooks* InstallAITargetLooks(AITargetLooks* looks) {
  return ai_perception::gInstalledLooks.exchange(looks, std::memory_order_acq_rel);
}

AITargetLooks* InstalledAITargetLooks() { return ai_perception::gInstalledLooks.load(std::memory_order_acquire); }

}  // namespace zrn
