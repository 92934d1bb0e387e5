/*
 * Checks how resource names are made from text, and the helpers that compare, hash and print them.
 * A name's id comes from a hex prefix in braces or, without a valid one, from a hash of its text.
 * The tests follow that id through sharing between holders and threads, then through equality,
 * ordering and the byte-wise hash. Path normalising is checked by itself, as it works on plain
 * strings.
 */
#include "resources/resource_names.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/name_hash_crc.h"

namespace zrn {
namespace {

struct NameCase {
  const char* text;
  uint64_t id;
  const char* stored;
};

TEST(ResourceNames, GuidPrefixGivesTheIdOnlyInItsExactForm) {
  // Lower-case digits, a missing closing brace or a non-hex digit leave the text whole and its
  // hash as the id. A valid group may stand after other text: x{12}y gives 0x12, but the text then
  // keeps it. Empty braces give 0, and of 17 digits the first is lost, so the last 16 make the id.
  const NameCase cases[] = {
      {"{00FF}a/b.xob", 0xFF, "a/b.xob"},
      {"{00ff}a/b.xob", NameHash64("{00ff}a/b.xob"), "{00ff}a/b.xob"},
      {"{12", NameHash64("{12"), "{12"},
      {"{1G}x", NameHash64("{1G}x"), "{1G}x"},
      {"x{12}y", 0x12, "x{12}y"},
      {"{}x", 0, "x"},
      {"{123456789ABCDEF01}x", 0x23456789ABCDEF01, "x"},
      {"Data\\Tex.edds", NameHash64("Data\\Tex.edds"), "Data/Tex.edds"},
  };
  for (const NameCase& c : cases) {
    const ResourceName name = ResourceName::FromName(c.text);
    ASSERT_FALSE(name.IsNull()) << c.text;
    EXPECT_EQ(name.Id(), c.id) << c.text;
    EXPECT_STREQ(name.Name(), c.stored) << c.text;
  }
  EXPECT_TRUE(ResourceName::FromName("").IsNull());
  EXPECT_TRUE(ResourceName::FromName(nullptr).IsNull());
}

// A name's text lives in the name's own allocation: it reads back whole
// through every holder, and the last release frees the name.
TEST(ResourceNames, TextLivesWithTheNameUntilTheLastRelease) {
  // The count covers names alive elsewhere too, so the test compares against this starting value.
  const int64_t before = ResourceNameRef::LiveCount();
  const std::string text = "graphics\\textures\\sample\\" + std::string(300, 'x') + ".edds";
  {
    const ResourceName name = ResourceName::FromName(text.c_str());
    ResourceName copy = name;
    const ResourceName moved = std::move(copy);
    // Copying and moving share one allocation, so three holders add a single live name.
    EXPECT_EQ(ResourceNameRef::LiveCount(), before + 1);
    ASSERT_EQ(moved.Get()->Text().size(), text.size());
    EXPECT_EQ(moved.Get()->Text(), "graphics/textures/sample/" + std::string(300, 'x') + ".edds");
    EXPECT_EQ(moved.Name()[text.size()], '\0') << "zero-terminated";
    EXPECT_EQ(moved.Id(), NameHash64(text.c_str()));
  }
  EXPECT_EQ(ResourceNameRef::LiveCount(), before);
}

// A name made from its text alone works its id out on the first ask:
// threads asking a shared name at once all read the text's hash.
TEST(ResourceNames, ThreadsAskingAFreshNameAtOnceReadOneId) {
  const char* const text = "graphics/textures/sample/crate_co.edds";
  const ResourceName name = ResourceName::FromName(text);
  // Each thread counts itself in and spins until all four have, so that the first calls to Id()
  // come as close together as possible.
  std::atomic<int> ready{0};
  std::vector<uint64_t> ids(4, 0);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < ids.size(); ++i) {
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (ready.load() < static_cast<int>(ids.size())) std::this_thread::yield();
      // Each thread writes its own element, and the vector is read after the joins, so it needs no
      // lock.
      ids[i] = name.Id();
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const uint64_t id : ids) EXPECT_EQ(id, NameHash64(text));
  EXPECT_EQ(name.Id(), NameHash64(text)) << "asked again";
}

TEST(ResourceNames, IdTextLeavesOutLeadingZeros) {
  // Zeros go digit by digit, not byte by byte: 0x0102 loses its first zero but keeps the one
  // inside.
  EXPECT_EQ(ResourceIdToText(0x0102), "102");
  EXPECT_EQ(ResourceIdToText(0x1001), "1001");
  EXPECT_EQ(ResourceIdToText(0xFFFFFFFFFFFFFFFF), "FFFFFFFFFFFFFFFF");
}

TEST(ResourceNames, ExtensionIsTheTextAfterTheLastDotUnlessThatDotLeads) {
  // A trailing dot gives an empty extension, which differs from the null for no extension.
  const std::pair<const char*, const char*> cases[] = {
      {".meta", nullptr}, {"a.b.c", "c"}, {"abc", nullptr}, {"fx/smoke.ptc", "ptc"}, {"a.", ""},
  };
  for (const auto& [text, extension] : cases) {
    const ResourceName name = ResourceName::FromName(text);
    if (extension == nullptr)
      EXPECT_EQ(ResourceNameExtension(name), nullptr) << text;
    else
      EXPECT_STREQ(ResourceNameExtension(name), extension) << text;
  }
  EXPECT_EQ(ResourceNameExtension(ResourceName()), nullptr);
}

TEST(ResourceNames, EqualBySameIdOrByTextIgnoringCase) {
  const ResourceName guidA = ResourceName::FromName("{AB}first.xob");
  const ResourceName guidB = ResourceName::FromName("{AB}second.xob");
  const ResourceName upper = ResourceName::FromName("{1}Fx/Smoke.PTC");
  const ResourceName lower = ResourceName::FromName("{2}fx/smoke.ptc");
  const ResourceName other = ResourceName::FromName("fx/sparks.ptc");
  // Zero means equal, as with strcmp. Here both ids are 0xAB, so the different texts don't matter;
  // the next pair has ids 1 and 2 and matches by text.
  EXPECT_EQ(ResourceNameEquals(guidA.Get(), guidB.Get()), 0);
  EXPECT_EQ(ResourceNameEquals(upper.Get(), lower.Get()), 0);
  EXPECT_NE(ResourceNameEquals(lower.Get(), other.Get()), 0);
  EXPECT_NE(ResourceNameEquals(nullptr, other.Get()), 0);
  EXPECT_EQ(ResourceNameEquals(nullptr, nullptr), 0);
}

TEST(ResourceNames, CompareOrdersBySignedIdWithNoNameFirst) {
  const ResourceName high = ResourceName::FromName("{FFFFFFFFFFFFFFFF}a.xob");  // -1
  const ResourceName one = ResourceName::FromName("{1}b.xob");
  // As unsigned numbers the order would be reversed; as signed ones -1 comes before 1.
  EXPECT_LT(ResourceNameCompare(high.Get(), one.Get()), 0);
  EXPECT_GT(ResourceNameCompare(one.Get(), high.Get()), 0);
  EXPECT_EQ(ResourceNameCompare(one.Get(), one.Get()), 0);
  EXPECT_LT(ResourceNameCompare(nullptr, high.Get()), 0);
  EXPECT_GT(ResourceNameCompare(high.Get(), nullptr), 0);
}

TEST(ResourceNames, HashRunsOverTheIdsBytesLowestFirst) {
  EXPECT_EQ(ResourceNameHash(0), 0u);
  EXPECT_EQ(ResourceNameHash(0xFF), 0xFFu);
  // The low byte 1 goes in first, then 1 * 37 + 2 = 39. Starting from the high byte would give 2 *
  // 37 + 1 = 75.
  EXPECT_EQ(ResourceNameHash(0x0201), 1u * 37u + 2u);
  // A zero byte inside the id still counts; only the bytes past the last
  // set one end the walk.
  EXPECT_EQ(ResourceNameHash(0x010001), (1u * 37u + 0u) * 37u + 1u);
}

TEST(ResourceNames, NormalisedPathIsLowerCaseWithSlashes) {
  std::string out;
  // The result is the index just past the dot, here 13. Without a dot it is npos, but the output
  // is still written.
  const size_t afterDot = NormaliseResourcePath("Data\\UI\\Main.Layout", out);
  EXPECT_EQ(out, "data/ui/main.layout");
  EXPECT_EQ(out.substr(afterDot), "layout");
  // The same string is passed again: its old content is replaced, not appended to.
  EXPECT_EQ(NormaliseResourcePath("NoDot", out), std::string::npos);
  EXPECT_EQ(out, "nodot");
}

}  // namespace
}  // namespace zrn
