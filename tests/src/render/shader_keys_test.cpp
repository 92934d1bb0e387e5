// Define lists key shaders: the same defines in any order and with repeats
// are one list; texts compare byte-wise with null first; shorter lists
// sort first; a list keeps at most its cap of defines.

#include "src/render/shader_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zrn {
namespace {

TEST(ShaderKeys, DefinesOrderByNameThenValueWithNullFirst) {
  const char* const a = "A";
  const std::string otherA = "A";  // equal text at another address
  const struct {
    ShaderKeyDefine left;
    ShaderKeyDefine right;
    int order;
  } cases[] = {
      {{"A", "2"}, {"B", "1"}, -1},
      {{"A", "2"}, {"A", "1"}, 1},
      {{a, nullptr}, {a, "0"}, -1},
      {{nullptr, "1"}, {"A", "1"}, -1},
      {{a, "1"}, {otherA.c_str(), "1"}, 0},
      {{"a", nullptr}, {"A", nullptr}, 1},     // case-sensitive, byte-wise
      {{"\xE9", nullptr}, {"z", nullptr}, 1},  // unsigned bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareDefines(c.left, c.right), c.order)
        << (c.left.name ? c.left.name : "null") << " " << (c.right.name ? c.right.name : "null");
    EXPECT_EQ(CompareDefines(c.right, c.left), -c.order);
  }
}

TEST(ShaderKeys, TheSameDefinesInAnyOrderAndRepeatedMakeOneList) {
  const std::vector<ShaderKeyDefine> first{{"B", "1"}, {"A", "2"}, {"A", "2"}};
  const std::vector<ShaderKeyDefine> second{{"A", "2"}, {"B", "1"}};
  const std::vector<ShaderKeyDefine> sortedFirst = SortedDefineList(first);
  ASSERT_EQ(sortedFirst.size(), 2u);
  EXPECT_STREQ(sortedFirst[0].name, "A");
  EXPECT_EQ(CompareDefineLists(sortedFirst, SortedDefineList(second)), 0);

  const std::vector<ShaderKeyDefine> shorter{{"Z", "9"}};
  EXPECT_EQ(CompareDefineLists(shorter, sortedFirst), -1) << "fewer defines first";
  const std::vector<ShaderKeyDefine> differing = SortedDefineList({{{"A", "2"}, {"B", "2"}}});
  EXPECT_EQ(CompareDefineLists(sortedFirst, differing), -1);
  EXPECT_EQ(CompareDefineLists(differing, sortedFirst), 1);
}

TEST(ShaderKeys, AListKeepsAtMostItsCapOfDefines) {
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back("D" + std::to_string(1000 + i));
  std::vector<ShaderKeyDefine> many;
  for (const std::string& name : names) many.push_back({name.c_str(), nullptr});
  const std::vector<ShaderKeyDefine> sorted = SortedDefineList(many);
  ASSERT_EQ(sorted.size(), kMaxShaderDefines);
  EXPECT_STREQ(sorted.back().name, "D1063") << "the first ones given are kept";
}

}  // namespace
}  // namespace zrn
