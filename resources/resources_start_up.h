#pragma once
// Start-up of the resources: the engine's resource manager module, which
// InitDevice creates first among the standard modules.

namespace zrn {

// The engine creates an IResourceManager in its resource manager slot and
// makes it the current one.
void InstallResourceManager();

}  // namespace zrn
