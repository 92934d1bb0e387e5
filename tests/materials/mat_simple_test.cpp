// The simple and internal font classes: their default materials made at
// registration and held until shutdown, which creation flags and names they
// serve, the flags their rows give a material, the shader families and
// declarations they make, and the font material's hand-over of text.

#include "materials/mat_simple.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "materials/mat_font_internal.h"
#include "materials/material.h"
#include "materials/material_font.h"
#include "materials/material_start_up.h"
#include "materials/material_system.h"
#include "tests/materials/support/fake_material_renderer.h"
#include "tests/src/system/support/engine_log_capture.h"

namespace zrn {
namespace {

using test::EngineLogCapture;
using test::FakeMaterialRenderer;

// Returns the class the system owns, or null for a name that is not registered. Nothing is to be
// released by the caller.
MaterialClass* Find(IMaterialSystem& system, const char* name) {
  return system.FindClass(name);
}

TEST(SimpleMaterials, DefaultMaterialsAreMadeAtRegistrationAndGivenBackAtShutdown) {
  // Declared outside the inner block, so that it is still capturing when the system is destroyed
  // at the block's end. The leak check after the block depends on that order.
  EngineLogCapture log;
  {
    IMaterialSystem system(nullptr, nullptr, false);
    RegisterBuiltInMaterialClasses(system);
    MaterialClass* const pix = Find(system, "MatSimplePix");
    MaterialClass* const line = Find(system, "MatSimplePixLine");
    ASSERT_NE(pix, nullptr);
    ASSERT_NE(line, nullptr);
    const struct {
      const char* name;
      MaterialClass* owner;
      int32_t blend;
    } cases[] = {
        {"DefMatSimplePix_SBM_NONE", pix, MatSimple::kNone},
        {"DefMatSimplePix_SBM_ALPHA_BLEND", pix, MatSimple::kAlphaBlend},
        {"DefMatSimplePix_SBM_ADDITVE", pix, MatSimple::kAdditive},
        {"DefMatSimplePixLine_SBM_NONE", line, MatSimple::kNone},
        {"DefMatSimplePixLine_SBM_ALPHA_BLEND", line, MatSimple::kAlphaBlend},
        {"DefMatSimplePixLine_SBM_ADDITVE", line, MatSimple::kAdditive},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      Material* const material = system.FindMaterial(ResourceName::FromName(c.name));
      ASSERT_NE(material, nullptr);
      EXPECT_EQ(material->GetClass(), c.owner);
      EXPECT_EQ(material->GetParamInt(MatSimple::kBlendMode, -1), c.blend);
      EXPECT_EQ(material->SortGroup(), 7) << "sorted behind all";
      // The lookup itself adds a reference, which is why the count is 3 and not 2. The Release
      // below must stay paired with it, or the material would still be referenced when the system
      // shuts down.
      EXPECT_EQ(material->RefCount(), 3) << "the system's, the class's and this lookup's";
      material->Release();
    }
    // FindMaterial hands out a reference here too. The line after gives it back through
    // DefaultMaterial(1), which works because the two pointers have just been compared as equal.
    EXPECT_EQ(static_cast<MatSimple*>(line)->DefaultMaterial(1),
              system.FindMaterial(ResourceName::FromName("DefMatSimplePixLine_SBM_ALPHA_BLEND")))
        << "the line class keeps its own";
    static_cast<MatSimple*>(line)->DefaultMaterial(1)->Release();
    Material* const font =
        system.FindMaterial(ResourceName::FromName(MatFontInternall::kMaterialName));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetClass(), Find(system, "MatFontInternall"));
    EXPECT_EQ(font->SortGroup(), 7);
    font->Release();
  }
  // Read after the system has gone: a reference left over from the lookups above would be reported
  // in these lines.
  for (const std::string& line : log.Texts())
    EXPECT_EQ(line.find("Material leaks"), std::string::npos) << line;
}

TEST(SimpleMaterials, NamesAndCreationFlagsTheyServe) {
  IMaterialSystem system(nullptr, nullptr, false);
  RegisterBuiltInMaterialClasses(system);
  MaterialClass* const pix = Find(system, "MatSimplePix");
  MaterialClass* const line = Find(system, "MatSimplePixLine");
  MaterialClass* const font = Find(system, "MatFontInternall");
  // What decides is the 0x1000 bit together with the name. A null name leaves the choice to the
  // flags, so 0x1004 fits both classes, while 0x0FFF has all the bits below 0x1000 and still fits
  // neither. "MatSimple" is a kind that both classes answer to, yet a filter by that name finds
  // neither of them.
  const struct {
    const char* name;
    uint32_t flags;
    bool pix, line;
  } filters[] = {
      {"MatSimplePix", 0x1000, true, false}, {"MatSimplePixLine", 0x1000, false, true},
      {nullptr, 0x1000 | 0x4, true, true},   {nullptr, 0x0FFF, false, false},
      {"MatSimple", 0x1000, false, false},
  };
  for (const auto& f : filters) {
    const MaterialFilter filter{f.name, f.flags};
    EXPECT_EQ(pix->MatchesFilter(filter), f.pix) << (f.name ? f.name : "any") << f.flags;
    EXPECT_EQ(line->MatchesFilter(filter), f.line) << (f.name ? f.name : "any") << f.flags;
    // The font class is refused for the whole table, including the nameless row that carries the
    // 0x1000 bit.
    EXPECT_FALSE(font->MatchesFilter(filter));
  }
  // Kinds run upwards from the line class through the pix class to MatSimple. The reverse does not
  // hold: the pix class is not a line class.
  EXPECT_TRUE(line->IsKindOf("MatSimplePixLine") && line->IsKindOf("MatSimplePix") &&
              line->IsKindOf("MatSimple"));
  EXPECT_TRUE(pix->IsKindOf("MatSimplePix") && pix->IsKindOf("MatSimple"));
  EXPECT_FALSE(pix->IsKindOf("MatSimplePixLine"));
  EXPECT_FALSE(pix->IsAbstract());
  EXPECT_TRUE(font->IsKindOf("MatFontInternall") && !font->IsKindOf("MatSimple"));
  EXPECT_EQ(pix->GetMaxInstances(), 256u);
  EXPECT_EQ(font->GetMaxInstances(), 1u);
  EXPECT_TRUE(pix->HasFeature(0x1000));
  EXPECT_FALSE(pix->HasFeature(0x0800));

  // Asks for a default material by name together with the simple flag. The result carries a
  // reference for the caller, given back below.
  Material* const clone =
      system.GetMaterial(ResourceName::FromName("DefMatSimplePix_SBM_NONE"), 0x1000, false);
  ASSERT_NE(clone, nullptr) << "served for the simple flag";
  clone->Release();
}

// The three flags are worked out from the parameter rows by FillDefaults, so the test changes
// parameters, runs it again and then reads the flags.
TEST(SimpleMaterials, RowsGiveTheDepthAndAlphaFlags) {
  IMaterialSystem system(nullptr, nullptr, false);
  RegisterBuiltInMaterialClasses(system);
  MaterialClass* const pix = Find(system, "MatSimplePix");
  Material* const material = system.GetOrCreateMaterial(ResourceName::FromName("m/ui.emat"));
  material->SetClass(pix);
  material->Prepare();
  // The mask leaves out the material's other flags, so the test does not depend on what else
  // Prepare sets.
  EXPECT_EQ(material->GetFlags() & (kMatSimpleZWrite | kMatSimpleZEnable | kMatSimpleAlphaTest),
            0u);
  float colour[4];
  material->GetParamColor(colour, MatSimple::kColor, {0, 0, 0, 0});
  EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{1, 1, 1, 1}))
      << "white by default";
  material->SetParamBool(MatSimple::kZWrite, true);
  material->SetParamFloat(MatSimple::kAlphaTest, 0.5f);
  pix->FillDefaults(*material);
  // An alpha-test value of 0.5 switches its flag on and ZWrite brings its own, while ZEnable was
  // not touched and stays off.
  EXPECT_EQ(material->GetFlags() & (kMatSimpleZWrite | kMatSimpleZEnable | kMatSimpleAlphaTest),
            kMatSimpleZWrite | kMatSimpleAlphaTest);
  // The second round turns everything round. The depth-write flag follows its parameter back to
  // off and the depth-enable flag comes on, but the alpha-test flag stays from the first round
  // although its value is now 0.
  material->SetParamBool(MatSimple::kZWrite, false);
  material->SetParamBool(MatSimple::kZEnable, true);
  material->SetParamFloat(MatSimple::kAlphaTest, 0.0f);
  pix->FillDefaults(*material);
  EXPECT_EQ(material->GetFlags() & (kMatSimpleZWrite | kMatSimpleZEnable | kMatSimpleAlphaTest),
            kMatSimpleZEnable | kMatSimpleAlphaTest)
      << "the alpha-test flag is set, never cleared";
  material->Release();
}

