#pragma once
// The preload lists of the main configuration: "PreloadConfig" names
// configuration classes to load completely at start-up, "PreloadTextures"
// names the textures and models to load ahead of their first use. Each list
// mirrors the configuration: a class of the list stands for the class of the
// same name, a value entry for the entry of that name, its value a flag.

#include <functional>

#include "core/strings/rstring.h"

class ParamClass;

// Where texture and model preloads go. On the dedicated server textures end
// in a preloader that does nothing; until the texture and model banks exist
// the default does nothing for either.
class TexturePreloadTarget {
 public:
  virtual ~TexturePreloadTarget() = default;
  // The name is lower case.
  virtual void PreloadTexture(const RString& name) {}
  virtual void PreloadModel(const RString& name) {}
};

// Called before each texture or model item; empty: GlobalAlive.
using PreloadKeepAlive = std::function<void()>;

// Walks the class "PreloadConfig" of the main configuration against its root.
void PreloadConfigClasses(ParamClass& mainConfig);
// Walks the class "PreloadTextures" of the main configuration against its
// root.
void PreloadTexturesAndModels(ParamClass& mainConfig, TexturePreloadTarget& target,
                              const PreloadKeepAlive& keepAlive = {});

// Lower-cases the name and hands it to the target.
void PreloadTexture(TexturePreloadTarget& target, const char* name);
void PreloadModel(TexturePreloadTarget& target, const char* name);
