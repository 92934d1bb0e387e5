/*
 * Covers the blocks that hold one property value: how they are made from text, copied, grown as
 * arrays and freed, and the resource names that some of them hold. A type code selects the layout,
 * and an array's code is its element's code plus kPropertyArray, so calls on one block have to
 * agree on the code. Ownership is checked by counting: references and live names must be back at
 * their starting values once the owning handles have left scope.
 */
#include "core/zrn/property_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/name_hash_crc.h"
#include "core/zrn/module.h"
#include "core/zrn/resource_name_ref.h"
#include "core/zrn/short_string.h"

namespace zrn {
namespace {

// Counts its destruction so that a test sees exactly when the last
// reference went.
class Tracked final : public Item {
 public:
  // Keeps a reference to the test's counter, which has to outlive the object.
  explicit Tracked(int& destroyed) : destroyed_(destroyed) {}
  ~Tracked() override { ++destroyed_; }

 private:
  int& destroyed_;
};

const char* TextOf(const void* block) {
  return static_cast<const ShortString*>(block)->Chars();
}

TEST(PropertyValueText, ReadsTheKindsForm) {
  OwnedPropertyValue vector = OwnedPropertyValue::FromText(kPropertyVector3, "1 2");
  // A component missing from the text reads as 0.
  const auto* floats = static_cast<const float*>(vector.Block());
  EXPECT_EQ((PropertyVector3{floats[0], floats[1], floats[2]}), (PropertyVector3{1, 2, 0}));

  OwnedPropertyValue matrix = OwnedPropertyValue::FromText(kPropertyMatrix34, "5 5 5 5");
  PropertyMatrix34 rows{};
  std::memcpy(rows.data(), matrix.Block(), sizeof(rows));
  EXPECT_EQ(rows, (PropertyMatrix34{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0})) << "text is ignored";

  // Null text still yields a block, holding 0. The two kinds after it yield an empty handle
  // instead.
  OwnedPropertyValue number = OwnedPropertyValue::FromText(kPropertyFloat, nullptr);
  EXPECT_EQ(*static_cast<const float*>(number.Block()), 0.0f);
  EXPECT_FALSE(OwnedPropertyValue::FromText(kPropertyPlain4, "3")) << "no text form";
  EXPECT_FALSE(OwnedPropertyValue::FromText(kPropertyArray + kPropertyResourceName, ""));

  OwnedPropertyValue name = OwnedPropertyValue::FromText(kPropertyResourceName, "{1A}x/y.et");
  // The block holds a pointer to the name reference, not the reference itself, hence the extra
  // level. For empty text the block still exists and the pointer in it is null.
  const auto* ref = *static_cast<const ResourceNameRef* const*>(name.Block());
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->Id(), 0x1Au);
  EXPECT_EQ(ref->Text(), "x/y.et");
  OwnedPropertyValue noName = OwnedPropertyValue::FromText(kPropertyResourceName, "");
  EXPECT_EQ(*static_cast<const ResourceNameRef* const*>(noName.Block()), nullptr);
}

TEST(PropertyValueCopies, OwnTheirTextsReferencesAndElements) {
  // Taken before a name is made here, so the comparison at the end holds whatever other names are
  // alive.
  const int64_t namesBefore = ResourceNameRef::LiveCount();
  int destroyed = 0;
  auto* const nested = new Tracked(destroyed);
  {
    constexpr int32_t kObjects = kPropertyArray + kPropertyObject;
    constexpr int32_t kTexts = kPropertyArray + kPropertyString;
    OwnedPropertyValue objects(kObjects, PropertyValueCreate(kObjects));
    auto& list = *static_cast<PropertyArray*>(objects.Block());
    for (int i = 0; i < 3; ++i) {
      // The list releases its elements when it goes, so each stored pointer has to bring a
      // reference of its own.
      nested->AddRef();
      *static_cast<const Item**>(PropertyArrayAppend(list, kObjects)) = nested;
    }
    EXPECT_EQ(list.capacity, 3u) << "0 -> 1 -> 3";
    OwnedPropertyValue texts(kTexts, PropertyValueCreate(kTexts));
    auto& words = *static_cast<PropertyArray*>(texts.Block());
    for (const char* word : {"alpha", "beta", "gamma", "delta"})
      static_cast<ShortString*>(PropertyArrayAppend(words, kTexts))->Assign(word, -1);
    // Capacity goes 0, 1, 3, 7, so the fourth word forces a third growth and moves the three texts
    // before it.
    EXPECT_EQ(words.capacity, 7u);
    EXPECT_STREQ(TextOf(PropertyArrayElement(words, kTexts, 3)), "delta") << "moved on growth";

    OwnedPropertyValue objectsCopy(kObjects, PropertyValueCopy(kObjects, objects.Block()));
    OwnedPropertyValue textsCopy(kTexts, PropertyValueCopy(kTexts, texts.Block()));
    const auto& copiedWords = *static_cast<const PropertyArray*>(textsCopy.Block());
    EXPECT_EQ(copiedWords.capacity, 4u) << "sized exactly to the count";
    // Changing the original after the copy shows that the copy holds text of its own.
    static_cast<ShortString*>(PropertyArrayElement(words, kTexts, 0))->Assign("changed", -1);
    EXPECT_STREQ(TextOf(PropertyArrayElement(copiedWords, kTexts, 0)), "alpha");
    // One reference is the test's own, three belong to the list and three to its copy: 1 + 3 + 3 =
    // 7.
    EXPECT_EQ(nested->RefCount(), 7);

    OwnedPropertyValue name = OwnedPropertyValue::FromText(kPropertyResourceName, "a/b");
    OwnedPropertyValue nameCopy(kPropertyResourceName,
                                PropertyValueCopy(kPropertyResourceName, name.Block()));
    // Copying a name adds a reference to the same object instead of duplicating it.
    EXPECT_EQ((*static_cast<const ResourceNameRef* const*>(name.Block()))->RefCount(), 2);
  }
  EXPECT_EQ(nested->RefCount(), 1) << "every element released its reference";
  EXPECT_EQ(ResourceNameRef::LiveCount(), namesBefore);
  nested->Release();
  EXPECT_EQ(destroyed, 1);
}

TEST(PropertyValueArrays, NewElementsStartWithTheKindsInitialContents) {
  constexpr int32_t kMatrices = kPropertyArray + kPropertyMatrix44;
  OwnedPropertyValue matrices(kMatrices, PropertyValueCreate(kMatrices));
  auto& list = *static_cast<PropertyArray*>(matrices.Block());
  const auto* const added = static_cast<const float*>(PropertyArrayAppend(list, kMatrices));
  // Floats 12 to 15 are the last row of an identity matrix, so an element that was merely zeroed
  // would fail here.
  EXPECT_EQ((PropertyVector4{added[12], added[13], added[14], added[15]}),
            (PropertyVector4{0, 0, 0, 1}));
  EXPECT_EQ(PropertyArrayAppend(list, kPropertyArray + kPropertyPlain4), nullptr);
  EXPECT_EQ(PropertyValueSize(kPropertyArray + kPropertyTexture), 0u);
  EXPECT_EQ(PropertyValueSize(kPropertyArray + kPropertyHandle), 24u);
}

TEST(ResourceNames, TheIdComesFromABraceGroupOrTheNameHash) {
  // A brace group counts when it is closed and holds nothing but digits and uppercase hex letters.
  // It is then cut out of the stored name wherever it stands, and an empty group counts as id 0.
  // The last row has 18 digits: the leading 11 is pushed out of the 64 bits and the lower 16
  // digits remain.
  const struct {
    const char* text;
    bool guid;
    uint64_t id;  // for guid names
    const char* stored;
  } cases[] = {
      {"{00FF}a/b.xob", true, 0xFF, "a/b.xob"},
      {"{00ff}a/b.xob", false, 0, "{00ff}a/b.xob"},
      {"{12", false, 0, "{12"},
      {"{1G}x", false, 0, "{1G}x"},
      {"x{12}y", true, 0x12, "x{12}y"},
      {"{}empty", true, 0, "empty"},
      {"{112233445566778899}long", true, 0x2233445566778899, "long"},
  };
  for (const auto& c : cases) {
    ResourceName name = ResourceName::FromName(c.text);
    ASSERT_FALSE(name.IsNull()) << c.text;
    // Without a valid group the whole text is hashed, braces included.
    EXPECT_EQ(name.Id(), c.guid ? c.id : NameHash64(c.text)) << c.text;
    EXPECT_STREQ(name.Name(), c.stored) << c.text;
  }
  ResourceName slashes = ResourceName::FromName("Data\\Tex.edds");
  EXPECT_STREQ(slashes.Name(), "Data/Tex.edds");
  EXPECT_EQ(slashes.Id(), NameHash64("Data\\Tex.edds")) << "hashed before the conversion";
  EXPECT_TRUE(ResourceName::FromName("").IsNull());
  EXPECT_TRUE(ResourceName::FromName(nullptr).IsNull());
  EXPECT_EQ(ResourceNameRef::GetName(nullptr), nullptr);
  // Leading zeros are dropped, while zeros inside the number stay.
  EXPECT_EQ(ResourceIdToText(0x0102), "102");
  EXPECT_EQ(ResourceIdToText(0x1001), "1001");
}

}  // namespace
}  // namespace zrn
