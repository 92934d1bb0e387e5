// Wound textures: the lists read from "Damage", the sections bound per
// level and the damage states shown in an animation context.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/wound_textures.h"
#include "tests/support/recording_frame_functions.h"
#include "tools/model_builder/model_builder.h"

namespace {

// A texture that is ready for drawing only when told so.
class LazyTexture final : public Texture {
 public:
  explicit LazyTexture(RString name) : Texture(std::move(name)) {}
  // The detail is recorded even when the texture is not ready, so a test can see what was asked
  // for by a request that had to wait.
  bool PrepareForDrawing(float detail, float, float) override {
    lastDetail = detail;
    return ready;
  }
  // Ready by default, so a test switches off only the texture it wants to hold back.
  bool ready = true;
  // Stays at -1 until the first request.
  float lastDetail = -1.0f;
};

// Hands out one lazy texture per name, for the model and the lists alike.
class LazyBank final : public AbstractTextBank {
 public:
  // Names differing only in case share one texture object, which lets tests compare textures by
  // pointer. A null or empty name gives an empty reference and adds nothing to the map.
  Ref<Texture> Load(const char* name) override {
    if (name == nullptr || name[0] == 0) return Ref<Texture>();
    std::string key(name);
    // The cast to unsigned char is needed because std::tolower has undefined behaviour for
    // negative char values.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The subscript creates an empty slot for a new name, and the reference lets the next line
    // fill it in place.
    Ref<LazyTexture>& slot = textures[key];
    if (!slot) slot = new LazyTexture(RString(key.c_str()));
    return Ref<Texture>(slot.Get());
  }
  // Looks the key up as given, without lowering its case, so pass the full lower-case name with
  // its extension, such as data\hull_d.pac.
  LazyTexture* Get(const std::string& key) { return textures[key].Get(); }
  std::map<std::string, Ref<LazyTexture>> textures;
};

// Two boxes: "hull" with data\hull.pac and "hatch" (also in "door") with
// data\hatch.pac.
constexpr const char* kModel = R"({"levels": [
  {"resolution": 1.0, "boxes": [
    {"min": [-1, -1, -1], "max": [0, 1, 1], "texture": "data\\hull.pac", "selection": "hull"},
    {"min": [0, -1, -1], "max": [1, 1, 1], "texture": "data\\hatch.pac", "selection": ["hatch", "door"]}]}
]})";

// The constructor installs the lazy bank before it builds the model, so the model's textures and
// those of the wound lists are the same objects. A test then loads a list, initialises a
// WoundTextureSet and its level, applies a state to a context and reads the result through Shown.
class WoundTexturesTest : public testing::Test {
 protected:
  WoundTexturesTest() : silenced_(LogsSilenced()) {
    SetLogsSilenced(false);
    previous_ = InstallTextBank(&bank_);
    std::string error;
    model_ = model_builder::BuildModel(kModel, "test\\tank.p3d", error);
    EXPECT_TRUE(model_) << error;
  }
  ~WoundTexturesTest() override {
    // The model is released while the lazy bank is still installed; only then does the previous
    // bank come back.
    model_.Free();
    InstallTextBank(previous_);
    SetLogsSilenced(silenced_);
  }

  // Parses the text as a configuration and loads the wound lists from the named entry. The entry
  // is dereferenced unchecked, so the text must define it.
  Ref<WoundInfo> Load(const std::string& text, const char* member = "Damage") {
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    // The parsed files are kept until the fixture is destroyed, and holding them by pointer keeps
    // their addresses stable as the vector grows.
    files_.push_back(std::make_unique<ParamFile>());
    EXPECT_EQ(files_.back()->ParseStream(in), LSOK) << text;
    Ref<WoundInfo> info(new WoundInfo());
    info->Load(model_.Get(), *files_.back()->FindEntry(member));
    return info;
  }

