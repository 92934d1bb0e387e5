/*
 * Builds the reflected classes that describe the import options of resource files. Constructors
 * pass their options to AddOption, which adds a variable and returns its index; base constructors
 * run first, so a derived class's options follow the inherited ones. CreateMetaData makes property
 * sets against these classes, and ReadMetaFile can find them by name once RegisterResourceClasses
 * has run. A small wildcard matcher compares extensions with patterns.
 */
#include "resources/resource_classes.h"

#include <memory>

#include "core/zrn/module.h"

namespace zrn {
namespace {

constexpr int32_t kOptionInt = kPropertyInt;
constexpr int32_t kOptionBool = kPropertyBool;
constexpr int32_t kOptionString = kPropertyString;
constexpr int32_t kOptionName = kPropertyResourceName;
constexpr int32_t kOptionObjects = kPropertyArray + kPropertyObject;

// Returns the index the class gave the variable. What the range text holds varies with the editor:
// "0 14 1" beside a slider, an extension such as "emat" beside a resource picker. A null default,
// range or description means the option has none.
int32_t AddOption(ReflectedClass& reflected, int32_t type, const char* key, const char* defaultText,
                  const char* editor, const char* range, const char* description,
                  const PropertyChoice* choices = nullptr) {
  return reflected.AddVariable(
      BaseVariableDef(type, key, 0, defaultText, editor, range, description, choices, 0));
}

// Choice lists as stored: each name with the value a text of that name
// stores, which is not its position.
constexpr PropertyChoice kTargetFormats[] = {{"MarrowinDDS", nullptr, 0},
                                             {"DirectXDDS", nullptr, 1},
                                             {"MarrowinDDS_LZ0", nullptr, 2},
                                             {"MarrowinDDS_LZ4", nullptr, 3},
                                             {nullptr, nullptr, 0}};
constexpr PropertyChoice kFormatCompressions[] = {{"Copy", nullptr, 0},
                                                  {"Fastest", nullptr, 1},
                                                  {"Medium", nullptr, 2},
                                                  {"Best", nullptr, 3},
                                                  {nullptr, nullptr, 0}};
// Here the two orders part: "Alpha" stands third but stores 5, and "RedHQCompression" stands fifth
// but stores 2. Moving a line keeps stored values valid; changing its number does not.
constexpr PropertyChoice kConversions[] = {{"None", nullptr, 0},
                                           {"DXTCompression", nullptr, 1},
                                           {"Alpha", nullptr, 5},
                                           {"Red", nullptr, 6},
                                           {"RedHQCompression", nullptr, 2},
                                           {"RedGreen", nullptr, 4},
                                           {"RedGreenHQCompression", nullptr, 3},
                                           {nullptr, nullptr, 0}};
constexpr PropertyChoice kSwizzlings[] = {{"None", nullptr, 0},
                                          {"TerrainLayerTexture", nullptr, 1},
                                          {"TerrainSuperTexture", nullptr, 2},
                                          {"SMDIToGS", nullptr, 3},
                                          {"OBS_NormalMapGA", nullptr, 4},
                                          {"OBS_NormalSpecularMapGBA", nullptr, 5},
                                          {"OBS_NormalSpecularMapXYZS", nullptr, 6},
                                          {"OBS_AmbientSpecularMapGA", nullptr, 7},
                                          {"OBS_ColorNoise", nullptr, 8},
                                          {nullptr, nullptr, 0}};
constexpr PropertyChoice kMipMapFunctions[] = {{"Filter", nullptr, 0},
                                               {"Normalize", nullptr, 1},
                                               {"ColorNoise", nullptr, 2},
                                               {nullptr, nullptr, 0}};
constexpr PropertyChoice kMipMapFilters[] = {{"Box", nullptr, 0},
                                             {"Triangle", nullptr, 1},
                                             {"Kaiser", nullptr, 2},
                                             {nullptr, nullptr, 0}};
constexpr PropertyChoice kSoundFormats[] = {{"PCM", nullptr, 0},   {"ADPCM", nullptr, 1},
                                            {"XMA2", nullptr, 2},  {"ATRAC", nullptr, 3},
                                            {"MP3", nullptr, 4},   {nullptr, nullptr, 0}};

// Folds ASCII letters only and ignores the locale: 'Q', 81, becomes 'q', 113, while bytes from 128
// up pass unchanged. The cast to unsigned keeps such bytes positive where char is signed.
unsigned char FoldExtensionChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

}  // namespace

// IsKindOf compares the addresses of these objects, so the address, not the text, tells types
// apart.
const TypeInfo ResourceClass::kTypeInfo{"ResourceClass"};
const TypeInfo SourceResourceClass::kTypeInfo{"SourceResourceClass"};
const TypeInfo SourceTextureClass::kTypeInfo{"SourceTextureClass"};
const TypeInfo DDSResourceClass::kTypeInfo{"DDSResourceClass"};
const TypeInfo TGAResourceClass::kTypeInfo{"TGAResourceClass"};
const TypeInfo PNGResourceClass::kTypeInfo{"PNGResourceClass"};
const TypeInfo JPGResourceClass::kTypeInfo{"JPGResourceClass"};
const TypeInfo TIFFResourceClass::kTypeInfo{"TIFFResourceClass"};
const TypeInfo TXOResourceClass::kTypeInfo{"TXOResourceClass"};
const TypeInfo FBXResourceClass::kTypeInfo{"FBXResourceClass"};
const TypeInfo TXAResourceClass::kTypeInfo{"TXAResourceClass"};
const TypeInfo WAVResourceClass::kTypeInfo{"WAVResourceClass"};
const TypeInfo XOBResourceClass::kTypeInfo{"XOBResourceClass"};
const TypeInfo EDDSResourceClass::kTypeInfo{"EDDSResourceClass"};
const TypeInfo ANMResourceClass::kTypeInfo{"ANMResourceClass"};
const TypeInfo EMATResourceClass::kTypeInfo{"EMATResourceClass"};
const TypeInfo PTCResourceClass::kTypeInfo{"PTCResourceClass"};
const TypeInfo OGGResourceClass::kTypeInfo{"OGGResourceClass"};
const TypeInfo FNTResourceClass::kTypeInfo{"FNTResourceClass"};
const TypeInfo MaterialAssignClass::kTypeInfo{"MaterialAssignClass"};

// Passing this gives the set the class the call was made on: called on an FBXResourceClass, it
// carries the FBX options too.
CountedRef<MetaData> ResourceClass::CreateMetaData(std::string_view name) const {
  return CountedRef<MetaData>::Adopt(new MetaData(this, name));
}

// Pairs a source extension with the extension and type name of its engine format, such as fbx with
// xob and MeshObject.
SourceResourceClass::SourceResourceClass(std::string name, const char* extension,
                                         const char* engineExtension, const char* typeName)
    : ResourceClass(std::move(name)),
      extension_(extension),
      engineExtension_(engineExtension),
      typeName_(typeName) {
  // Added in the base constructor, so SourceFile gets its index before the options of a derived
  // class.
  sourceFile_ = AddOption(*this, kOptionString, "SourceFile", nullptr, "fileeditbox", nullptr,
                          "Source file path");
}

// The engine side is fixed: whatever extension a derived class passes, it is paired with edds and
// Texture.
SourceTextureClass::SourceTextureClass(std::string name, const char* extension)
    : SourceResourceClass(std::move(name), extension, "edds", "Texture") {
  // The indices are kept because IsPropertyEnabled compares some of them, so options can be
  // reordered without touching that method.
  targetFormat_ = AddOption(*this, kOptionInt, "TargetFormat", "0", "combobox", nullptr,
                            "Target format", kTargetFormats);
  formatCompress_ = AddOption(*this, kOptionInt, "FormatCompress", "1", "combobox", "0 3 1",
                              "Compression level for ZRN texture container", kFormatCompressions);
  compressTreshold_ = AddOption(
      *this, kOptionInt, "CompressTreshold", "80", "slider", "0 100 1",
      "Compression (ZLIB,LZO) treshold in percents, if compresssion ratio is bigger then "
      "uncompressed version is used");
  removeMips_ =
      AddOption(*this, kOptionInt, "RemoveMips", "0", "slider", "0 14 1", "Remove mipmaps");
  conversion_ = AddOption(*this, kOptionInt, "Conversion", "0", "combobox", nullptr,
                          "Conversion from RGBA into specific format of channels", kConversions);
  swizzling_ = AddOption(*this, kOptionInt, "Swizzling", "0", "combobox", nullptr,
                         "Swizzling of channels", kSwizzlings);
  containsMips_ = AddOption(*this, kOptionBool, "ContainsMips", "false", "checkbox", nullptr,
                            "Contains mipmaps");
  // This default has to agree with the fallback in IsPropertyEnabled, which is also true.
  generateMips_ = AddOption(*this, kOptionBool, "GenerateMips", "true", "checkbox", nullptr,
                            "Generate mipmaps");
  normalize_ = AddOption(*this, kOptionBool, "Normalize", "false", "checkbox", nullptr,
                         "Normalize main mipmap");
  mipMapFunction_ = AddOption(*this, kOptionInt, "MipMapFunction", "0", "combobox", nullptr,
                              "MipMap downsize function", kMipMapFunctions);
  mipMapFilter_ = AddOption(*this, kOptionInt, "MipMapFilter", "0", "combobox", nullptr,
                            "Filter fo mipmap generation", kMipMapFilters);
  tiledTexture_ = AddOption(*this, kOptionBool, "TiledTexture", "true", "checkbox", nullptr,
                            "Tiled texture (affects mipmaps generation)");
}

// Three options depend on GenerateMips. With it false, Normalize, MipMapFunction and MipMapFilter
// are disabled, while TiledTexture, SourceFile and the others stay enabled.
bool SourceTextureClass::IsPropertyEnabled(int32_t index, const BaseContainer& container) const {
  if (index != normalize_ && index != mipMapFunction_ && index != mipMapFilter_) return true;
  return container.GetBool(generateMips_, true);
}

// Takes a name and extension because FBXResourceClass builds on it and inherits the options below.
// The indices are dropped, as nothing here asks for these options by number.
TXOResourceClass::TXOResourceClass(std::string name, const char* extension)
    : SourceResourceClass(std::move(name), extension, "xob", "MeshObject") {
  AddOption(*this, kOptionBool, "MergeMeshes", "true", "checkbox", nullptr, "Merge meshes");
  AddOption(*this, kOptionBool, "ExportSkinning", "false", "checkbox", nullptr,
            "Export skinning info");
  AddOption(*this, kOptionBool, "ExportSceneHierarchy", "false", "checkbox", nullptr,
            "Export scene hierarchy");
  AddOption(*this, kOptionInt, "MaxInstancies", "0", "slider", "0 56 1", "Max instancies count");
  AddOption(*this, kOptionInt, "RemoveLods", "0", "slider", "0 9 1", nullptr);
  AddOption(*this, kOptionBool, "NoOptimize", "false", "checkbox", nullptr,
            "Skip topology optimization");
  AddOption(*this, kOptionObjects, "MaterialAssigns", nullptr, "resourceAssignArray", "emat",
            "Material assignments");
}

FBXResourceClass::FBXResourceClass() : TXOResourceClass("FBXResourceClass", "fbx") {
  AddOption(*this, kOptionBool, "Modify material names", "true", "checkbox", nullptr,
            "Modify \"_\" to \"/\" in material names");
}

TXAResourceClass::TXAResourceClass()
    : SourceResourceClass("TXAResourceClass", "txa", "anm", "Animation") {
  AddOption(*this, kOptionBool, "Optimize", "false", "checkbox", nullptr, "Export scene hierarchy");
}

// The default format "0" is PCM in kSoundFormats. Quality runs to 100 here but to 9 in
// ANMResourceClass, so values do not carry over between the two.
WAVResourceClass::WAVResourceClass()
    : SourceResourceClass("WAVResourceClass", "wav", "ogg", "Sound") {
  AddOption(*this, kOptionInt, "format", "0", "combobox", nullptr, "Target format", kSoundFormats);
  AddOption(*this, kOptionInt, "quality", "0", "slider", "0 100 1", "Compression quality");
  AddOption(*this, kOptionBool, "fixLoop", "false", "checkbox", nullptr,
            "Fix loop for XMA/ATRAC samples");
}

ANMResourceClass::ANMResourceClass() : EngineFormatClass("ANMResourceClass", "anm", "Animation") {
  AddOption(*this, kOptionInt, "Quality", "0", "slider", "0 9 1", "Compression quality");
}

// #ClassName turns the class's own identifier into its reflected name, so the two cannot differ.
// The first use below gives "EMATResourceClass" with the extension emat and the type Material.
#define VORN_PLACEHOLDER_CLASS(ClassName, extension, typeName)                          \
  ClassName::ClassName() : EngineFormatClass(#ClassName, extension, typeName) {         \
    AddOption(*this, kOptionInt, "PlaceHolderParam", "0", "slider", "0 5 1",            \
              "Placeholder param for testing");                                         \
  }
VORN_PLACEHOLDER_CLASS(EMATResourceClass, "emat", "Material")
VORN_PLACEHOLDER_CLASS(PTCResourceClass, "ptc", "ParticleEffect")
VORN_PLACEHOLDER_CLASS(OGGResourceClass, "ogg", "Sound")
#undef VORN_PLACEHOLDER_CLASS

MaterialAssignClass::MaterialAssignClass() : ReflectedClass("MaterialAssignClass") {
  AddOption(*this, kOptionString, "SourceMaterial", "none", "editbox", nullptr,
            "Original material from the source file");
  AddOption(*this, kOptionName, "AssignedMaterial", nullptr, "resourceNamePicker", "emat",
            "Assigned engine material");
}

// Matches a whole extension against a pattern, ignoring ASCII case: "*" stands for any run, even
// an empty one or one with dots, "?" for one character other than a dot. A null argument never
// matches, and an empty pattern matches just an empty extension.
bool ResourceExtensionMatches(const char* pattern, const char* extension) {
  if (pattern == nullptr || extension == nullptr) return false;
  // Iterative with one back-track point: the last "*" seen.
  const char* star = nullptr;
  // Where in the extension the pattern text after that star was last tried.
  const char* resume = nullptr;
  while (*extension != '\0') {
    // Tested first, so a star in the pattern is a wildcard even where the extension holds a star
    // too.
    if (*pattern == '*') {
      star = pattern++;
      resume = extension;
    } else if ((*pattern == '?' && *extension != '.') ||
               (*pattern != '\0' && FoldExtensionChar(*pattern) == FoldExtensionChar(*extension))) {
      ++pattern;
      ++extension;
    } else if (star != nullptr) {
      // Lets the star take one more character and tries again. With "*ds" on "dds", the first d
      // matches and s fails on the second d, so the star takes one d and "ds" matches the rest. As
      // resume only moves forward, the loop ends.
      pattern = star + 1;
      extension = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  // Pattern text left over means the extension was too short: "edds?" fails on "edds", while
  // "edds*" passes because the loop above steps over its star.
  return *pattern == '\0';
}

}  // namespace zrn

namespace zrn {

// The module takes ownership of each class. SourceResourceClass and SourceTextureClass serve as
// bases and are not registered themselves.
void RegisterResourceClasses(Module& module) {
  module.RegisterClass(std::make_unique<MetaFileClass>());
  // Describes no file of its own, but has to be registered so that ReadMetaFile can make nested
  // objects that name it.
  module.RegisterClass(std::make_unique<MaterialAssignClass>());
  module.RegisterClass(std::make_unique<XOBResourceClass>());
  module.RegisterClass(std::make_unique<TXOResourceClass>());
  module.RegisterClass(std::make_unique<FBXResourceClass>());
  module.RegisterClass(std::make_unique<EDDSResourceClass>());
  module.RegisterClass(std::make_unique<DDSResourceClass>());
  module.RegisterClass(std::make_unique<TGAResourceClass>());
  module.RegisterClass(std::make_unique<PNGResourceClass>());
  module.RegisterClass(std::make_unique<JPGResourceClass>());
  module.RegisterClass(std::make_unique<TIFFResourceClass>());
  module.RegisterClass(std::make_unique<ANMResourceClass>());
  module.RegisterClass(std::make_unique<TXAResourceClass>());
  module.RegisterClass(std::make_unique<EMATResourceClass>());
  module.RegisterClass(std::make_unique<PTCResourceClass>());
  module.RegisterClass(std::make_unique<WAVResourceClass>());
  module.RegisterClass(std::make_unique<OGGResourceClass>());
  module.RegisterClass(std::make_unique<FNTResourceClass>());
  module.RegisterClass(std::make_unique<ResourceClass>());
}

}  // namespace zrn
