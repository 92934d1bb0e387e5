// Materials: classes and value tables, setters that skip unchanged values,
// getters through sources, copies, blends and comparisons, uses with their
// texture loads, clones, packing, and materials made from two threads.

#include "materials/material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "materials/material_system.h"
#include "resources/textures/texture_flags.h"
#include "tests/materials/support/fake_material_renderer.h"
#include "tests/materials/support/test_classes.h"
#include "tests/src/system/support/engine_log_capture.h"

namespace zrn {
namespace {

using test::FakeMaterialRenderer;
using test::PlainClass;

// Textures found by name, each load counted; "missing" names fail.
struct TextureShelf {
  // Passed to SetTextureLoader as a plain function pointer, so it can keep no state of its own:
  // the device and the counter have to be static.
  static TextureRef Load(const char* name, uint32_t, int32_t) {
    // Counted before the name is looked at, so a load that fails counts as well.
    ++loads;
    if (std::string(name).find("missing") != std::string::npos) return {};
    return TextureRef::Adopt(new Texture(device, ResourceName::FromName(name), 4, 4, 1, 0));
  }
  static inline NullTextureDevice device;
  // Static, so it outlives each test's fixture. The Materials constructor sets it back to 0, and
  // without that a count would include the loads of earlier tests.
  static inline int loads = 0;
};

// Gives each test its own system with one class, the counting loader and one material of that
// class that has no values yet. Tests address values by the row numbers kept in plain_.
class Materials : public ::testing::Test {
 protected:
  Materials() : system_(&renderer_, nullptr, false) {
    auto plain = std::make_unique<PlainClass>(system_);
    // The raw pointer is taken before the move below, which leaves the unique_ptr null. The system
    // owns the class from then on.
    plain_ = plain.get();
    system_.RegisterClass(std::move(plain));
    system_.SetTextureLoader(&TextureShelf::Load);
    TextureShelf::loads = 0;
    // The fixture does not release this pointer. The reference counts checked below include the
    // one that creation gave.
    material_ = system_.GetOrCreateMaterial(ResourceName::FromName("m/test.emat"));
    material_->SetClass(plain_);
  }