TEST(SimpleMaterials, ShadersAndDeclarationsWithTheLineNormal) {
  FakeMaterialRenderer renderer;
  IMaterialSystem system(&renderer, nullptr, false);
  RegisterBuiltInMaterialClasses(system);
  // Drops whatever registration recorded, so that the indexes below count from the first
  // declaration made by pix->CreateShaders.
  renderer.declarations.clear();
  // Both classes are reached through MatSimplePix, which the line class is a kind of. The cast is
  // unchecked and relies on the name passed to Find.
  auto* const pix = static_cast<MatSimplePix*>(Find(system, "MatSimplePix"));
  auto* const line = static_cast<MatSimplePix*>(Find(system, "MatSimplePixLine"));
  pix->CreateShaders();
  line->CreateShaders();
  // Three declarations for each class, in the order the two were asked: 0 to 2 are the pix class's
  // and 3 to 5 the line class's. The line's repeat the pix ones with a normal at the end, as 5
  // does for 2.
  ASSERT_EQ(renderer.declarations.size(), 6u);
  EXPECT_EQ(renderer.declarations[0], "POSITION0:38");
  EXPECT_EQ(renderer.declarations[2], "POSITION0:38 COLOR0:28 TEXCOORD0:38");
  EXPECT_EQ(renderer.declarations[3], "POSITION0:38 NORMAL0:38");
  EXPECT_EQ(renderer.declarations[5], "POSITION0:38 COLOR0:28 TEXCOORD0:38 NORMAL0:38");
  // Equal families are shared as one object, so comparing pointers shows whether two requests were
  // taken as the same family. The extra define keeps the vertex families apart, while the pixel
  // families coincide.
  EXPECT_NE(pix->VertexFamily(), line->VertexFamily()) << "the line family has NORM";
  EXPECT_EQ(pix->PixelFamily(), line->PixelFamily()) << "one pixel family, shared";
  ISuperShader* const before = pix->VertexFamily();
  pix->CreateShaders();
  EXPECT_EQ(pix->VertexFamily(), before) << "an equal family is shared again";
}

