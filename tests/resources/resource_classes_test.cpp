/*
 * Exercises the resource classes, which describe the import options of each file format, and the
 * meta data objects they create. A class lists its options as indexed variables; CreateMetaData
 * makes an object that reads the defaults until a value is set, by ReadMetaFile from text or
 * directly through a reference. Whether an option is enabled is asked of the class together with
 * such an object, since the answer can depend on the values in it. A table then compares the fixed
 * answers of the classes, and the last tests cover option details and the matching of extension
 * patterns.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/zrn/module.h"
#include "resources/resource_classes.h"

namespace zrn {
namespace {

// Walks the definitions by index from 0, so the result keeps the class's own order. The tests that
// compare it therefore fail on a reordered option as well as on a missing or an added one.
std::vector<std::string> OptionNames(const ReflectedClass& reflected) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < static_cast<int32_t>(reflected.PropertyCount()); ++i)
    names.push_back(reflected.Variable(i)->Name());
  return names;
}

// Nothing is set on the new object, so each value read here is a default: "none" for the two
// names, 0 for the dates, an empty Tags string and a null resource name.
TEST(MetaFiles, NewMetaDataReadsTheDefaultsAndOffersOnlyTags) {
  const MetaFileClass metaClass;
  const CountedRef<MetaData> meta = metaClass.CreateMetaData("a.xob.meta");
  EXPECT_STREQ(meta->GetString("Author"), "none");
  EXPECT_STREQ(meta->GetString("Creator"), "none");
  EXPECT_EQ(meta->GetInt("ChangeDate"), 0);
  EXPECT_EQ(meta->GetInt("CreateDate"), 0);
  EXPECT_STREQ(meta->GetString("Tags"), "");
  EXPECT_TRUE(meta->GetResourceName("Name").IsNull());
  EXPECT_TRUE(meta->IsKindOf(&PropertySet::kTypeInfo));
  EXPECT_STREQ(meta->GetClassName(), "MetaData");

  // The list is compared in full because other code addresses options by position, as TagsIndex
  // and ConfigurationsIndex do below.
  EXPECT_EQ(OptionNames(metaClass),
            (std::vector<std::string>{"Name", "Author", "ChangeDate", "Creator", "CreateDate",
                                      "Configurations", "Tags"}));
  // The expected value is itself a comparison, true at TagsIndex and false at the other positions,
  // so a second enabled option fails the test just as a disabled Tags does.
  for (int32_t i = 0; i < static_cast<int32_t>(metaClass.PropertyCount()); ++i)
    EXPECT_EQ(metaClass.IsPropertyEnabled(i, *meta), i == metaClass.TagsIndex()) << i;
  // An array's type code is the array code plus the code of its elements, here objects.
  EXPECT_EQ(metaClass.Variable(metaClass.ConfigurationsIndex())->Type(),
            kPropertyArray + kPropertyObject);
  EXPECT_STREQ(kMetaFileExtension, "meta");
}

// The module has to know a class before text can name it, so both classes are registered first.
// The values are then read back in the forms the text can use: a quoted string, the name of a
// choice and a number for a boolean.
TEST(MetaFiles, MetaFileTextFillsTheMetaDataOfItsClass) {
  Module classes("classes");
  classes.RegisterClass(std::make_unique<MetaFileClass>());
  classes.RegisterClass(std::make_unique<PNGResourceClass>());
  // FindClass is dereferenced unchecked and cast statically. This holds because the name is that
  // of the PNGResourceClass registered just above.
  const auto& png = static_cast<const PNGResourceClass&>(*classes.FindClass("PNGResourceClass"));
  const CountedRef<MetaData> meta = png.CreateMetaData("ui/logo.png.meta");
  // Read before any text is parsed, so this 0 is the default of the option. The text below never
  // mentions TargetFormat.
  EXPECT_EQ(meta->GetInt("TargetFormat"), 0) << "MarrowinDDS until set";

  ASSERT_TRUE(ReadMetaFile(*meta,
                           "PNGResourceClass {\n"
                           "  SourceFile \"art/logo.png\"\n"
                           "  FormatCompress Medium\n"
                           "  Conversion RedGreen\n"
                           "  GenerateMips 0\n"
                           "}\n",
                           "ui/logo.png.meta", classes));
  EXPECT_STREQ(meta->GetString("SourceFile"), "art/logo.png");
  // The text says Medium and the stored value is 2; likewise RedGreen is stored as 4. The names
  // are translated through the option's choices, whose values are set one by one.
  EXPECT_EQ(meta->GetInt("FormatCompress"), 2) << "choice values are not positions";
  EXPECT_EQ(meta->GetInt("Conversion"), 4);
  EXPECT_FALSE(meta->GetBool("GenerateMips"));
  // The one reference counted is that of the local CountedRef.
  EXPECT_EQ(meta->RefCount(), 1) << "the reader keeps no reference";

  const CountedRef<MetaData> other = png.CreateMetaData("b.png.meta");
  // The object in the text is well formed and its class is registered, so the read succeeds
  // although the class is not that of the meta data. Success alone does not mean that a value was
  // set.
  EXPECT_TRUE(ReadMetaFile(*other, "MetaFileClass { Tags \"x\" }", "b.png.meta", classes));
  EXPECT_EQ(other->OwnCount(), 0u) << "an object of another class does not fill it";
  // The first closing brace completes the object; the second one has nothing to close and makes
  // the whole read fail.
  EXPECT_FALSE(ReadMetaFile(*other, "PNGResourceClass { } }", "b.png.meta", classes));
}

// Normalize, MipMapFunction and MipMapFilter are enabled only while GenerateMips is true.
// TiledTexture serves as the control: it stays enabled in both states.
TEST(ResourceClasses, TextureOptionsFollowGenerateMips) {
  const DDSResourceClass dds;
  EXPECT_EQ(OptionNames(dds),
            (std::vector<std::string>{"SourceFile", "TargetFormat", "FormatCompress",
                                      "CompressTreshold", "RemoveMips", "Conversion", "Swizzling",
                                      "ContainsMips", "GenerateMips", "Normalize", "MipMapFunction",
                                      "MipMapFilter", "TiledTexture"}));
  const CountedRef<MetaData> meta = dds.CreateMetaData("a.dds.meta");
  const int32_t normalize = dds.FindVariable("Normalize");
  const int32_t tiled = dds.FindVariable("TiledTexture");
  EXPECT_TRUE(dds.IsPropertyEnabled(normalize, *meta)) << "an unset GenerateMips counts as true";
  *meta->GetBoolRef(dds.GenerateMipsIndex()) = false;
  // GetBoolRef gave access to the stored value itself, so the false written through it is what the
  // class now sees. No further call is needed to apply it.
  for (const char* option : {"Normalize", "MipMapFunction", "MipMapFilter"})
    EXPECT_FALSE(dds.IsPropertyEnabled(dds.FindVariable(option), *meta)) << option;
  EXPECT_TRUE(dds.IsPropertyEnabled(tiled, *meta));
  // The free function takes the class as an argument and has to agree with the member function:
  // true for TiledTexture, false for Normalize while GenerateMips is off.
  EXPECT_TRUE(IsMetaPropertyEnabled(dds, tiled, *meta));
  EXPECT_FALSE(IsMetaPropertyEnabled(dds, normalize, *meta));
}

// The inherited options come first and keep their positions, and the class's own follow. An index
// valid for the base class thus stays valid for the derived one.
TEST(ResourceClasses, FbxHasTheMeshOptionsThenItsOwn) {
  const FBXResourceClass fbx;
  // The last name contains spaces, so an option name cannot be assumed to be an identifier.
  EXPECT_EQ(OptionNames(fbx),
            (std::vector<std::string>{"SourceFile", "MergeMeshes", "ExportSkinning",
                                      "ExportSceneHierarchy", "MaxInstancies", "RemoveLods",
                                      "NoOptimize", "MaterialAssigns", "Modify material names"}));
  EXPECT_EQ(fbx.Variable(fbx.FindVariable("Modify material names"))->Description(),
            "Modify \"_\" to \"/\" in material names");
  EXPECT_EQ(fbx.Variable(fbx.FindVariable("MaterialAssigns"))->Range(), "emat");
  // Importing and the engine format are separate steps here: an fbx is imported to txo, while the
  // format the engine uses is xob. The table below gives xob as the imported extension of txo,
  // which completes the chain fbx, txo, xob.
  EXPECT_STREQ(fbx.GetImportedExtension(), "txo");
  EXPECT_STREQ(fbx.GetEngineExtension(), "xob");
  // IsKindOf accepts the ancestors at any distance, but not SourceTextureClass, which belongs to
  // another branch.
  EXPECT_TRUE(fbx.IsKindOf(&TXOResourceClass::kTypeInfo));
  EXPECT_TRUE(fbx.IsKindOf(&SourceResourceClass::kTypeInfo));
  EXPECT_TRUE(fbx.IsKindOf(&ResourceClass::kTypeInfo));
  EXPECT_FALSE(fbx.IsKindOf(&SourceTextureClass::kTypeInfo));
}

// One expected row. It owns the class object under test, and a null typeName means that the class
// must return a null pointer.
struct Answers {
  std::unique_ptr<ResourceClass> made;
  const char* extension;
  const char* engine;
  const char* imported;
  const char* typeName;
  bool base;
  bool engineFormat;
  bool nonBase;
};

TEST(ResourceClasses, EachClassGivesItsAnswers) {
  std::vector<Answers> table;
  // Rows are added one at a time because unique_ptr cannot be copied, which filling the vector
  // from a braced list would require.
  const auto row = [&](std::unique_ptr<ResourceClass> made, const char* extension,
                       const char* engine, const char* imported, const char* typeName, bool base,
                       bool engineFormat, bool nonBase) {
    table.push_back({std::move(made), extension, engine, imported, typeName, base, engineFormat,
                     nonBase});
  };
  // The two general classes match any extension with "*" and name no resource type. They differ in
  // IsEngineFormat, which is true for ResourceClass and false for SourceResourceClass.
  row(std::make_unique<ResourceClass>(), "*", "*", "*", nullptr, true, true, false);
  row(std::make_unique<SourceResourceClass>(), "*", "*", "*", nullptr, true, false, false);
  row(std::make_unique<XOBResourceClass>(), "xob", "xob", "xob", "MeshObject", false, true, false);
  row(std::make_unique<TXOResourceClass>(), "txo", "xob", "xob", "MeshObject", false, false, true);
  row(std::make_unique<FBXResourceClass>(), "fbx", "xob", "txo", "MeshObject", false, false, true);
  row(std::make_unique<EDDSResourceClass>(), "edds", "edds", "edds", "Texture", false, true, false);
  row(std::make_unique<DDSResourceClass>(), "dds", "edds", "edds", "Texture", false, false, true);
  row(std::make_unique<TGAResourceClass>(), "tga", "edds", "edds", "Texture", false, false, true);
  row(std::make_unique<PNGResourceClass>(), "png", "edds", "edds", "Texture", false, false, true);
  row(std::make_unique<JPGResourceClass>(), "jpg", "edds", "edds", "Texture", false, false, true);
  row(std::make_unique<TIFFResourceClass>(), "tiff", "edds", "edds", "Texture", false, false, true);
  row(std::make_unique<ANMResourceClass>(), "anm", "anm", "anm", "Animation", false, true, false);
  row(std::make_unique<TXAResourceClass>(), "txa", "anm", "anm", "Animation", false, false, true);
  // IsEngineFormat and IsNonBaseClass are independent: emat, ptc, ogg and fnt answer true to both,
  // while xob, edds and anm are engine formats that answer false to the second.
  row(std::make_unique<EMATResourceClass>(), "emat", "emat", "emat", "Material", false, true, true);
  row(std::make_unique<PTCResourceClass>(), "ptc", "ptc", "ptc", "ParticleEffect", false, true,
      true);
  row(std::make_unique<WAVResourceClass>(), "wav", "ogg", "ogg", "Sound", false, false, true);
  row(std::make_unique<OGGResourceClass>(), "ogg", "ogg", "ogg", "Sound", false, true, true);
  row(std::make_unique<FNTResourceClass>(), "fnt", "fnt", "fnt", "Font", false, true, true);
  for (const Answers& a : table) {
    const ResourceClass& c = *a.made;
    // Adds the class name to each failure in this pass; without it a failing row could not be told
    // from the others.
    SCOPED_TRACE(c.GetClassName());
    EXPECT_EQ(c.Name(), c.GetClassName());
    EXPECT_STREQ(c.GetExtension(), a.extension);
    EXPECT_STREQ(c.GetEngineExtension(), a.engine);
    EXPECT_STREQ(c.GetImportedExtension(), a.imported);
    if (a.typeName == nullptr)
      EXPECT_EQ(c.GetResourceTypeName(), nullptr);
    else
      EXPECT_STREQ(c.GetResourceTypeName(), a.typeName);
    EXPECT_EQ(c.IsBaseClass(), a.base);
    EXPECT_EQ(c.IsEngineFormat(), a.engineFormat);
    EXPECT_EQ(c.IsNonBaseClass(), a.nonBase);
    EXPECT_EQ(c.GetTextQuery(), nullptr);
    EXPECT_TRUE(c.IsOwnedByModule());
    // Source classes start with SourceFile.
    EXPECT_EQ(c.IsKindOf(&SourceResourceClass::kTypeInfo), c.FindVariable("SourceFile") == 0);
  }
}

TEST(ResourceClasses, OptionsKeepTheirKindsDefaultsAndRanges) {
  const WAVResourceClass wav;
  const BaseVariableDef& format = *wav.Variable(wav.FindVariable("format"));
  // Asserted rather than expected, since the lines below index the fifth choice and would read
  // past the end of a shorter list.
  ASSERT_EQ(format.Choices().size(), 5u);
  EXPECT_STREQ(format.Choices()[4].name, "MP3");
  EXPECT_EQ(format.Choices()[4].value, 4);
  const ANMResourceClass anm;
  // Taken by position, so Quality must also remain the first option of the class.
  const BaseVariableDef& quality = *anm.Variable(0);
  EXPECT_EQ(quality.Name(), "Quality");
  EXPECT_EQ(quality.Range(), "0 9 1");
  EXPECT_EQ(*quality.DefaultText(), "0");
  const MaterialAssignClass assign;
  EXPECT_EQ(OptionNames(assign), (std::vector<std::string>{"SourceMaterial", "AssignedMaterial"}));
  EXPECT_EQ(assign.Variable(1)->Type(), kPropertyResourceName);
  const TIFFResourceClass tiff;
  const BaseVariableDef& conversion = *tiff.Variable(tiff.FindVariable("Conversion"));
  // Starts at a value other than the expected one, so the 5 can only have been written by
  // FindChoice.
  int32_t value = -1;
  EXPECT_TRUE(conversion.FindChoice("Alpha", value));
  EXPECT_EQ(value, 5);
  EXPECT_EQ(tiff.Variable(tiff.FindVariable("CompressTreshold"))->Range(), "0 100 1");
}

// The pattern must cover the whole extension: "dds" takes "DDS" but not "ddsx", and "x*b" refuses
// "xoa" for its last letter.
TEST(ResourceClasses, ExtensionPatternsFoldCaseAndTakeWildcards) {
  struct Case {
    const char* pattern;
    const char* extension;
    bool matches;
  };
  // '*' also stands for no characters at all, so it matches the empty extension. '?' takes one
  // character but not a dot: "t?a" matches "tga" and refuses "t.a".
  for (const Case& c : {Case{"dds", "DDS", true}, Case{"dds", "ddsx", false},
                        Case{"*", "anything", true}, Case{"*", "", true}, Case{"t?a", "tga", true},
                        Case{"t?a", "t.a", false}, Case{"*.meta", "xob.meta", true},
                        Case{"x*b", "xob", true}, Case{"x*b", "xoa", false},
                        Case{"", "", true}, Case{"a", "", false}})
    EXPECT_EQ(ResourceExtensionMatches(c.pattern, c.extension), c.matches)
        << c.pattern << " " << c.extension;
}

}  // namespace
}  // namespace zrn
