#pragma once
// The landscape world a render-target widget may show. The dedicated
// server draws nothing: GetLandscapeWorld() answers null unless a world
// registers itself.

namespace zrn {

class LandscapeWorld;

LandscapeWorld* GetLandscapeWorld();
void SetLandscapeWorld(LandscapeWorld* world);

}  // namespace zrn
