/*
 * Tests item groups and the class tree on records built by hand, without a config or an economy.
 * The group test feeds Pick with random and scripted draws, while the others use Tree to link
 * records and then check inherited lists, searches and duplicate counts. Searches and counts cover
 * the record they are called on and what lies below it, whereas list lookups go up through the
 * parents.
 */
#include "economy/economy_class.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/console.h"

namespace {

class DuplicatesReport : public AppFrameFunctions {
 public:
  // Formats at once, because the argument list is valid only during the call. Text beyond 4095
  // characters is cut off.
  void LstF(const char* format, va_list args) override {
    char line[4096];
    std::vsnprintf(line, sizeof line, format, args);
    lines.emplace_back(line);
  }
  std::vector<std::string> lines;
};

// A root with children given by (name, parent index) in list order.
struct Tree {
  // Owning the records through pointers keeps their addresses fixed while the vector grows, so the
  // raw parent and child links stay valid.
  std::vector<std::unique_ptr<WRClass>> records;
  // Record 0 is the unnamed root and row i becomes record i + 1, so a parent index must refer to a
  // record made by an earlier row.
  explicit Tree(const std::vector<std::pair<std::string, int>>& rows) {
    records.push_back(std::make_unique<WRClass>());
    for (const auto& [name, parentIndex] : rows) {
      auto record = std::make_unique<WRClass>();
      record->name = name;
      // The hash is derived from the position, not the name: record 6 gets 6 * 7 + 1 = 43. Records
      // that share a name can therefore still be told apart by hash.
      record->nameHash = static_cast<uint32_t>(records.size()) * 7u + 1u;
      record->parent = records[static_cast<size_t>(parentIndex)].get();
      record->parent->children.push_back(record.get());
      records.push_back(std::move(record));
    }
  }
  WRClass& operator[](size_t i) { return *records[i]; }
};

TEST(EconomyClassTest, PickFollowsTheGroupChanceAndTheEntryChances) {
  // The group of chance 0.5 with entries of 0.2 and 0.3.
  WRClass_ItemGroup group;
  group.chance = 0.5f;
  group.weighted = {{"a", 0.2f}, {"b", 0.3f}};
  // A fixed seed makes the draws repeatable for a given library, so the tolerances below do not
  // fail at random.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const auto uniform = [&] { return unit(random); };
  std::map<std::string, int> picks;
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) {
    const std::string* picked = group.Pick(false, uniform);
    ++picks[picked != nullptr ? *picked : "none"];
  }
  // none: 0.5 + 0.5 * 0.5; a: 0.5 * 0.2; b: 0.5 * 0.3.
  EXPECT_NEAR(picks["none"] / double(kDraws), 0.75, 0.02);
  EXPECT_NEAR(picks["a"] / double(kDraws), 0.10, 0.01);
  EXPECT_NEAR(picks["b"] / double(kDraws), 0.15, 0.01);

  // Scripted draws: the first passes the chance, the second lands exactly on
  // the running sum, which still picks that entry.
  const auto scripted = [](std::vector<float> values) {
    // Each scripted source has its own position and does no bounds check, so it must hold at least
    // as many values as Pick draws.
    return [values, at = size_t{0}]() mutable { return values[at++]; };
  };
  // Both limits are inclusive: 0.5 passes the chance of 0.5, and 0.2 still falls to the first
  // entry. In the third call 0.9 lies beyond the full sum of 0.2 + 0.3, so nothing is picked.
  EXPECT_EQ(*group.Pick(false, scripted({0.5f, 0.2f})), "a");
  EXPECT_EQ(group.Pick(false, scripted({0.51f, 0.0f})), nullptr);
  EXPECT_EQ(group.Pick(false, scripted({0.1f, 0.9f})), nullptr);
  EXPECT_EQ(WRClass_ItemGroup{}.Pick(false, scripted({0.0f, 0.0f})), nullptr);

