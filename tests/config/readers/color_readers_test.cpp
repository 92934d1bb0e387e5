#include "config/readers/color_readers.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;

// Builds one array member of a scratch file per case.
class ArrayFactory {
 public:
  ParamEntryPtr Make(std::initializer_list<float> items) {
    ParamEntryPtr array = file_.AddArray(NextName());
    for (float item : items) array->AddValue(item);
    return array;
  }
  // [[nested...], last]
  ParamEntryPtr MakeNested(std::initializer_list<float> nested, float last) {
    ParamEntryPtr array = file_.AddArray(NextName());
    IParamArrayValue* const inner = array->AddArrayValue();
    for (float item : nested) inner->AddValue(item);
    array->AddValue(last);
    return array;
  }
  ParamFile& File() { return file_; }

 private:
  const char* NextName() {
    name_ = "a" + std::to_string(count_++);
    return name_.c_str();
  }

  ParamFile file_{"test.cpp"};
  std::string name_;
  int count_ = 0;
};

void ExpectColor(const Color& actual, const Color& expected, const char* what) {
  EXPECT_FLOAT_EQ(actual.r, expected.r) << what;
  EXPECT_FLOAT_EQ(actual.g, expected.g) << what;
  EXPECT_FLOAT_EQ(actual.b, expected.b) << what;
  EXPECT_FLOAT_EQ(actual.a, expected.a) << what;
}