  // The texture the context shows on the section of the level's selection.
  Texture* Shown(const AnimationContext& context, const char* selection) {
    const Shape* const level = model_->LevelShape(0);
    const int32_t index = level->FindNamedSel(selection);
    EXPECT_GE(index, 0) << selection;
    // Computing sections changes the selection, so it is done on a copy and the model's level
    // stays const.
    NamedSelection copy(level->namedSelections[index]);
    copy.ComputeSections(*level);
    EXPECT_GT(copy.Sections().Size(), 0) << selection;
    EXPECT_LT(copy.Sections()[0], context.sections.Size()) << selection;
    return context.sections[copy.Sections()[0]].texture.Get();
  }

  bool silenced_;
  vorn::test::RecordingFrameFunctions recorder_;
  LazyBank bank_;
  AbstractTextBank* previous_ = nullptr;
  std::vector<std::unique_ptr<ParamFile>> files_;
  Ref<LODShape> model_;
};

// The cases show the rules: lower case, no leading backslash, and ".pac" added when there is no
// extension. A name starting with "#" stays as it is, and the dot in "dir.v2" does not count as an
// extension because it belongs to the directory.
TEST(WoundTextureNameTest, NamesAreMadeCanonical) {
  struct Case {
    const char* given;
    const char* expected;
  };
  const Case cases[] = {
      {"Data\\Wall", "data\\wall.pac"},
      {"\\Data\\Wall.PAA", "data\\wall.paa"},
      {"#(argb,8,8,3)color(1,0,0,1)", "#(argb,8,8,3)color(1,0,0,1)"},
      {"dir.v2\\plain", "dir.v2\\plain.pac"},
  };
  for (const Case& c : cases) EXPECT_STREQ(CanonicalWoundTextureName(c.given).CStr(), c.expected) << c.given;
}

// Each entry takes three names in the order intact, damaged, destroyed. Six texture names give two
// entries, and three material names give one.
TEST_F(WoundTexturesTest, ListsTakeCompleteTriplesAndReportTheRest) {
  const Ref<WoundInfo> six = Load(R"(class Damage { tex[] = {"data\hull", "data\hull_d", "data\hull_x",
      "data\hatch", "data\hatch_d", "data\hatch_x"}; mat[] = {"M\A.rvmat", "m\a_d.rvmat", "m\a_x.rvmat"}; };)");
  ASSERT_EQ(six->Textures().Size(), 2);
  EXPECT_STREQ(six->Textures()[0].intact->GetName().CStr(), "data\\hull.pac");
  // The sixth name: the last of the second triple.
  EXPECT_STREQ(six->Textures()[1].destroyed->GetName().CStr(), "data\\hatch_x.pac");
  EXPECT_EQ(six->Materials().Size(), 1);
  // Checked before the incomplete lists below are loaded, as those do produce a report.
  EXPECT_FALSE(recorder_.Contains(vorn::test::Slot::LstF, "not multiply of 3"));

  // Seven names, and a texture array given bare: two entries, one line.
  const Ref<WoundInfo> seven = Load(R"(Damage[] = {"a", "b", "c", "d", "e", "f", "g"};)");
  // 7 / 3 leaves two whole triples; the name "g" is dropped and reported.
  EXPECT_EQ(seven->Textures().Size(), 2);
  EXPECT_EQ(seven->Materials().Size(), 0);
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::LstF, "Array tex in"));
  // Two materials do not make a triple and the texture list is empty, so nothing is defined. The
  // report names "mat", so the earlier "tex" line cannot satisfy the check.
  const Ref<WoundInfo> odd = Load(R"(class Damage { tex[] = {}; mat[] = {"a", "b"}; };)");
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::LstF, "Array mat in"));
  EXPECT_FALSE(odd->HasDefinitions());
}