  // Declared before system_, which is given its address: members are built in this order and
  // destroyed in reverse, so the renderer is there for the system's whole life.
  FakeMaterialRenderer renderer_;
  IMaterialSystem system_;
  PlainClass* plain_;
  Material* material_;
};

// What clears the prepared flag is a new record, not a new value. Prepare packs the records, so a
// write into an existing one leaves the pack valid, while a row that had none needs another
// Prepare.
TEST_F(Materials, AnUnchangedValueKeepsThePreparedFlagAndANewOneClearsIt) {
  material_->SetParamFloat(plain_->floatRow, 1.5f);
  material_->Prepare();
  ASSERT_NE(material_->GetFlags() & kMatPrepared, 0u);
  // The first of these two writes repeats the stored 1.5, the second changes it to 2.5. The flag
  // has to survive both.
  material_->SetParamFloat(plain_->floatRow, 1.5f);
  material_->SetParamFloat(plain_->floatRow, 2.5f);
  EXPECT_NE(material_->GetFlags() & kMatPrepared, 0u)
      << "an existing record is overwritten in place";
  // intRow has had no value so far, so this call has to add a record.
  material_->SetParamInt(plain_->intRow, 3);
  EXPECT_EQ(material_->GetFlags() & kMatPrepared, 0u) << "a new record";
  EXPECT_EQ(material_->GetParamFloat(plain_->floatRow, 0), 2.5f);
}

// Setters compare before they write, and a NaN on either side counts as no change. A caller
// therefore can't repair a stored NaN by setting a number over it.
TEST_F(Materials, NaNNeverReplacesNorIsReplaced) {
  material_->SetParamFloat(plain_->floatRow, 1.0f);
  material_->SetParamFloat(plain_->floatRow, NAN);
  EXPECT_EQ(material_->GetParamFloat(plain_->floatRow, 0), 1.0f);
  // colorRow has no record yet, so there is nothing to compare with and the NaN gets in.
  material_->SetParamVector(plain_->colorRow, {1, NAN, 3, 4});
  float colour[4];
  material_->GetParamVector(colour, plain_->colorRow);
  EXPECT_TRUE(std::isnan(colour[1])) << "a new record takes the value as given";
  // Components are judged one by one: {5, 6, 7, 8} over {1, NaN, 3, 4} changes the first to 5 and
  // leaves the second as NaN.
  material_->SetParamVector(plain_->colorRow, {5, 6, 7, 8});
  material_->GetParamVector(colour, plain_->colorRow);
  EXPECT_EQ(colour[0], 5.0f);
  EXPECT_TRUE(std::isnan(colour[1])) << "the stored NaN stays";
}

// Follows two separate counts. Uses decide when textures are held, and a clone's uses go to its
// master's counter; references decide how long the material itself lives.
TEST_F(Materials, UsesOfAClonAreCountedOnItsMasterAndTexturesLoadOnce) {
  const ResourceName names[] = {ResourceName::FromName("t/a.edds")};
  material_->SetParamTextureNames(plain_->colorMapRow, names, 1, 0);
  Material* const clone = system_.GetMaterialClone("m/test.emat", 8);
  ASSERT_NE(clone, nullptr);
  // The counter goes from 0 to 1 here, which loads the texture. The clone's call then returns 2,
  // not 1, and loads nothing more.
  EXPECT_EQ(material_->AcquireUse(), 1);
  EXPECT_EQ(clone->AcquireUse(), 2);
  EXPECT_EQ(TextureShelf::loads, 1);
  EXPECT_EQ(clone->UseCount(), 2);
  EXPECT_NE(material_->Value(plain_->colorMapRow)->entries[0].texture, nullptr);
  // The first release leaves one use, so the texture stays until the master's own release brings
  // the shared counter to 0.
  EXPECT_EQ(clone->ReleaseUse(), 1);
  EXPECT_EQ(material_->ReleaseUse(), 0);
  EXPECT_EQ(material_->Value(plain_->colorMapRow)->entries[0].texture, nullptr)
      << "the last use drops the textures";
  // With no use left there are still two references, because a clone holds one on its master. It
  // is given back when the clone is released, which leaves 1.
  EXPECT_EQ(material_->RefCount(), 2) << "the table's and the clone's";
  clone->Release();
  EXPECT_EQ(material_->RefCount(), 1);
}

// The record gets the fallback in place of the failed load, so its texture pointer is not null and
// the second use has nothing to load or report again.
TEST_F(Materials, AMissingTextureIsLoggedOnceAndReplacedByItsKindsFallback) {
  test::EngineLogCapture log;
  // The name contains "missing", which makes the loader return an empty reference.
  const ResourceName names[] = {ResourceName::FromName("t/missing_n.edds")};
  material_->SetParamTextureNames(plain_->normalMapRow, names, 1, 0);
  material_->AcquireUse();
  material_->AcquireUse();
  // Counts exact matches of the whole line, so other messages in the log do not disturb the test,
  // but any change to the wording does.
  int lines = 0;
  for (const std::string& line : log.Texts())
    lines += line == "Can't load 'NormalMap' 't/missing_n.edds', in material 'm/test.emat'";
  EXPECT_EQ(lines, 1);
  // The fallback belongs to the texture's kind: a normal map gets the system's default normal
  // texture, not one shared by all kinds.
  EXPECT_EQ(material_->Value(plain_->normalMapRow)->entries[0].texture,
            system_.VariableTexture(kMvDefNormalTex));
  material_->ReleaseUse();
  material_->ReleaseUse();
}

// A value's first entry lives in its record and more move to the heap:
// the names stay in order however the count changes, each loads once, and
// packing the table keeps them.
TEST_F(Materials, TextureEntriesKeepTheirNamesAcrossCountsAndPacking) {
  // Looks the record up anew at each call. Prepare moves records, so a pointer kept from before it
  // could no longer be used.
  const auto namesOf = [&] {
    std::vector<std::string> texts;
    for (const TextureEntry& entry : material_->Value(plain_->colorMapRow)->entries)
      texts.emplace_back(entry.name.Name());
    return texts;
  };
  const ResourceName three[] = {ResourceName::FromName("t/a.edds"),
                                ResourceName::FromName("t/b.edds"),
                                ResourceName::FromName("t/c.edds")};
  // The counts run 1, 3, 1, 2, so the list goes from the record to the heap, back again and out
  // once more. Each step reuses what the one before left behind.
  const std::vector<std::vector<std::string>> expected = {
      {"t/a.edds"}, {"t/a.edds", "t/b.edds", "t/c.edds"}, {"t/a.edds"}, {"t/a.edds", "t/b.edds"}};
  for (const std::vector<std::string>& want : expected) {
    // Takes the first want.size() names of the array, so a count of 2 sets a and b.
    material_->SetParamTextureNames(plain_->colorMapRow, three, static_cast<uint32_t>(want.size()),
                                    0);
    EXPECT_EQ(namesOf(), want);
  }
  material_->Prepare();
  EXPECT_EQ(namesOf(), expected.back()) << "after packing";
  material_->AcquireUse();
  // Setting names loads nothing: the four calls above named seven entries in total, yet the loads
  // are the two of the final list, made by the first use.
  EXPECT_EQ(TextureShelf::loads, 2);
  for (const TextureEntry& entry : material_->Value(plain_->colorMapRow)->entries)
    EXPECT_NE(entry.texture, nullptr) << entry.name.Name();
  // The last use drops the texture of each entry, the one in the record and the one on the heap
  // alike.
  material_->ReleaseUse();
  for (const TextureEntry& entry : material_->Value(plain_->colorMapRow)->entries)
    EXPECT_EQ(entry.texture, nullptr) << entry.name.Name();
}

// Packing moves records: a list moved from must hold nothing, or its
// texture pointers would be dropped a second time.
TEST(TextureEntryLists, AListMovedFromHoldsNothing) {
  // One entry stays inside the list object and three go to the heap, so both ways of moving are
  // covered.
  for (const size_t count : {size_t{1}, size_t{3}}) {
    TextureEntryList source;
    for (size_t i = 0; i < count; ++i)
      source.push_back(TextureEntry{nullptr, ResourceName::FromName("t/x.edds")});
    TextureEntryList moved(std::move(source));
    EXPECT_TRUE(source.empty()) << count;  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.size(), count);
    // Move assignment is tested apart from move construction above, since each has to empty its
    // source by itself.
    TextureEntryList assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(moved.empty()) << count;  // NOLINT(bugprone-use-after-move)
    ASSERT_EQ(assigned.size(), count);
    // The last entry is the one to check: with three entries it lies on the heap, with one inside
    // the object.
    EXPECT_STREQ(assigned[count - 1].name.Name(), "t/x.edds");
  }
}

// A draw object whose time the test sets by hand, so animation can be checked at exact moments
// without a real clock.
class Clock final : public MaterialDrawObject {
 public:
  float Time() const override { return time; }
  float time = 0;
};

// IsReady works out its answer once a frame and keeps it, even when a texture finishes in between.
// Code that needs a fresh answer has to wait for the next BeginFrame.
TEST_F(Materials, ReadinessWaitsForLoadingTexturesAndIsCachedPerFrame) {
  const ResourceName names[] = {ResourceName::FromName("t/slow.edds")};
  material_->SetParamTextureNames(plain_->colorMapRow, names, 1, 0);
  material_->AcquireUse();
  // Read after AcquireUse, because an entry holds no texture before the first use.
  Texture* const texture = material_->Value(plain_->colorMapRow)->entries[0].texture;
  ASSERT_NE(texture, nullptr);
  // A texture marked asynchronous and not yet loaded is what counts as still loading. Adding the
  // loaded flag below ends that state; the asynchronous flag stays set.
  texture->AddFlags(TEXFLAG_ASYNC);
  EXPECT_FALSE(material_->IsReady()) << "still loading";
  texture->AddFlags(TEXFLAG_LOADED);
  EXPECT_FALSE(material_->IsReady()) << "the answer holds for the frame";
  // Starts a new frame, which lets the cached "not ready" be worked out again.
  system_.BeginFrame();
  EXPECT_TRUE(material_->IsReady());
  EXPECT_NE(material_->GetFlags() & kMatTexturesReady, 0u);
  material_->ReleaseUse();
  EXPECT_EQ(material_->GetFlags() & kMatTexturesReady, 0u) << "the last use clears it";
}

// An entry is picked by time or by a bound source, and the two treat an index past the end
// differently: time wraps around, a source is held to the last entry.
TEST_F(Materials, AnimatedEntriesFollowTheRateOrTheSourceWithinTheirBounds) {
  const ResourceName names[] = {ResourceName::FromName("t/0.edds"),
                                ResourceName::FromName("t/1.edds"),
                                ResourceName::FromName("t/2.edds")};
  // The record is changed directly through this pointer. That works because nothing below packs
  // the table, which would move the record.
  MaterialValue* const record = material_->SetParamTextureNames(plain_->colorMapRow, names, 3, 0);
  record->rate = 1000;  // 10 frames a second
  Clock clock;
  const struct {
    float time;
    // The rate is in hundredths of a frame per second. At 0.15 s, 0.15 * 10 = 1.5 gives entry 1;
    // at 0.25 s, 2.5 gives entry 2; at 0.31 s, 3.1 gives frame 3, which wraps to entry 0 of three.
    const char* entry;
  } byTime[] = {{0.0f, "t/0.edds"}, {0.15f, "t/1.edds"}, {0.25f, "t/2.edds"}, {0.31f, "t/0.edds"}};
  for (const auto& c : byTime) {
    clock.time = c.time;
    EXPECT_STREQ(material_->GetParamTexture(plain_->colorMapRow, &clock, nullptr)->name.Name(),
                 c.entry)
        << "at " << c.time;
  }
  // Without a draw object there is no time to read, so the first entry is taken.
  EXPECT_STREQ(material_->GetParamTexture(plain_->colorMapRow, nullptr, nullptr)->name.Name(),
               "t/0.edds");

  // Index 7 of three entries is held to 2. Wrapping would give 7 % 3 = 1, so the expected t/2.edds
  // tells the two rules apart.
  int32_t chosen = 7;
  ValueSource source;
  source.storage = &chosen;
  // A bound source wins over the rate: the clock still stands at 0.31, which alone would pick
  // entry 0.
  record->source = &source;
  EXPECT_STREQ(material_->GetParamTexture(plain_->colorMapRow, &clock, nullptr)->name.Name(),
               "t/2.edds");
  chosen = -5;
  EXPECT_STREQ(material_->GetParamTexture(plain_->colorMapRow, &clock, nullptr)->name.Name(),
               "t/0.edds")
      << "a negative value takes the first entry";
  // The source and its storage are locals of this test, while the material lives on in the
  // fixture, so the record must let go of them here.
  record->source = nullptr;
}

// Covers three operations whose rule depends on the value's type: numbers are blended, a bool
// switches over, and strings, matrices and resources are left out of a copy.
TEST_F(Materials, BlendCopyAndCompareFollowEachType) {
  Material* const other = system_.GetOrCreateMaterial(ResourceName::FromName("m/other.emat"));
  other->SetClass(plain_);
  Material* const target = system_.GetOrCreateMaterial(ResourceName::FromName("m/target.emat"));
  target->SetClass(plain_);
  material_->SetParamBool(plain_->boolRow, 0);
  other->SetParamBool(plain_->boolRow, 1);
  material_->SetParamFloat(plain_->floatRow, 1.0f);
  other->SetParamFloat(plain_->floatRow, 3.0f);
  material_->SetParamInt(plain_->intRow, 1);
  other->SetParamInt(plain_->intRow, 4);

  // This material is the end at t = 0 and the argument the end at t = 1. The float gives 1 + (3 -
  // 1) * 0.5 = 2, the int 1 + (4 - 1) * 0.5 = 2.5. The target had no values and gets its records
  // here.
  material_->BlendInto(*target, *other, 0.5f);
  EXPECT_EQ(target->GetParamBool(plain_->boolRow), 0) << "t = 0.5 keeps this material's";
  EXPECT_EQ(target->GetParamFloat(plain_->floatRow, 0), 2.0f);
  EXPECT_EQ(target->GetParamInt(plain_->intRow, 0), 2) << "2.5 made an integer";
  // Just past the middle the bool comes from the other material, so the switch lies above 0.5, not
  // at it.
  material_->BlendInto(*target, *other, 0.6f);
  EXPECT_EQ(target->GetParamBool(plain_->boolRow), 1);

  // Floats compare by sign: 1.0 against 3.0 gives -1, not -2. Ints give their difference, 4 - 1 =
  // 3, so callers may rely on the sign but not on the size.
  EXPECT_EQ(material_->CompareParam(*other, plain_->floatRow), -1);
  EXPECT_EQ(other->CompareParam(*material_, plain_->intRow), 3);
  // Neither material has a string yet. The check rules out a positive result and asks for no more
  // than that.
  EXPECT_LT(material_->CompareParam(*other, plain_->stringRow), 1);
  other->SetParamString(plain_->stringRow, "x");
  EXPECT_EQ(material_->CompareParam(*other, plain_->stringRow), -1) << "missing before present";

  Material* const copy = system_.GetOrCreateMaterial(ResourceName::FromName("m/copy.emat"));
  copy->SetClass(plain_);
  // The source has to hold a matrix, a resource and, from above, a string. Otherwise their absence
  // from the copy would prove nothing.
  other->SetParamMatrix(plain_->matrixRow, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
  other->SetParamResource(plain_->resourceRow, ResourceName::FromName("m/x.emat"));
  const ResourceName names[] = {ResourceName::FromName("t/a.edds")};
  other->SetParamTextureNames(plain_->colorMapRow, names, 1, kOptionClampU);
  other->CopyValuesTo(*copy);
  EXPECT_EQ(copy->GetParamFloat(plain_->floatRow, 0), 3.0f);
  EXPECT_EQ(copy->Value(plain_->stringRow), nullptr);
  EXPECT_EQ(copy->Value(plain_->matrixRow), nullptr);
  EXPECT_EQ(copy->Value(plain_->resourceRow), nullptr);
  ASSERT_NE(copy->Value(plain_->colorMapRow), nullptr);
  // The option given with the names is stored as a load flag in the record, and the copy carries
  // it along with the names.
  EXPECT_EQ(copy->Value(plain_->colorMapRow)->loadFlags, kLoadClampU);
}

// Prepare gathers the separate records into one block, and a clone reads the same records as its
// master instead of having its own.
TEST_F(Materials, PrepareLeavesEveryValueInOneBlockSharedWithTheClones) {
  material_->SetParamFloat(plain_->floatRow, 1.0f);
  material_->SetParamString(plain_->stringRow, "label");
  // This special name marks the material as using the render view as soon as it is set, before any
  // Prepare or texture load.
  const ResourceName names[] = {ResourceName::FromName("$renderview")};
  material_->SetParamTextureNames(plain_->colorMapRow, names, 1, 0);
  EXPECT_NE(material_->GetFlags() & kMatUsesRenderView, 0u);
  // Cloned before the pack exists, so the checks below show that an existing clone follows its
  // master to the new block.
  Material* const clone = material_->Clone(2);
  material_->Prepare();
  EXPECT_GT(material_->PackedSize(), 0u);
  // Taken after Prepare, since the records move when they are packed.
  const MaterialValue* const first = material_->Value(plain_->floatRow);
  const MaterialValue* const second = material_->Value(plain_->stringRow);
  EXPECT_EQ(second - first, 1) << "adjacent in one block";
  // Compares addresses, not contents: equal pointers mean the clone has no copy of its own.
  EXPECT_EQ(clone->Value(plain_->stringRow), second);
  EXPECT_EQ(*clone->Value(plain_->stringRow)->text, "label");
  EXPECT_NE(clone->GetFlags() & kMatPrepared, 0u);
  // A new record clears the prepared flag, so the next Prepare has to build a second block and
  // carry the string over from the first.
  material_->SetParamInt(plain_->intRow, 1);
  material_->Prepare();
  EXPECT_EQ(*material_->Value(plain_->stringRow)->text, "label") << "packed again";
  clone->Release();
}

// Modifiers live in the same packed block as the values. Prepare also looks at their sources and
// takes the constant flag away when one is bound to a member, since the value can then differ
// between draws.
TEST_F(Materials, ModifiersArePackedSharedAndAMemberSourceMakesTheMaterialVariable) {
  material_->SetParamFloat(plain_->floatRow, 1.0f);
  material_->Prepare();
  const uint32_t withoutModifiers = material_->PackedSize();
  ValueSource member;
  member.flags = ValueSource::kMemberVariable;
  MaterialModifier shift;
  shift.kind = 8;
  // Two positions are marked present, one with a constant and one with a source. These marks
  // decide how much the pack grows.
  shift.present[0] = shift.present[1] = true;
  shift.values[0].value = 0.5f;
  shift.values[1].source = &member;
  material_->SetModifiers({shift});
  // Set by hand so that its loss in Prepare can be seen.
  material_->SetFlags(material_->GetFlags() | kMatConstant);
  Material* const clone = material_->Clone(2);
  material_->Prepare();
  // One modifier takes 40 bytes and each of its two present values 16, so the block grows by 72. A
  // change to either packed layout has to change these numbers too.
  EXPECT_EQ(material_->PackedSize(), withoutModifiers + 40 + 2 * 16);
  ASSERT_EQ(clone->ModifierCount(), 1u) << "shared with the clone";
  EXPECT_EQ(clone->Modifiers()[0].values[0].value, 0.5f);
  EXPECT_EQ(material_->GetFlags() & kMatConstant, 0u) << "a value bound to a member";
  EXPECT_EQ(material_->GetParamFloat(plain_->floatRow, 0), 1.0f)
      << "the values survive the new pack";
  clone->Release();
}

// Fills positions from 0 and marks them present; the rest stay absent. The list must not be longer
// than the modifier's value array.
MaterialModifier Modifier(int32_t kind, std::initializer_list<float> values) {
  MaterialModifier modifier;
  modifier.kind = kind;
  int position = 0;
  for (const float value : values) {
    modifier.present[position] = true;
    modifier.values[position++].value = value;
  }
  return modifier;
}

// (u, v) through the two rows of a set.
std::pair<float, float> Apply(const float (&rows)[8], float u, float v) {
  // Each row has four numbers, with the shift in the fourth, at indices 3 and 7. The third, at 2
  // and 6, takes no part for a two-part coordinate.
  return {rows[0] * u + rows[1] * v + rows[3], rows[4] * u + rows[5] * v + rows[7]};
}

// Each case builds both matrices and sends one point through them. Kinds 6 to 9 act on the first
// set, 12 and 13 on the second, and the set a case does not touch has to return the point
// unchanged.
TEST_F(Materials, TexCoordModifiersCombineInFileOrderPerSet) {
  struct Case {
    const char* what;
    std::vector<MaterialModifier> modifiers;
    float u, v;
    std::pair<float, float> set0, set1;
  };
  // A later modifier reaches the coordinate first. In the shift and scale case u = 0.25 is doubled
  // to 0.5 and then shifted by 0.5 to 1; the other order would give (0.25 + 0.5) * 2 = 1.5. The
  // second set agrees: (1, 0) turned by 90 degrees is (0, 1), and the shift makes it (0.25, 1.5).
  // Scaling about the centre gives (0.25 - 0.5) * 2 + 0.5 = 0.
  const Case cases[] = {
      {"no modifier", {}, 0.3f, 0.7f, {0.3f, 0.7f}, {0.3f, 0.7f}},
      {"scale about the centre",
       {Modifier(6, {0.5f, 0.5f, 2, 2})},
       0.25f,
       1,
       {0, 1.5f},
       {0.25f, 1}},
      {"shift, then scale about 0",
       {Modifier(8, {0.5f, 0}), Modifier(7, {0, 0, 2, 2})},
       0.25f,
       0.5f,
       {1, 1},
       {0.25f, 0.5f}},
      {"rotate by 90 degrees", {Modifier(9, {90, 0, 0})}, 0.2f, 0.7f, {-0.7f, 0.2f}, {0.2f, 0.7f}},
      {"rotate about (0.5, 0.5)", {Modifier(9, {180, 0.5f, 0.5f})}, 0, 0, {1, 1}, {0, 0}},
      {"the second set",
       {Modifier(12, {0.25f, 0.5f}), Modifier(13, {90, 0, 0})},
       1,
       0,
       {1, 0},
       {0.25f, 1.5f}},
      {"a missing value is 0", {Modifier(8, {0.5f})}, 0, 0, {0.5f, 0}, {0, 0}},
      {"vertex modifiers move no coordinate",
       {Modifier(1, {3}), Modifier(2, {1, 1, 1, 1})},
       0.3f,
       0.7f,
       {0.3f, 0.7f},
       {0.3f, 0.7f}},
  };
  for (const Case& c : cases) {
    // Replaces the whole list, so nothing is left over from the case before. The matrices can be
    // built without a Prepare.
    material_->SetModifiers(c.modifiers);
    float set0[8], set1[8];
    material_->BuildTexCoordMatrices(set0, set1);
    const auto [u0, v0] = Apply(set0, c.u, c.v);
    const auto [u1, v1] = Apply(set1, c.u, c.v);
    // Compared with a tolerance, since the sine and cosine of a rotation are not exact in floats.
    EXPECT_NEAR(u0, c.set0.first, 1e-5f) << c.what;
    EXPECT_NEAR(v0, c.set0.second, 1e-5f) << c.what;
    EXPECT_NEAR(u1, c.set1.first, 1e-5f) << c.what;
    EXPECT_NEAR(v1, c.set1.second, 1e-5f) << c.what;
  }
  // An empty list removes the modifiers of the last case, and the result must then be the identity
  // exactly, with no tolerance.
  material_->SetModifiers({});
  float set0[8], set1[8];
  material_->BuildTexCoordMatrices(set0, set1);
  const float identity[8] = {1, 0, 0, 0, 0, 1, 0, 0};
  EXPECT_TRUE(std::equal(set0, set0 + 8, identity) && std::equal(set1, set1 + 8, identity));
}

TEST_F(Materials, ABoundModifierValueIsReadWhenTheMatricesAreBuilt) {
  float offset = 0.25f;
  ValueSource global;
  global.storage = &offset;
  // The constant 9 is there to be ignored: if the source were not read, the shift would come out
  // as 9.
  MaterialModifier shift = Modifier(8, {9, 0});
  shift.values[0].source = &global;
  material_->SetModifiers({shift});
  float set0[8], set1[8];
  material_->BuildTexCoordMatrices(set0, set1);
  EXPECT_FLOAT_EQ(set0[3], 0.25f) << "the source, not the constant";
  // Changing the variable is enough. The next build reads it again, with no new SetModifiers call.
  offset = -1.0f;
  material_->BuildTexCoordMatrices(set0, set1);
  EXPECT_FLOAT_EQ(set0[3], -1.0f);
}

TEST_F(Materials, SettingsAndDefaults) {
  // The bias is held to the range of a signed byte, -128 to 127. A plain cast would turn 200 into
  // -56.
  material_->SetSortBias(200);
  EXPECT_EQ(material_->SortBias(), 127);
  material_->SetSortBias(-500);
  EXPECT_EQ(material_->SortBias(), -128);
  // Compares the whole flag word, so a bias that spilled into the flags or an extra default flag
  // would show here.
  EXPECT_EQ(material_->GetFlags(), 0x70000u);
  material_->SetFlags(material_->GetFlags() | kMatMirror);
  material_->Prepare();
  EXPECT_EQ(material_->SortGroup(), 5) << "a mirror sorts in group 5";
  // The default is applied as a normal value, after which the colour's fourth part reads 1.
  material_->SetParamDefault(plain_->colorRow);
  float colour[4];
  material_->GetParamVector(colour, plain_->colorRow);
  EXPECT_EQ(colour[3], 1.0f);
  material_->SetParamDefault(plain_->stringRow);
  EXPECT_EQ(material_->Value(plain_->stringRow), nullptr) << "an empty default sets nothing";
  EXPECT_STREQ(material_->ShortName(), "test.emat");
}

// A refused class stays assigned although SetClass returns false, so a caller can't take the
// failure to mean that the old class is still in place. It has to assign another class or null
// itself.
TEST_F(Materials, SetClassRefusedOrResized) {
  class Refusing final : public PlainClass {
   public:
    using PlainClass::PlainClass;
    // SetClass asks this before it reports success, and false is what makes it fail.
    bool ValidateMaterial(Material&) override { return false; }
  };
  auto made = std::make_unique<Refusing>(system_, "MatRefuses");
  Refusing* const refusing = made.get();
  system_.RegisterClass(std::move(made));
  Material* const material = system_.GetOrCreateMaterial(ResourceName::FromName("m/refused.emat"));
  EXPECT_FALSE(material->SetClass(refusing));
  EXPECT_EQ(material->GetClass(), refusing) << "left assigned";
  // Null is accepted and detaches the refusing class, so the material does not keep it.
  EXPECT_TRUE(material->SetClass(nullptr));
  // The fixture's material got its class in the constructor, and its table has as many rows as
  // that class has parameters.
  EXPECT_EQ(material_->ParamCount(), plain_->ParameterCount());
}

// The sampler's address mode comes from the clamp flags stored with the texture value, its filter
// from the texture's kind.
TEST_F(Materials, SamplersAreChosenByClampFlagsAndKind) {
  const ResourceName names[] = {ResourceName::FromName("t/a.edds")};
  material_->SetParamTextureNames(plain_->colorMapRow, names, 1, kOptionClampU | kOptionClampV);
  material_->BindTextureSampler(0, 2, plain_->colorMapRow);
  EXPECT_EQ(renderer_.addresses[2], 103u);
  // The count is taken after the first bind. An equal second bind to the same slot must leave it
  // as it is, so the renderer is called for real changes only.
  const int writes = renderer_.samplerWrites;
  material_->BindTextureSampler(0, 2, plain_->colorMapRow);
  EXPECT_EQ(renderer_.samplerWrites, writes) << "unchanged: not written";
  // normalMapRow was never set, so the bind has to work without a record and falls back to
  // wrapping in both directions.
  material_->BindTextureSampler(0, 3, plain_->normalMapRow);
  EXPECT_EQ(renderer_.addresses[3], 100u) << "unset: wrap";
  // The settings element has no children, so the filter compared below comes from what
  // ApplySettings does with missing entries.
  TiXmlElement root("settings");
  system_.ApplySettings(&root);
  // Needs no material or value: the kind alone, 2 here, picks the filter for slot 4.
  Material::BindKindSampler(system_, 0, 4, 2);
  EXPECT_EQ(renderer_.filters[4], system_.FilterKey(2));
}

// Runs lookups, clones, creation and destruction against one table from two threads at once. The
// counts at the end are right only if each reference taken was given back exactly once.
TEST(MaterialThreads, MaterialsMadeAndReleasedFromTwoThreads) {
  IMaterialSystem system(nullptr, nullptr, false);
  system.RegisterClass(std::make_unique<PlainClass>(system));
  MaterialClass* const plain = system.FindClass("MatPlain");
  for (int i = 0; i < 20; ++i) {
    const std::string name = "m/shared" + std::to_string(i) + ".emat";
    // The reference from creation is not released here, so the threads can't bring these 20
    // materials down to 0.
    system.GetOrCreateMaterial(ResourceName::FromName(name.c_str()))->SetClass(plain);
  }
  const auto work = [&](int thread) {
    for (int i = 0; i < 200; ++i) {
      // A shared material found with a reference, and a clone of it.
      const std::string shared = "m/SHARED" + std::to_string(i % 20) + ".emat";
      // The name differs in case from the one the material was made under, so finding it depends
      // on names being compared without regard to case. Both threads go through the same 20 names.
      Material* const found = system.GetOrCreateMaterial(ResourceName::FromName(shared.c_str()));
      Material* const clone =
          system.GetMaterialClone(shared.c_str(), static_cast<uint32_t>(thread + 1));
      // Inside a thread function a failed ASSERT leaves just this lambda, so the other thread runs
      // on.
      ASSERT_NE(clone, nullptr);
      clone->Release();
      found->Release();
      // A private material made and destroyed.
      const std::string own = "m/own" + std::to_string(thread) + "_" + std::to_string(i) + ".emat";
      // Thread number and index make the name unique, so no other thread holds this material and
      // the release below drops its last reference and takes it out of the table.
      Material* const made = system.GetOrCreateMaterial(ResourceName::FromName(own.c_str()));
      made->Release();
    }
  };
  std::thread first(work, 0);
  std::thread second(work, 1);
  // Both threads must have ended before the table is read below.
  first.join();
  second.join();
  // The 400 private materials are gone and the shared ones remain, with no reference left over
  // from a lookup or a clone.
  EXPECT_EQ(system.GetMaterials().size(), 20u);
  EXPECT_EQ(system.GetMaterials().front()->RefCount(), 1);
}

}  // namespace
}  // namespace zrn
