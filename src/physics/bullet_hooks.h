#pragma once
// Bullet's allocation and profiling hooks, pointed at the engine's memory
// functions and profiler. Installed once per process, before the first
// Bullet object, so that no block is freed by another allocator than the
// one that made it.

namespace zrn {

void InstallBulletHooks();

}  // namespace zrn