// States 1 and 2 both show the damaged texture, 3 the destroyed one and 4 the intact one again.
TEST_F(WoundTexturesTest, StatesShowDamagedDestroyedAndIntact) {
  const Ref<WoundInfo> info = Load(R"(class Damage { tex[] = {"data\hull", "data\hull_d", "data\hull_x",
      "data\hatch", "data\hatch_d", "data\hatch_x", "data\unused", "data\u_d", "data\u_x"}; };)");
  WoundTextureSet set;
  // Null selection names make the set cover the whole level instead of one named selection.
  set.Init(*model_, info, nullptr, nullptr);
  set.InitLevel(*model_, 0);
  // The unused texture appears in no section: no selection for it.
  ASSERT_EQ(set.TextureSelections(0).Size(), 2);

  struct Case {
    int32_t state;
    const char* hull;
  };
  const Case cases[] = {{1, "data\\hull_d.pac"}, {2, "data\\hull_d.pac"}, {3, "data\\hull_x.pac"}, {4, "data\\hull.pac"}};
  for (const Case& c : cases) {
    // A new context for each state, so a texture left by the previous state cannot make a case
    // pass.
    AnimationContext context;
    set.ApplyLevel(context, *model_, 0, c.state, -1.0f);
    EXPECT_STREQ(Shown(context, "hull")->GetName().CStr(), c.hull) << c.state;
  }
  // Replacing: the hatch's selection shows the replacement instead.
  AnimationContext replaced;
  // State 3 alone would show hatch_x on the hatch. Seeing u_x there proves that the replacement
  // wins over the state, while the hull still follows the state.
  set.ApplyLevelReplacing(replaced, *model_, 0, 3, bank_.Get("data\\hatch.pac"), bank_.Get("data\\u_x.pac"), -1.0f);
  EXPECT_STREQ(Shown(replaced, "hatch")->GetName().CStr(), "data\\u_x.pac");
  EXPECT_STREQ(Shown(replaced, "hull")->GetName().CStr(), "data\\hull_x.pac");

  set.ResetLevel(0);
  EXPECT_EQ(set.TextureSelections(0).Size(), 0);
}

// The second name is used when the model lacks the first: there is no "lid", but "door" covers the
// hatch box, so only the hatch triple is bound.
TEST_F(WoundTexturesTest, NamedSetsCoverTheirSelectionOrNothing) {
  const Ref<WoundInfo> info = Load(R"(class Damage { tex[] = {"data\hull", "data\hull_d", "data\hull_x",
      "data\hatch", "data\hatch_d", "data\hatch_x"}; };)");
  WoundTextureSet byAlternative;
  byAlternative.Init(*model_, info, "lid", "door");
  byAlternative.InitLevel(*model_, 0);
  ASSERT_EQ(byAlternative.TextureSelections(0).Size(), 1);
  EXPECT_EQ(byAlternative.TextureSelections(0)[0].Intact(), bank_.Get("data\\hatch.pac"));

  WoundTextureSet neither;
  // Two names that are both absent give an empty set. They do not fall back to the whole level as
  // null names do.
  neither.Init(*model_, info, "lid", "cover");
  neither.InitLevel(*model_, 0);
  EXPECT_EQ(neither.TextureSelections(0).Size(), 0);
}

TEST_F(WoundTexturesTest, ATextureNotReadyWaitsUnlessTheDetailIsNegative) {
  const Ref<WoundInfo> info = Load(R"(class Damage { tex[] = {"data\hull", "data\hull_d", "data\hull_x",
      "data\hatch", "data\hatch_d", "data\hatch_x"}; };)");
  WoundTextureSet set;
  set.Init(*model_, info, nullptr, nullptr);
  set.InitLevel(*model_, 0);
  // Only the hull's damaged texture is held back, so the hatch shows that each section waits on
  // its own.
  bank_.Get("data\\hull_d.pac")->ready = false;

  AnimationContext waiting;
  set.ApplyLevel(waiting, *model_, 0, 1, 0.0f);
  // While the damaged texture is not ready, the hull keeps showing its intact one.
  EXPECT_STREQ(Shown(waiting, "hull")->GetName().CStr(), "data\\hull.pac");
  EXPECT_STREQ(Shown(waiting, "hatch")->GetName().CStr(), "data\\hatch_d.pac");
  // The detail asked for never goes below the float above 0.01.
  EXPECT_FLOAT_EQ(bank_.Get("data\\hull_d.pac")->lastDetail, 0.010000001f);

  AnimationContext atOnce;
  // The texture is still not ready, but a negative detail shows it without waiting.
  set.ApplyLevel(atOnce, *model_, 0, 1, -1.0f);
  EXPECT_STREQ(Shown(atOnce, "hull")->GetName().CStr(), "data\\hull_d.pac");
}

}  // namespace
