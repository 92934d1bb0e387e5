/*
 * Swaps the recorders in for the process-wide seams and back out again, and supplies the small
 * helpers tests use to name events and run a frame. Each Install call hands back the pointer it
 * replaced, which the destructor reinstalls.
 */
#include "tests/world/world_fixture.h"

#include <sstream>

namespace vorn::test {

std::string Event(const char* name, double value) {
  std::ostringstream text;
  // Default stream formatting keeps six significant digits, so 0.05f, slightly off once widened to
  // double, still gives "name:0.05".
  text << name << ':' << value;
  return text.str();
}

WorldSeams::WorldSeams()
    : previousNetwork_(InstallWorldNetwork(&network)),
      previousHost_(InstallWorldScriptHost(&host)),
      previousAI_(InstallWorldAI(&ai)),
      previousScene_(InstallWorldScene(&scene)),
      previousEconomy_(InstallWorldEconomy(&economy)),
      previousSounds_(InstallWorldSounds(&sounds)),
      previousGameTime_(GlobalGameTime),
      previousGlobals_(TheWorldFrameGlobals()) {
  InstallSoundScene(&sound);
  ResetAppFlags();
}

WorldSeams::~WorldSeams() {
  // The sound scene has no saved predecessor, so it goes back to none.
  InstallSoundScene(nullptr);
  InstallWorldNetwork(previousNetwork_);
  InstallWorldScriptHost(previousHost_);
  InstallWorldAI(previousAI_);
  InstallWorldScene(previousScene_);
  InstallWorldEconomy(previousEconomy_);
  InstallWorldSounds(previousSounds_);
  GlobalGameTime = previousGameTime_;
  TheWorldFrameGlobals() = previousGlobals_;
  ResetAppFlags();
}

void RunFrame(World& world, float deltaT) {
  bool draw = false;
  bool drawScene = false;
  world.Simulate(deltaT, draw, drawScene);
}

}  // namespace vorn::test
