/*
 * Checks how processor, cache, memory and computer name facts are parsed and worded, and what is
 * reported when their sources are missing. The parsers are fed literal text first; then
 * GatherSystemFacts reads files that the tests place in a temporary folder, laid out like the
 * Linux ones. Only the last two tests touch the running machine or the desktop calls, so the facts
 * there are checked for plausible bounds rather than exact values.
 */
#include "src/system/system_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace zrn {
namespace {

using vorn::test::TempDir;

TEST(SystemInfo, ProcessorListGivesVendorModelAndCounts) {
  const char* const text =
      "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t:   Intel(R) Core(TM) i7  \n"
      "physical id\t: 0\ncore id\t\t: 0\n\n"
      "processor\t: 1\nvendor_id\t: GenuineIntel\nphysical id\t: 0\ncore id\t\t: 0\n\n"
      "processor\t: 2\nphysical id\t: 0\ncore id\t\t: 1\n\n"
      "processor\t: 3\nphysical id\t: 1\ncore id\t\t: 1\n";
  ProcessorInfo processor;
  // Four "processor" blocks give four logical processors. Cores are the different pairs of
  // physical id and core id: (0,0) twice, (0,1) and (1,1) make three, so core 1 of the second
  // package is not taken for core 1 of the first.
  ParseCpuInfo(text, processor);
  EXPECT_EQ(processor.vendor, "GenuineIntel");
  EXPECT_EQ(processor.vendorId, kVendorIntel);
  EXPECT_EQ(processor.model, "Intel(R) Core(TM) i7");
  EXPECT_EQ(processor.logicalCount, 4u);
  EXPECT_EQ(processor.coreCount, 3u);
  EXPECT_EQ(ProcessorDescription(processor), "GenuineIntel: Intel(R) Core(TM) i7");

  ProcessorInfo amd;
  // Without any "processor" line the logical count is still 1, and the missing model keeps its
  // default.
  ParseCpuInfo("vendor_id : AuthenticAMD\n", amd);
  EXPECT_EQ(amd.vendorId, kVendorAmd);
  EXPECT_EQ(amd.model, "Unknown CPU");
  EXPECT_EQ(amd.logicalCount, 1u);

  ProcessorInfo longModel;
  ParseCpuInfo("model name : " + std::string(100, 'm'), longModel);
  EXPECT_EQ(longModel.model.size(), 63u);
}

struct CacheCase {
  std::vector<CacheEntry> entries;
  const char* text;
};

TEST(SystemInfo, CacheDescriptionListsTheLargestCachePerLevelAndType) {
  // Sizes come out in KB, so 16M reads 16384KB, and Inst stands before Data whatever the input
  // order. In the last case 48K beats 32K, level 4 is not listed, and the unknown type and the
  // unreadable size are dropped, leaving level 2 empty.
  const CacheCase cases[] = {
      {{}, "Unknown cache"},
      {{{1, "Data", "32K"},
        {1, "Instruction", "32K"},
        {2, "Unified", "1024K"},
        {3, "Unified", "16M"}},
       "L1 [Inst 32KB, Data 32KB], L2 [Unif 1024KB], L3 [Unif 16384KB]"},
      // Only levels 2 and 3: the empty first level is followed by no separator.
      {{{2, "Unified", "256K"}, {3, "Unified", "8192K"}}, "L1 []L2 [Unif 256KB], L3 [Unif 8192KB]"},
      {{{1, "Data", "32K"},
        {1, "Data", "48K"},
        {4, "Unified", "1M"},
        {2, "Odd", "1K"},
        {2, "Unified", "x"}},
       "L1 [Data 48KB], L2 []L3 []"},
  };
  for (const CacheCase& c : cases) {
    EXPECT_EQ(DescribeCaches(c.entries.data(), c.entries.size()), c.text);
  }
}

TEST(SystemInfo, ComputerNamesAreShortenedToFit) {
  EXPECT_EQ(ComputerNameOrUnknown(""), "Unknown");
  EXPECT_EQ(ComputerNameOrUnknown("box"), "box");
  EXPECT_EQ(ComputerNameOrUnknown(std::string(30, 'n')), std::string(30, 'n'));
  // 30 characters are the longest name left alone. One more and the first 28 are kept, followed by
  // three dots.
  EXPECT_EQ(ComputerNameOrUnknown(std::string(31, 'n')), std::string(28, 'n') + "...");
}

TEST(SystemInfo, MissingSourcesLeaveTheDefaults) {
  TempDir temp;
  SystemFactSources sources;
  sources.cpuInfo = (temp.Path() / "no-cpuinfo").string();
  sources.memInfo = (temp.Path() / "no-meminfo").string();
  sources.cacheFolder = (temp.Path() / "no-cache").string();
  const SystemFacts facts = GatherSystemFacts(sources);
  EXPECT_EQ(facts.processor.vendor, "Unknown vendor");
  EXPECT_EQ(facts.processor.model, "Unknown CPU");
  EXPECT_EQ(facts.processor.caches, "Unknown cache");
  // Counts stay at 1 or more even without a source, while the memory figures fall to 0.
  EXPECT_GE(facts.processor.logicalCount, 1u);
  EXPECT_GE(facts.processor.coreCount, 1u);
  EXPECT_EQ(facts.memory.totalPhysical, 0u);
  EXPECT_EQ(facts.memory.memoryLoad, 0u);
}

TEST(SystemInfo, InjectedSourcesAreRead) {
  TempDir temp;
  temp.Write("cpuinfo", "processor : 0\nvendor_id : AuthenticAMD\nmodel name : Test CPU\n");
  temp.Write("meminfo",
             "MemTotal:        1000 kB\nMemFree:          100 kB\nMemAvailable:     250 kB\n"
             "SwapTotal:        512 kB\nSwapFree:         512 kB\n");
  temp.Write("cache/index0/level", "1\n");
  temp.Write("cache/index0/type", "Data\n");
  temp.Write("cache/index0/size", "32K\n");
  temp.Write("cache/index1/level", "2\n");
  temp.Write("cache/index1/type", "Unified\n");
  temp.Write("cache/index1/size", "512K\n");
  const SystemFacts facts =
      GatherSystemFacts({(temp.Path() / "cpuinfo").string(), (temp.Path() / "meminfo").string(),
                         (temp.Path() / "cache").string()});
  EXPECT_EQ(facts.processor.vendorId, kVendorAmd);
  EXPECT_EQ(facts.processor.model, "Test CPU");
  EXPECT_EQ(facts.processor.caches, "L1 [Data 32KB], L2 [Unif 512KB], L3 []");
  // The figures in the file are in kB and the facts in bytes, hence the factor of 1024.
  EXPECT_EQ(facts.memory.totalPhysical, 1000u * 1024);
  EXPECT_EQ(facts.memory.totalPageFile, 512u * 1024);
  // The load counts available memory, not free memory: (1000 - 250) / 1000 is 75 percent, where
  // MemFree would have given 90.
  EXPECT_EQ(facts.memory.memoryLoad, 75u);
}

TEST(SystemInfo, TheMachineGivesPlausibleFacts) {
  const SystemFacts& facts = GetSystemFacts();
  EXPECT_FALSE(facts.os.name.empty());
  EXPECT_NE(facts.os.name, "Unknown OS");
  EXPECT_GE(facts.processor.logicalCount, facts.processor.coreCount);
  EXPECT_GE(facts.processor.coreCount, 1u);
  EXPECT_GT(facts.memory.totalPhysical, 0u);
  EXPECT_LE(facts.memory.memoryLoad, 100u);
  EXPECT_FALSE(facts.computerName.empty());
  EXPECT_GE(CurrentProcessorNumber(), 0);
}

TEST(DesktopServices, ClipboardTextComesBackAsWideTextAndKeysAreNeverPressed) {
  // The text goes in as UTF-8 and comes back as UTF-16, so the bytes C3 A9 return as the single
  // unit 00E9.
  ClipboardSetText("h\xC3\xA9llo");
  EXPECT_EQ(ClipboardGetUnicodeText(), u"h\u00E9llo");
  ClipboardSetText(std::string(1048576, 'x').c_str());
  // A text of 1 MiB is too long to come back, and the earlier one is not returned in its place.
  EXPECT_EQ(ClipboardGetUnicodeText(), u"");
  EXPECT_FALSE(IsKeyPressed(0x1B));
  // The box answers at once, so nothing waits for a user.
  EXPECT_EQ(ShowMessageBox(3, "caption", "a question nobody answers"), kMessageBoxOk);
}

}  // namespace
}  // namespace zrn
