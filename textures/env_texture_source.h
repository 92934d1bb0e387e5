#pragma once
// Where a material stage that shows the world's environment map finds it:
// the terrain world (a layer above) installs its answer at start-up. Without
// one there is no environment texture.

class Texture;

// The world's environment texture, null when there is none; no reference
// is added.
using EnvTextureSource = Texture* (*)();
// Installs the source (null: none) and returns the one installed before.
EnvTextureSource InstallEnvTextureSource(EnvTextureSource source);
Texture* WorldEnvTexture();
