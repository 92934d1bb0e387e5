#pragma once
// Resource classes: the kind of each file the resource system knows, chosen
// by the file's extension. A class is a reflected class whose properties
// are the import options of that kind of file; a file's values live in its
// meta file (meta_data.h), which the class creates. Engine formats are
// loaded as they are; source formats carry a SourceFile option and name the
// engine format importing them gives.

#include <cstdint>
#include <string>
#include <string_view>

#include "resources/counted_ref.h"
#include "resources/meta_data.h"
#include "core/zrn/module.h"

namespace zrn {

#define VORN_RESOURCE_CLASS_TYPE(ClassName, Base)                                  \
 public:                                                                           \
  static const TypeInfo kTypeInfo;                                                 \
  bool IsKindOf(const TypeInfo* type) const override {                             \
    return type == &kTypeInfo || Base::IsKindOf(type);                             \
  }                                                                                \
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }              \
  const char* GetClassName() const override { return #ClassName; }

class ResourceClass : public ReflectedClass {
  VORN_RESOURCE_CLASS_TYPE(ResourceClass, ReflectedClass)

 public:
  ResourceClass() : ResourceClass("ResourceClass") {}

  virtual bool IsPropertyEnabled(int32_t index, const BaseContainer& container) const {
    return true;
  }
  bool IsOwnedByModule() const override { return true; }
  virtual bool IsBaseClass() const { return true; }
  virtual bool IsEngineFormat() const { return true; }
  virtual bool IsNonBaseClass() const { return !IsBaseClass(); }
  // "*" matches any extension.
  virtual const char* GetExtension() const { return "*"; }
  virtual const char* GetEngineExtension() const { return "*"; }
  virtual const char* GetResourceTypeName() const { return nullptr; }
  // A text no class has.
  virtual const char* GetTextQuery() const { return nullptr; }
  virtual const char* GetImportedExtension() const {
    return IsEngineFormat() ? GetExtension() : GetEngineExtension();
  }
  CountedRef<MetaData> CreateMetaData(std::string_view name) const;

 protected:
  explicit ResourceClass(std::string name) : ReflectedClass(std::move(name)) {}
};

// An engine format: its extension is its engine and imported extension.
class EngineFormatClass : public ResourceClass {
 public:
  bool IsBaseClass() const override { return false; }
  const char* GetExtension() const override { return extension_; }
  const char* GetEngineExtension() const override { return extension_; }
  const char* GetResourceTypeName() const override { return typeName_; }

 protected:
  EngineFormatClass(std::string name, const char* extension, const char* typeName)
      : ResourceClass(std::move(name)), extension_(extension), typeName_(typeName) {}

 private:
  const char* extension_;
  const char* typeName_;
};

class SourceResourceClass : public ResourceClass {
  VORN_RESOURCE_CLASS_TYPE(SourceResourceClass, ResourceClass)

 public:
  SourceResourceClass() : SourceResourceClass("SourceResourceClass", "*", "*", nullptr) {}

  bool IsBaseClass() const override { return extension_[0] == '*'; }
  bool IsEngineFormat() const override { return false; }
  const char* GetExtension() const override { return extension_; }
  const char* GetEngineExtension() const override { return engineExtension_; }
  const char* GetResourceTypeName() const override { return typeName_; }
  int32_t SourceFileIndex() const { return sourceFile_; }

 protected:
  SourceResourceClass(std::string name, const char* extension, const char* engineExtension,
                      const char* typeName);

 private:
  const char* extension_;
  const char* engineExtension_;
  const char* typeName_;
  int32_t sourceFile_;
};

// The images: every one becomes an "edds" texture with the same options.
class SourceTextureClass : public SourceResourceClass {
  VORN_RESOURCE_CLASS_TYPE(SourceTextureClass, SourceResourceClass)

 public:
  // Normalize, MipMapFunction and MipMapFilter only while GenerateMips
  // reads true (unset counts as true).
  bool IsPropertyEnabled(int32_t index, const BaseContainer& container) const override;
  int32_t TargetFormatIndex() const { return targetFormat_; }
  int32_t GenerateMipsIndex() const { return generateMips_; }

 protected:
  SourceTextureClass(std::string name, const char* extension);

 private:
  int32_t targetFormat_;
  int32_t formatCompress_;
  int32_t compressTreshold_;
  int32_t removeMips_;
  int32_t conversion_;
  int32_t swizzling_;
  int32_t containsMips_;
  int32_t generateMips_;
  int32_t normalize_;
  int32_t mipMapFunction_;
  int32_t mipMapFilter_;
  int32_t tiledTexture_;
};

#define VORN_TEXTURE_CLASS(ClassName, extension)                               \
  class ClassName final : public SourceTextureClass {                          \
    VORN_RESOURCE_CLASS_TYPE(ClassName, SourceTextureClass)                    \
   public:                                                                     \
    ClassName() : SourceTextureClass(#ClassName, extension) {}                 \
  };
VORN_TEXTURE_CLASS(DDSResourceClass, "dds")
VORN_TEXTURE_CLASS(TGAResourceClass, "tga")
VORN_TEXTURE_CLASS(PNGResourceClass, "png")
VORN_TEXTURE_CLASS(JPGResourceClass, "jpg")
VORN_TEXTURE_CLASS(TIFFResourceClass, "tiff")
#undef VORN_TEXTURE_CLASS

class TXOResourceClass : public SourceResourceClass {
  VORN_RESOURCE_CLASS_TYPE(TXOResourceClass, SourceResourceClass)

 public:
  TXOResourceClass() : TXOResourceClass("TXOResourceClass", "txo") {}

 protected:
  TXOResourceClass(std::string name, const char* extension);
};

class FBXResourceClass final : public TXOResourceClass {
  VORN_RESOURCE_CLASS_TYPE(FBXResourceClass, TXOResourceClass)

 public:
  FBXResourceClass();
  // Importing gives a "txo" file, which becomes the "xob" mesh.
  const char* GetImportedExtension() const override { return "txo"; }
};

class TXAResourceClass final : public SourceResourceClass {
  VORN_RESOURCE_CLASS_TYPE(TXAResourceClass, SourceResourceClass)

 public:
  TXAResourceClass();
};

class WAVResourceClass final : public SourceResourceClass {
  VORN_RESOURCE_CLASS_TYPE(WAVResourceClass, SourceResourceClass)

 public:
  WAVResourceClass();
};

// The engine formats. XOB, EDDS and ANM also answer IsNonBaseClass false.
class XOBResourceClass final : public EngineFormatClass {
  VORN_RESOURCE_CLASS_TYPE(XOBResourceClass, ResourceClass)

 public:
  XOBResourceClass() : EngineFormatClass("XOBResourceClass", "xob", "MeshObject") {}
  bool IsNonBaseClass() const override { return false; }
};

class EDDSResourceClass final : public EngineFormatClass {
  VORN_RESOURCE_CLASS_TYPE(EDDSResourceClass, ResourceClass)

 public:
  EDDSResourceClass() : EngineFormatClass("EDDSResourceClass", "edds", "Texture") {}
  bool IsNonBaseClass() const override { return false; }
};

class ANMResourceClass final : public EngineFormatClass {
  VORN_RESOURCE_CLASS_TYPE(ANMResourceClass, ResourceClass)

 public:
  ANMResourceClass();
  bool IsNonBaseClass() const override { return false; }
};

// EMAT, PTC and OGG have one placeholder option.
#define VORN_PLACEHOLDER_CLASS(ClassName, extension, typeName)                 \
  class ClassName final : public EngineFormatClass {                           \
    VORN_RESOURCE_CLASS_TYPE(ClassName, ResourceClass)                         \
   public:                                                                     \
    ClassName();                                                               \
  };
VORN_PLACEHOLDER_CLASS(EMATResourceClass, "emat", "Material")
VORN_PLACEHOLDER_CLASS(PTCResourceClass, "ptc", "ParticleEffect")
VORN_PLACEHOLDER_CLASS(OGGResourceClass, "ogg", "Sound")
#undef VORN_PLACEHOLDER_CLASS

class FNTResourceClass final : public EngineFormatClass {
  VORN_RESOURCE_CLASS_TYPE(FNTResourceClass, ResourceClass)

 public:
  FNTResourceClass() : EngineFormatClass("FNTResourceClass", "fnt", "Font") {}
};

#undef VORN_RESOURCE_CLASS_TYPE

// One element of the MaterialAssigns option: not a resource class.
class MaterialAssignClass final : public ReflectedClass {
 public:
  static const TypeInfo kTypeInfo;

  MaterialAssignClass();
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || ReflectedClass::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "MaterialAssignClass"; }
  bool IsOwnedByModule() const override { return true; }
};

// Whether the extension matches the pattern: ASCII case-insensitive, "*"
// any run of characters, "?" any one character except ".".
bool ResourceExtensionMatches(const char* pattern, const char* extension);

}  // namespace zrn

namespace zrn {

// Registers the meta-file class, the material assignment class and one of
// each resource class in the module (which owns them), in the order the
// resource manager gives them, "ResourceClass" last.
void RegisterResourceClasses(Module& module);

}  // namespace zrn
