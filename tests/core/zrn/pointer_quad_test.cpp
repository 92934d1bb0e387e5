/*
 * Checks that initialising a pointer quad clears pointers already stored in it.
 */
#include "core/zrn/pointer_quad.h"

#include <gtest/gtest.h>

namespace {

TEST(PointerQuadTest, StartsWithAllFourNull) {
  int a = 0;
  zrn::PointerQuad record{{&a, &a, &a, &a}};
  zrn::InitPointerQuad(record);
  for (void* item : record.items) EXPECT_EQ(item, nullptr);
}

}  // namespace
