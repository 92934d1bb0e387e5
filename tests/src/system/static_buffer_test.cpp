#include "src/system/static_buffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace zrn {
namespace {

TEST(StaticBuffer, InternsEqualTextsAtOneAddress) {
  const auto buffer = CreateStaticBuffer(4096, false);
  const std::string first = "vehicle";
  const std::string second = "vehicle";
  const char* const interned = buffer->Intern(first.c_str());
  ASSERT_NE(interned, nullptr);
  EXPECT_NE(interned, first.c_str());
  EXPECT_STREQ(interned, "vehicle");
  EXPECT_EQ(buffer->Intern(second.c_str()), interned);
  EXPECT_EQ(buffer->InternN("vehicles", 7), interned);
  EXPECT_EQ(buffer->Find("vehicle"), interned);
  EXPECT_NE(buffer->Intern("vehicles"), interned);
}

TEST(StaticBuffer, PointerInsideTheBufferIsReturnedUnchanged) {
  const auto buffer = CreateStaticBuffer(4096, false);
  const char* const interned = buffer->Intern("weapon_slot");
  EXPECT_EQ(buffer->Intern(interned + 7), interned + 7);
  EXPECT_EQ(buffer->Find(interned + 7), interned + 7);
  EXPECT_TRUE(buffer->Contains(interned));
  EXPECT_FALSE(buffer->Contains("weapon_slot"));
}

TEST(StaticBuffer, FindOfATextNeverInternedIsNull) {
  const auto buffer = CreateStaticBuffer(4096, false);
  buffer->Intern("alpha");
  EXPECT_EQ(buffer->Find("beta"), nullptr);
  EXPECT_EQ(buffer->Find("alph"), nullptr);
  EXPECT_EQ(buffer->Find(nullptr), nullptr);
}

TEST(StaticBuffer, ManyTextsWithCollidingTreePathsStayDistinct) {
  const auto buffer = CreateStaticBuffer(1 << 16, false);
  std::vector<const char*> interned;
  for (int i = 0; i < 500; ++i)
    interned.push_back(buffer->Intern(("t" + std::to_string(i)).c_str()));
  for (int i = 0; i < 500; ++i) {
    const std::string text = "t" + std::to_string(i);
    EXPECT_EQ(buffer->Find(text.c_str()), interned[i]);
    EXPECT_STREQ(interned[i], text.c_str());
  }
}

TEST(StaticBuffer, EmptyTextIsSharedAndCopiesFollowTheStoreRules) {
  const auto buffer = CreateStaticBuffer(4096, false);
  ASSERT_NE(buffer->EmptyText(), nullptr);
  EXPECT_STREQ(buffer->EmptyText(), "");
  EXPECT_EQ(StaticBufferStringCopy("", *buffer), buffer->EmptyText());
  const char* const copy = StaticBufferStringCopy("name", *buffer);
  EXPECT_TRUE(buffer->Contains(copy));
  EXPECT_EQ(StaticBufferStringCopy(copy, *buffer), copy);
}

TEST(StaticBuffer, AllocAlignsToEightBytes) {
  const auto buffer = CreateStaticBuffer(4096, false);
  EXPECT_EQ(buffer->Alloc(0), nullptr);
  char* const first = static_cast<char*>(buffer->Alloc(3));
  char* const second = static_cast<char*>(buffer->Alloc(3));
  EXPECT_EQ(second - first, 8);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 8, 0u);
  const int data = 42;
  const void* const copy = buffer->AllocCopy(sizeof data, &data);
  EXPECT_EQ(std::memcmp(copy, &data, sizeof data), 0);
}

TEST(StaticBuffer, PopGivesBackAndZeroesTheLastBytes) {
  const auto buffer = CreateStaticBuffer(4096, false);
  char* const block = static_cast<char*>(buffer->AllocCopy(8, "abcdefgh"));
  const uint32_t after = buffer->Used();
  buffer->Pop(8);
  EXPECT_EQ(buffer->Used(), after - 8);
  EXPECT_EQ(std::string(block, 8), std::string(8, '\0'));
  EXPECT_EQ(buffer->Alloc(8), block);
  buffer->Pop(1u << 20);  // more than was ever handed out stops at the start
  EXPECT_EQ(buffer->Used(), 0u);
}

TEST(StaticBuffer, FullBufferRefusesInsteadOfOverrunning) {
  const auto buffer = CreateStaticBuffer(64, false);
  EXPECT_EQ(buffer->Alloc(100), nullptr);
  EXPECT_NE(buffer->Alloc(40), nullptr);
  EXPECT_EQ(buffer->Intern("a text far too long for what is left of the block"), nullptr);
  EXPECT_EQ(buffer->Alloc(UINT32_MAX), nullptr);
  EXPECT_LE(buffer->Used(), 64u);
}

TEST(StaticBuffer, ReleaseEmptiesTheBuffer) {
  const auto buffer = CreateStaticBuffer(4096, true);
  const char* const interned = buffer->Intern("gone");
  buffer->Release();
  EXPECT_EQ(buffer->Size(), 0u);
  EXPECT_FALSE(buffer->Contains(interned));
  EXPECT_EQ(buffer->Find("gone"), nullptr);
  EXPECT_EQ(buffer->Intern("new"), nullptr);
}

TEST(StaticBuffer, ThreadSafeBufferGivesOneAddressPerTextAcrossThreads) {
  constexpr int kThreads = 8;
  constexpr int kTexts = 200;
  const auto buffer = CreateStaticBuffer(1 << 20, true);
  std::vector<std::string> texts;
  for (int i = 0; i < kTexts; ++i) texts.push_back("shared_name_" + std::to_string(i));
  std::array<std::vector<const char*>, kThreads> results;
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kTexts; ++i) {
        // Each thread walks the texts in its own order, with its own copies.
        const std::string text = texts[(i * 7 + t * 13) % kTexts];
        const char* const interned = buffer->Intern(text.c_str());
        results[t].push_back(interned);
        EXPECT_TRUE(buffer->Contains(interned));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kTexts; ++i) {
      const char* const expected = buffer->Find(texts[(i * 7 + t * 13) % kTexts].c_str());
      ASSERT_NE(expected, nullptr);
      EXPECT_EQ(results[t][i], expected);
    }
  }
}

}  // namespace
}  // namespace zrn