// Writes down the calls it receives in order. The accept member is what BeginText answers, which
// lets the test play a font that refuses the text.
class RecordingFont final : public MaterialFontRenderer {
 public:
  bool BeginText(int32_t context, const MaterialDrawObject&) override {
    calls.push_back("begin " + std::to_string(context));
    return accept;
  }
  void RenderText(int32_t) override { calls.push_back("render"); }
  void EndText(int32_t) override { calls.push_back("end"); }
  bool accept = true;
  std::vector<std::string> calls;
};

TEST(SimpleMaterials, TheFontMaterialHandsItsTextToTheFont) {
  IMaterialSystem system(nullptr, nullptr, false);
  RegisterBuiltInMaterialClasses(system);
  MaterialClass* const font = Find(system, "MatFontInternall");
  const MaterialGeometry geometry;
  const MaterialDrawObject object;
  font->BindObject(0, &object);
  font->DrawGeometry(0, geometry);  // the null font accepts nothing

  RecordingFont recording;
  // The installed font is reached from outside the system and the pointer is not owned by it.
  // recording is a local, so the test installs null again before it goes out of scope.
  InstallRenderFont(&recording);
  // The object was bound with 0 and is still found when drawing with 3, so the binding does not
  // depend on that argument. The 3 is handed on to BeginText, as "begin 3" shows.
  font->DrawGeometry(3, geometry);
  EXPECT_EQ(recording.calls, (std::vector<std::string>{"begin 3", "render", "end"}));
  recording.calls.clear();
  // When BeginText answers false, neither RenderText nor EndText may follow. EndText therefore
  // pairs with an accepted BeginText and not with any attempt.
  recording.accept = false;
  font->DrawGeometry(3, geometry);
  EXPECT_EQ(recording.calls, (std::vector<std::string>{"begin 3"})) << "refused: nothing drawn";
  recording.calls.clear();
  font->BindObject(0, nullptr);
  font->DrawGeometry(3, geometry);
  EXPECT_TRUE(recording.calls.empty()) << "no object, no text";
  InstallRenderFont(nullptr);

  Material* const material = static_cast<MatFontInternall*>(font)->FontMaterial();
  // Sets bit 21 by hand so that FillDefaults has something to clear. This is the opposite of the
  // simple class's alpha-test flag, which stays once it is set.
  material->SetFlags(material->GetFlags() | (1u << 21));
  font->FillDefaults(*material);
  EXPECT_EQ(material->GetFlags() & (1u << 21), 0u);
}

}  // namespace
}  // namespace zrn
