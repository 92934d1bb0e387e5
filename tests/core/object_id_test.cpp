/*
 * Pins the bit layout of object ids through their debug names and getters, then the order of the
 * global list that soft links with a nonzero id join. The list may already hold nodes from
 * elsewhere in the process, so the link test compares against a snapshot taken at its start.
 */
#include "core/object_id.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/links/soft_link.h"

namespace {

TEST(ObjectIdTest, DebugNamesOfDynamicAndMapObjects) {
  struct Case {
    ObjectId id;
    const char* name;
  };
  // A dynamic id prints one less than its value, so 5 becomes Veh-4. The largest map case fills 20
  // bits for each grid coordinate and 23 for the index, and the last case fails if the id is cut
  // to 32 bits.
  for (const Case c :
       {Case{ObjectId(5), "Veh-4"}, Case{ObjectId(1), "Veh-0"},
        Case{ObjectId::MapObject(1234, 5678, 91011), "Obj-1234,5678:91011"},
        Case{ObjectId::MapObject(0xFFFFF, 0xFFFFF, 0x7FFFFF), "Obj-1048575,1048575:8388607"},
        Case{ObjectId(ObjectId::kMapObjectBit), "Obj-0,0:0"},
        Case{ObjectId((uint64_t{1} << 40) + 1), "Veh-1099511627776"}}) {
    EXPECT_STREQ(c.id.GetDebugName().CStr(), c.name);
  }
  // The fields sit where the map file puts them.
  const ObjectId id(ObjectId::kMapObjectBit | (uint64_t{3} << 43) | (uint64_t{2} << 23) | 1);
  EXPECT_EQ(id.GridX(), 2u);
  EXPECT_EQ(id.GridZ(), 3u);
  EXPECT_EQ(id.Index(), 1u);
}

// Walks the list from its head and records addresses only, so a snapshot must not be dereferenced
// once its links are gone.
std::vector<const SoftLink*> ListedNodes() {
  std::vector<const SoftLink*> nodes;
  for (const SoftLink* node = TheSoftLinkList().First(); node != nullptr;
       node = node->NextLink())
    nodes.push_back(node);
  return nodes;
}

TEST(SoftLinkTest, LinksWithIdsJoinTheListAndCopiesSitBeforeTheirSource) {
  const auto before = ListedNodes();
  {
    SoftLink none;
    SoftLink first(ObjectId(10));
    SoftLink second(ObjectId(20));
    EXPECT_FALSE(none.IsLinked());
    auto nodes = ListedNodes();
    ASSERT_EQ(nodes.size(), before.size() + 2);
    EXPECT_EQ(nodes[nodes.size() - 2], &first);
    EXPECT_EQ(nodes.back(), &second);

    SoftLink copy(second);
    // Assignment places the target directly before its source, as copy construction does, which
    // gives the order none, first, copy, second.
    none = first;
    nodes = ListedNodes();
    ASSERT_EQ(nodes.size(), before.size() + 4);
    const std::vector<const SoftLink*> tail(nodes.end() - 4, nodes.end());
    EXPECT_EQ(tail, (std::vector<const SoftLink*>{&none, &first, &copy, &second}));
    EXPECT_EQ(none.GetId(), ObjectId(10));

    copy = SoftLink();  // a zero id leaves the list
    EXPECT_FALSE(copy.IsLinked());
    // Self-assignment must not drop the node or list it twice: none, first and second remain.
    second = second;
    EXPECT_EQ(ListedNodes().size(), before.size() + 3);
    {
      SoftLink last(ObjectId(30));
      EXPECT_EQ(ListedNodes().back(), &last);
    }
    // Removing the last node leaves the list appendable at its new end.
    SoftLink appended(ObjectId(40));
    EXPECT_EQ(ListedNodes().back(), &appended);
  }
  // The destructors at the end of the block must have unlinked their nodes, or the list would
  // point at dead stack objects.
  EXPECT_EQ(ListedNodes(), before);
}

}  // namespace
