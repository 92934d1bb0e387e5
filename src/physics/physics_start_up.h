#pragma once
// Start-up of the physics: the engine's physics manager module is the
// Bullet manager.

namespace zrn {

// The engine creates a BulletManager in its physics manager slot; from then
// on GetPhysicsManager answers it.
void InstallPhysicsManager();

}  // namespace zrn
