#pragma once
// The program-wide core textures and default materials: what effects,
// objects, models and the scene look up by index instead of by name. Both
// are made once at start-up, after the World (the UI images too on the
// server, which has no pixels for any of them), and let go at shutdown.
//
// Core texture 0 stays empty, 1 to 44 are named by "CfgCoreData",
// "CfgInGameUI", "CfgWrapperUI" and "CfgWorlds"; later entries are textures
// the UI asked for by name. Names that leave the data load nothing.

#include <cstdint>

#include "core/ref_count.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

inline constexpr int32_t kCoreTextureCount = 45;
inline constexpr int32_t kDefaultMaterialCount = 6;
// CoreTextureByName lists at most so many textures beyond the fixed ones.
inline constexpr int32_t kMaxNamedCoreTextures = 1024;

// The six default materials, then the core textures (1 to 6 always, 7 to 44
// with loadAll). A second call makes the materials again and keeps the
// textures.
void InitCoreData(bool loadAll);
// Empties both sets and the material bank's cache (oldest first, each
// material also leaving the bank's map).
void ReleaseCoreData();

// Null for an index outside the set.
TexMaterial* DefaultMaterial(int32_t index);
Texture* CoreTexture(int32_t index);
int32_t CoreTextureCount();
// Core texture 4, "textureDefault"; null before start-up.
Texture* DefaultCoreTexture();
// The listed texture of the name, else the name loaded and appended (while
// the list has room; later ones are loaded, not listed, with one line).
Ref<Texture> CoreTextureByName(const char* name);

// The flare mask name of one number: the pattern's single integer
// conversion ("%d", with flags and width) replaced by it; false for a
// pattern with none or more than one conversion, or another one.
bool ExpandFlareMask(const char* pattern, int32_t number, std::string& out);
