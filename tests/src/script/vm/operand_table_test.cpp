/*
 * Checks that an operand added to an OperandTable is found again by a key built from what it
 * reads: a variable, a slot in a locals block, or a member behind another operand's location.
 * Index 0 means not found. The second test fills the table past its initial room, after which the
 * same keys must still lead to the same indexes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/script/vm/bytecode.h"
#include "src/script/vm/script_types.h"

namespace zrn {
namespace {

OperandRecord DirectKey(Variable& variable) {
  OperandRecord key;
  key.base = &variable;
  key.declared = &variable;
  return key;
}

OperandRecord LocalKey(void* const* locals, uint16_t slot, Variable& declared) {
  OperandRecord key;
  key.location = locals;
  key.slot = slot;
  key.declared = &declared;
  return key;
}

TEST(OperandTable, FindsDirectLocalAndMemberOperandsByWhatTheyRead) {
  OperandTable table;
  Variable global;
  Variable local;
  Variable member;
  void* locals = nullptr;
  EXPECT_EQ(table.Find(DirectKey(global)), 0) << "nothing yet";
  const uint16_t direct = table.AddDirect(global);
  const uint16_t slot2 = table.AddLocal(&locals, 2, local);
  const uint16_t field = table.AddMember(direct, 3, member);
  EXPECT_EQ(table.Find(DirectKey(global)), direct);
  EXPECT_EQ(table.Find(LocalKey(&locals, 2, local)), slot2);
  EXPECT_EQ(table.Find(LocalKey(&locals, 3, local)), 0) << "another slot";
  OperandRecord memberKey;
  memberKey.location = table[direct].location;
  memberKey.memberOffset = 3;
  memberKey.member = 1;
  memberKey.declared = &member;
  EXPECT_EQ(table.Find(memberKey), field);
  memberKey.memberOffset = 4;
  EXPECT_EQ(table.Find(memberKey), 0);
  // A second equal entry is the one found from then on.
  const uint16_t again = table.AddLocal(&locals, 2, local);
  EXPECT_EQ(table.Find(LocalKey(&locals, 2, local)), again);
  table.Clear();
  EXPECT_EQ(table.Find(DirectKey(global)), 0);
  // Entry 0 remains after clearing, which keeps index 0 free to mean nothing found.
  EXPECT_EQ(table.Size(), 1u);
}

TEST(OperandTable, OperandsAreStillFoundAfterTheTableMoves) {
  OperandTable table;
  std::vector<Variable> globals(OperandTable::kInitialRoom + 100);
  std::vector<uint16_t> direct;
  std::vector<uint16_t> members;
  Variable member;
  for (Variable& global : globals) {
    direct.push_back(table.AddDirect(global));
    // The size after the push is 1, 1001, 2001 and so on here, so members[n] belongs to the
    // operand direct[n * 1000].
    if (direct.size() % 1000 == 1) members.push_back(table.AddMember(direct.back(), 1, member));
  }
  ASSERT_GT(table.Size(), OperandTable::kInitialRoom);
  for (size_t n = 0; n < globals.size(); ++n) {
    ASSERT_EQ(table.Find(DirectKey(globals[n])), direct[n]) << n;
    // A direct record points at a field inside itself, so that pointer must be set anew whenever
    // the records move.
    EXPECT_EQ(table[direct[n]].location, &table[direct[n]].base);
  }
  for (size_t n = 0; n < members.size(); ++n) {
    OperandRecord key;
    key.location = table[direct[n * 1000]].location;
    key.memberOffset = 1;
    key.member = 1;
    key.declared = &member;
    EXPECT_EQ(table.Find(key), members[n]) << "the holder's moved location finds its member";
  }
}

}  // namespace
}  // namespace zrn