  WRClass_ItemGroup plain;
  EXPECT_EQ(plain.Pick(true, scripted({0.5f})), nullptr);
  plain.plain = {"only"};
  EXPECT_EQ(*plain.Pick(true, scripted({0.99f})), "only");
  plain.plain = {"x", "y", "z"};
  struct Draw {
    float u;
    const char* expected;
  };
  // The expected entries match u * 3 rounded down: 0.33 gives 0.99 and index 0, 0.34 gives 1.02
  // and index 1, 0.84 gives 2.52 and index 2.
  for (const Draw& draw : {Draw{0.0f, "x"}, Draw{0.33f, "x"}, Draw{0.34f, "y"}, Draw{0.5f, "y"},
                           Draw{0.84f, "z"}, Draw{0.999f, "z"}}) {
    EXPECT_EQ(*plain.Pick(true, scripted({draw.u})), draw.expected) << draw.u;
  }
}

TEST(EconomyClassTest, ListsFallBackToTheNearestAncestorThatHasOne) {
  Tree tree({{"Base", 0}, {"Middle", 1}, {"Leaf", 2}});
  tree[1].baseAttachments = {"battery"};
  tree[2].cargoItems = {"rag"};
  tree[1].cargoGroups.push_back(std::make_unique<WRClass_ItemGroup>());
  EXPECT_EQ(tree[3].GetBaseAttachments(), (std::vector<std::string>{"battery"}));
  EXPECT_EQ(tree[3].GetCargoItems(), (std::vector<std::string>{"rag"}));
  EXPECT_TRUE(tree[1].GetCargoItems().empty());
  // When no ancestor has a list either, the result is the record's own empty list, by reference
  // and not a temporary.
  EXPECT_EQ(&tree[1].GetCargoItems(), &tree[1].cargoItems);
  EXPECT_TRUE(tree[3].HasCargoGroups());
  EXPECT_FALSE(tree[3].HasAttachmentGroups());
  // An own list hides the inherited one; the two are not merged.
  tree[3].baseAttachments = {"own"};
  EXPECT_EQ(tree[3].GetBaseAttachments(), (std::vector<std::string>{"own"}));
}

TEST(EconomyClassTest, FindsDepthFirstAndCountsDuplicates) {
  Tree tree({{"A", 0}, {"B", 1}, {"C", 0}, {"B", 3}, {"B", 0}, {"D", 3}});
  // Record 2 lies under A and is met before record 5, although 5 is a direct child of the root.
  EXPECT_EQ(tree[0].FindByName("B"), &tree[2]);
  EXPECT_EQ(tree[3].FindByName("B"), &tree[4]);
  EXPECT_EQ(tree[0].FindByName("b"), nullptr);
  EXPECT_EQ(tree[0].FindByHash(tree[6].nameHash), &tree[6]);
  EXPECT_EQ(tree[1].FindByHash(tree[6].nameHash), nullptr);

  DuplicatesReport report;
  AppFrameFunctions* previous = InstallFrameFunctions(&report);
  // The result counts the three records named B including the first, not just the two extra ones.
  EXPECT_EQ(tree[0].CountDuplicates(), 3);
  InstallFrameFunctions(previous);
  EXPECT_EQ(report.lines, (std::vector<std::string>{"!!! B has 3 duplicates."}));
}

TEST(EconomyClassTest, AVeryDeepTreeIsWalkedWithoutRecursion) {
  std::vector<std::pair<std::string, int>> chain;
  // Entry i has record i as its parent, which makes a single chain 100000 levels deep. A walk that
  // called itself per level would need that many stack frames.
  for (int i = 0; i < 100000; ++i) chain.emplace_back("c" + std::to_string(i), i);
  Tree tree(chain);
  EXPECT_EQ(tree[0].FindByName("c99999"), &tree[100000]);
  EXPECT_EQ(tree[0].CountDuplicates(), 0);
}

}  // namespace
