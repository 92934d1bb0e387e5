// Shader keys and their table: names differing only in case are one key,
// kinds part keys without parting their probe, define orders and repeats
// make one key, kinds choose the stage, and the table grows from 8 slots,
// doubling at the fifth entry of 8.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/render/zrn_rendshadertable.h"

namespace zrn {
namespace {

RenderShader* Tag(uintptr_t value) {
  return reinterpret_cast<RenderShader*>(value);
}

TEST(ShaderTable, KeysFoldNameCaseSortDefinesAndKeepKindsApart) {
  ShaderTable table;
  const ShaderDef mixed("World/VS_Basic", 3, {});
  const ShaderDef lower("world/vs_basic", 3, {});
  const ShaderDef pixel("world/vs_basic", 4, {});
  EXPECT_EQ(mixed.Name(), lower.Name()) << "interned: one pointer";
  EXPECT_EQ(mixed.Hash(), pixel.Hash()) << "the kind is not hashed";
  ASSERT_TRUE(table.Insert(mixed, Tag(1)));
  EXPECT_FALSE(table.Insert(lower, Tag(2)));
  EXPECT_EQ(table.Find(lower), Tag(1));
  EXPECT_EQ(table.Find(pixel), nullptr);
  ASSERT_TRUE(table.Insert(pixel, Tag(3)));
  EXPECT_EQ(table.Find(pixel), Tag(3));

  const std::string b = "B";
  const ShaderKeyDefine first[] = {{b.c_str(), "1"}, {"A", "2"}, {"A", "2"}};
  const ShaderKeyDefine second[] = {{"A", "2"}, {"B", "1"}};
  const ShaderDef withFirst("ps", 4, first);
  const ShaderDef withSecond("ps", 4, second);
  EXPECT_EQ(withFirst.Defines().size(), 2u);
  EXPECT_TRUE(withFirst.Equals(withSecond));
  EXPECT_EQ(withFirst.Hash(), withSecond.Hash());
  EXPECT_EQ(ShaderDef(nullptr, 3, {}).Name(), ShaderDef("", 3, {}).Name());
}

TEST(ShaderTable, KindsChooseTheStage) {
  const struct {
    int32_t kind;
    ShaderDef::Stage stage;
  } cases[] = {{1, ShaderDef::Stage::kVertex},  {3, ShaderDef::Stage::kVertex},
               {2, ShaderDef::Stage::kPixel},   {4, ShaderDef::Stage::kPixel},
               {0, ShaderDef::Stage::kCompute}, {5, ShaderDef::Stage::kCompute}};
  for (const auto& c : cases) EXPECT_EQ(ShaderDef("s", c.kind, {}).StageOf(), c.stage) << c.kind;
}

TEST(ShaderTable, GrowsFromEightSlotsAndDoublesAtTheFifthEntry) {
  ShaderTable table;
  EXPECT_EQ(table.Size(), 0u);
  std::vector<std::unique_ptr<ShaderDef>> keys;
  std::vector<uint32_t> sizes;
  for (int i = 0; i < 9; ++i) {
    keys.push_back(std::make_unique<ShaderDef>(("shader" + std::to_string(i)).c_str(), 3,
                                               std::span<const ShaderKeyDefine>{}));
    ASSERT_TRUE(table.Insert(*keys.back(), Tag(100 + i)));
    sizes.push_back(table.Size());
  }
  EXPECT_EQ(sizes, (std::vector<uint32_t>{8, 8, 8, 8, 16, 16, 16, 16, 32}));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(table.Find(*keys[i]), Tag(100 + i)) << i;

  // Removed entries leave probes intact and their slots are taken again.
  table.Remove(*keys[2]);
  EXPECT_EQ(table.Find(*keys[2]), nullptr);
  for (int i = 3; i < 9; ++i) EXPECT_EQ(table.Find(*keys[i]), Tag(100 + i)) << i;
  EXPECT_TRUE(table.Insert(*keys[2], Tag(7)));
  EXPECT_EQ(table.Find(*keys[2]), Tag(7));
  EXPECT_EQ(table.Used(), 9u);
}

}  // namespace
}  // namespace zrn
