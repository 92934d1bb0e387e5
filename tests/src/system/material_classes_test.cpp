#include "src/system/material_classes.h"

#include <gtest/gtest.h>

#include <set>

namespace zrn {
namespace {

TEST(BuiltInMaterialClassNames, ListsEachRowOnceInRegistrationOrder) {
  const std::vector<std::string_view>& names = BuiltInMaterialClassNames();
  ASSERT_EQ(names.size(), 58u);
  EXPECT_EQ(names.front(), "MatEngineCommon");
  EXPECT_EQ(names[1], "MatWidgetCommon");
  EXPECT_EQ(names.back(), "MatGaussImageFilter");
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), names.size());
  // The post-process classes come last, from the under-water one.
  EXPECT_EQ(names[names.size() - 18], "MatUnderWater");
}

}  // namespace
}  // namespace zrn
