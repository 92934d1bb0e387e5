#include "ai/agent/ai_perception.h"

#include "ai/agent/target_looks.h"

namespace zrn {

AIPerception& AbsentPerception() {
  static AIPerception absent;
  return absent;
}

AITargetLooks& PlainTargetLooks() {
  static AITargetLooks plain;
  return plain;
}

}  // namespace zrn
