#include "world/world_frame_globals.h"

WorldFrameGlobals& TheWorldFrameGlobals() {
  static WorldFrameGlobals globals;
  return globals;
}

float SetScriptBudget(float seconds) {
  WorldFrameGlobals& globals = TheWorldFrameGlobals();
  const float previous = globals.scriptBudget;
  globals.scriptBudget = seconds;
  return previous;
}