TEST(ColorReadersTest, ColoursFromArraysOfThreeOrFourItems) {
  ArrayFactory arrays;
  RecordingFrameFunctions recorder;
  const struct {
    std::initializer_list<float> items;
    bool read;
    Color expected;
  } cases[] = {
      {{0.5f, 0.5f, 0.5f}, true, {0.5f, 0.5f, 0.5f, 1.0f}},
      {{0.1f, 0.2f, 0.3f, 0.4f}, true, {0.1f, 0.2f, 0.3f, 0.4f}},
      {{0.0f, 0.0f}, false, kWhite},
      {{}, false, kWhite},
      {{1, 2, 3, 4, 5}, false, kWhite},
  };
  for (const auto& c : cases) {
    Color color(9, 9, 9, 9);
    EXPECT_EQ(ColorFromConfig(*arrays.Make(c.items), color), c.read);
    ExpectColor(color, c.expected, "entry");
  }

  // A scalar member is no colour either, and reading it says nothing.
  arrays.File().AddFloat("scalar", 0.5f);
  Color color(0, 0, 0, 0);
  EXPECT_FALSE(ColorFromConfig(*arrays.File().FindEntry("scalar"), color));
  ExpectColor(color, kWhite, "scalar");
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST(ColorReadersTest, NestedItemsAndConsumedPairsReadTheSameWay) {
  ArrayFactory arrays;
  const ParamEntryPtr outer = arrays.MakeNested({0.0f, 1.0f, 0.25f}, 3.0f);
  Color color;
  EXPECT_TRUE(ColorFromConfig(outer->GetItem(0), color));
  ExpectColor(color, Color(0.0f, 1.0f, 0.25f, 1.0f), "nested");
  // A scalar item is not a colour.
  EXPECT_FALSE(ColorFromConfig(outer->GetItem(1), color));
  ExpectColor(color, kWhite, "scalar item");

  // The pair form gives its lock on the class back.
  ParamClass* const owner = outer.GetClass();
  const uint32_t locks = owner->GetLockCount();
  EXPECT_TRUE(ColorFromConfig(arrays.Make({1.0f, 0.0f, 0.0f}), color));
  ExpectColor(color, Color(1.0f, 0.0f, 0.0f, 1.0f), "pair");
  EXPECT_EQ(owner->GetLockCount(), locks);
  EXPECT_FALSE(ColorFromConfig(ParamEntryPtr(), color));
  ExpectColor(color, kWhite, "null pair");
}

TEST(ColorReadersTest, BrightnessScalesTheColourToTheAskedLuminance) {
  ArrayFactory arrays;
  const struct {
    ParamEntryPtr entry;
    Color expected;
    const char* what;
  } cases[] = {
      {arrays.MakeNested({1, 1, 1, 1}, 1.0f), {2, 2, 2, 2}, "white at 2^1"},
      {arrays.MakeNested({0, 0, 0, 1}, 3.0f), {0, 0, 0, 1}, "black has no luminance"},
      {arrays.MakeNested({1, 0, 0}, 0.0f),
       {1 / 0.299f, 0, 0, 1 / 0.299f},
       "red at 2^0, alpha scaled too"},
      {arrays.MakeNested({0, 0.5f, 0, 1}, -1.0f),
       {0, 0.5f / (0.587f * 0.5f) * 0.5f, 0, 0.5f / (0.587f * 0.5f)},
       "green at 2^-1"},
      {arrays.Make({0.5f, 0.25f, 0.125f}), {0.5f, 0.25f, 0.125f, 1}, "a plain colour"},
  };
  for (const auto& c : cases) {
    Color color;
    EXPECT_TRUE(ColorFromConfigWithBrightness(*c.entry, color)) << c.what;
    ExpectColor(color, c.expected, c.what);
  }

  Color color;
  EXPECT_FALSE(ColorFromConfigWithBrightness(*arrays.Make({1, 2}), color));
  ExpectColor(color, kWhite, "two plain items");

  // The nested-item form: the outer array's first item holds [[r, g, b], b].
  ParamEntryPtr outer = arrays.File().AddArray("outer");
  IParamArrayValue* const pair = outer->AddArrayValue();
  IParamArrayValue* const rgb = pair->AddArrayValue();
  for (float v : {1.0f, 1.0f, 1.0f}) rgb->AddValue(v);
  pair->AddValue(2.0f);
  EXPECT_TRUE(ColorFromConfigWithBrightness(outer->GetItem(0), color));
  ExpectColor(color, Color(4, 4, 4, 4), "nested item");
}

TEST(ColorReadersTest, PackedColoursRoundAndClampEachComponent) {
  ArrayFactory arrays;
  const struct {
    std::initializer_list<float> items;
    bool read;
    uint32_t expected;
  } cases[] = {
      {{1, 0, 0}, true, 0xFFFF0000u},
      {{2, -1, 0.5f, 1}, true, 0xFFFF0080u},  // 127.5 goes to the even 128
      {{0, 0, 1, 0}, true, 0x000000FFu},
      {{0.25f, 0.75f, 0.1f, 0.5f}, true, 0x8040BF1Au},
      {{1, 2}, false, 0xFFFFFFFFu},
      {{1, 1, 1, 1, 1}, false, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    PackedColor color(0x12345678u);
    EXPECT_EQ(PackedColorFromConfig(*arrays.Make(c.items), color), c.read);
    EXPECT_EQ(color.value, c.expected) << std::hex << c.expected;
  }

  const ParamEntryPtr outer = arrays.MakeNested({0, 1, 0}, 0.0f);
  PackedColor color;
  EXPECT_TRUE(PackedColorFromConfig(outer->GetItem(0), color));
  EXPECT_EQ(color.value, 0xFF00FF00u);
  EXPECT_FALSE(PackedColorFromConfig(outer->GetItem(1), color));
  EXPECT_EQ(color.value, 0xFFFFFFFFu);
}

TEST(ColorReadersTest, VectorsNeedExactlyThreeItems) {
  ArrayFactory arrays;
  Vector3 vector;
  EXPECT_TRUE(Vector3FromConfig(*arrays.Make({1, -2, 3.5f}), vector));
  EXPECT_EQ(vector, Vector3(1, -2, 3.5f));
  for (std::initializer_list<float> items :
       {std::initializer_list<float>{1, 2}, {1, 2, 3, 4}, {}}) {
    vector = Vector3(7, 7, 7);
    EXPECT_FALSE(Vector3FromConfig(*arrays.Make(items), vector));
    EXPECT_EQ(vector, kZeroVector3);
  }
}

}  // namespace
