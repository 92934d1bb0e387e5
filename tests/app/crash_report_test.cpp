#include "app/crash_report.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "app/crash_dump_file.h"
#include "platform/thread_context.h"
#include "tests/app/crash_dump_reader.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;

// Collects what a writer sends to a descriptor.
class CapturedOutput {
 public:
  CapturedOutput() : path_(dir_.File("out.txt")) {
    descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  }
  ~CapturedOutput() { ::close(descriptor_); }
  int Descriptor() const { return descriptor_; }
  std::string Text() const { return TempDir::Read(path_); }

 private:
  TempDir dir_;
  std::filesystem::path path_;
  int descriptor_;
};

TEST(ExceptionNames, KnownCodesByTableAndOthersByTheGivenName) {
  EXPECT_STREQ(ExceptionName(0xC0000005, "?"), "ACCESS_VIOLATION");
  EXPECT_STREQ(ExceptionName(0x80000001, "?"), "GUARD_PAGE");
  EXPECT_STREQ(ExceptionName(0xC00000FD, "?"), "STACK_OVERFLOW");
  EXPECT_STREQ(ExceptionName(0xC0000094, "?"), "INT_DIVIDE_BY_ZERO");
  EXPECT_STREQ(ExceptionName(0x40000015, "Aborted"), "Aborted");
  EXPECT_STREQ(ExceptionName(0xC0000007, ""), "");
}

TEST(ExceptionNames, SignalsMapToTheCodesTheReportNames) {
  struct Case {
    const char* what;
    SignalFault fault;
    uint32_t expected;
  };
  const uint64_t sp = 0x7FFF00010000;
  const Case cases[] = {
      {"null write", {SIGSEGV, SEGV_MAPERR, 0x10, sp}, exception_code::kAccessViolation},
      {"write below the stack", {SIGSEGV, SEGV_ACCERR, sp - 8, sp}, exception_code::kStackOverflow},
      {"write in a frame", {SIGSEGV, SEGV_ACCERR, sp + 200, sp}, exception_code::kStackOverflow},
      {"far from the stack",
       {SIGSEGV, SEGV_MAPERR, sp - 0x100000, sp},
       exception_code::kAccessViolation},
      {"misaligned", {SIGBUS, BUS_ADRALN, 0x1001, sp}, exception_code::kDatatypeMisalignment},
      {"beyond a mapped file", {SIGBUS, BUS_ADRERR, 0x1000, sp}, exception_code::kInPageError},
      {"bad opcode", {SIGILL, ILL_ILLOPN, 0, sp}, exception_code::kIllegalInstruction},
      {"privileged", {SIGILL, ILL_PRVOPC, 0, sp}, exception_code::kPrivilegedInstruction},
      {"integer division", {SIGFPE, FPE_INTDIV, 0, sp}, exception_code::kIntegerDivideByZero},
      {"integer overflow", {SIGFPE, FPE_INTOVF, 0, sp}, exception_code::kIntegerOverflow},
      {"float division", {SIGFPE, FPE_FLTDIV, 0, sp}, exception_code::kFloatDivideByZero},
      {"float invalid", {SIGFPE, FPE_FLTINV, 0, sp}, exception_code::kFloatInvalidOperation},
      {"sent by kill", {SIGFPE, SI_USER, 0, sp}, exception_code::kIntegerDivideByZero},
      {"abort", {SIGABRT, SI_TKILL, 0, sp}, exception_code::kFatalApplicationExit},
  };
  for (const Case& c : cases) EXPECT_EQ(ExceptionCodeForSignal(c.fault), c.expected) << c.what;
}

TEST(CrashInfoText, AddonsAreWrappedBelowEightyOneCharactersOfItems) {
  // Each item "<name> in <path>" is 30 characters long.
  const std::string path30 = "P\\addons\\weapons_core.pbo";  // 25 characters
  std::vector<std::string> names = {"w1", "w2", "w3", "w4"};
  std::vector<AddonSource> addons;
  for (const std::string& name : names) addons.push_back({name.c_str(), path30.c_str()});
  const std::string longPath(90, 'x');
  addons.push_back({"big", longPath.c_str()});
  addons.push_back({"w5", path30.c_str()});

  CrashInfoFacts facts;
  facts.graphics = "Null";
  facts.width = 1024;
  facts.height = 768;
  facts.bitsPerPixel = 32;
  facts.addons = addons.data();
  facts.addonCount = addons.size();
  facts.mods = "@one;@two";
  CapturedOutput out;
  WriteCrashInfoText(out.Descriptor(), facts);

  const std::string item = " in " + path30;
  EXPECT_EQ(out.Text(),
            "Allocator: Windows\r\n"
            "graphics:  Null\r\n"
            "resolution:  1024x768x32\r\n"
            "Addons:\r\n"
            "  w1" +
                item + ", w2" + item +
                "\r\n"  // 60 + 30 would reach 90
                "  w3" +
                item + ", w4" + item +
                "\r\n"
                "  big in " +
                longPath +
                "\r\n"  // too long even for a line of its own
                "  w5" +
                item +
                "\r\n"
                "Mods: @one;@two\r\n"
                "Distribution: 0\r\n");
}

TEST(CrashInfoText, NoAddonsAndNoModsLeaveThoseLinesOut) {
  CapturedOutput out;
  WriteCrashInfoText(out.Descriptor(), CrashInfoFacts{});
  EXPECT_EQ(out.Text(),
            "Allocator: Windows\r\ngraphics:  \r\nresolution:  0x0x0\r\nAddons:\r\n"
            "Distribution: 0\r\n");
}

TEST(MissionInfoText, HeaderFileOnlyWhenItDiffersAndMissionOnlyWhenSet) {
  struct Case {
    MissionInfoFacts facts;
    const char* expected;
  };
  const Case cases[] = {
      {{"mpmissions/a.map/mission.sqm", "mpmissions/a.map/mission.sqm", "enoch", "Survival"},
       "file:     mpmissions/a.map/mission.sqm\r\nworld:    enoch\r\nmission:  Survival\r\n"},
      {{"mpmissions/a.map/mission.sqm", "old.sqm", "enoch", ""},
       "file:     mpmissions/a.map/mission.sqm (old.sqm)\r\nworld:    enoch\r\n"},
      {{"", "", "", ""}, "file:     \r\nworld:    \r\n"},
  };
  for (const Case& c : cases) {
    CapturedOutput out;
    WriteMissionInfoText(out.Descriptor(), c.facts);
    EXPECT_EQ(out.Text(), c.expected);
  }
}

TEST(DumpNames, ExtensionOfTheLastPathElementIsReplacedByDateAndKind) {
  const platform::CivilTime time{2024, 3, 5, 7, 8, 9};
  struct Case {
    const char* report;
    const char* expected;
  };
  const Case cases[] = {
      {"/srv/logs/vorn_server.RPT", "/srv/logs/vorn_server_2024-03-05_07-08-09.kvdmp"},
      {"/srv/logs.d/vorn_server", "/srv/logs.d/vorn_server_2024-03-05_07-08-09.kvdmp"},
      {"/srv/a.b.RPT", "/srv/a.b_2024-03-05_07-08-09.kvdmp"},
      {"server.RPT", "server_2024-03-05_07-08-09.kvdmp"},
  };
  for (const Case& c : cases) {
    platform::SignalSafeText name;
    BuildDumpName(c.report, time, kStackDumpExtension, name);
    EXPECT_EQ(name.View(), c.expected);
  }
}

TEST(PageChecksums, ProgramCrcShiftsEachByteInAtTheLowEnd) {
  EXPECT_EQ(PageChecksum("123456789", 9), 0xB995A485u);
  EXPECT_EQ(PageChecksum("abc", 3), 0x48FAE09Cu);
  EXPECT_EQ(PageChecksum("", 0), 0u);
  EXPECT_EQ(PageChecksum(nullptr, 5), 0u);
}

TEST(DumpNames, NamesCompareWithoutCaseByteByByte) {
  EXPECT_EQ(CompareNamesNoCase("Server_2024", "server_2024"), 0);
  EXPECT_LT(CompareNamesNoCase("server_2023", "SERVER_2024"), 0);
  EXPECT_LT(CompareNamesNoCase("abc", "abcd"), 0);
  // Letters are compared in lower case, so '_' (0x5F) comes before them.
  EXPECT_LT(CompareNamesNoCase("a_", "aB"), 0);
}

class OldDumps : public ::testing::Test {
 protected:
  std::string Dump(int day, const char* extension = ".kvdmp") const {
    char name[64];
    std::snprintf(name, sizeof name, "vorn_server_2024-01-%02d_10-00-00%s", day, extension);
    return name;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir dir_;
  std::string report_ = dir_.File("vorn_server.RPT").string();
};

TEST_F(OldDumps, OldestBeyondTenAreDeletedAndReportedKindsCountedApart) {
  for (int day = 1; day <= 12; ++day) dir_.Write(Dump(day), "k");
  // Upper-case letters of a name do not change its age.
  dir_.Write("VORN_SERVER_2024-01-00_10-00-00.KVDMP", "k");
  dir_.Write(Dump(1, ".mdmp"), "m");
  dir_.Write("other_2020-01-01_10-00-00.kvdmp", "o");
  dir_.Write("vorn_server_2000.kvdmp/inside", "a folder that matches is left alone");
  dir_.Write("vorn_server.RPT", "report");

  CapturedOutput out;
  DeleteOldDumps(report_.c_str(), kStackDumpExtension, CrashReportSink(out.Descriptor(), -1));

  // 13 dumps of the kind: the 4 oldest go, so that 9 remain for the new one.
  std::vector<std::string> expected = {"other_2020-01-01_10-00-00.kvdmp", "vorn_server.RPT",
                                       "vorn_server_2000.kvdmp", Dump(1, ".mdmp")};
  for (int day = 4; day <= 12; ++day) expected.push_back(Dump(day));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Files(), expected);
  const std::string folder = dir_.Path().string();
  EXPECT_EQ(out.Text(), "Old crashdump deleted: " + folder +
                            "/VORN_SERVER_2024-01-00_10-00-00.KVDMP\n" +
                            "Old crashdump deleted: " + folder + "/" + Dump(1) + "\n" +
                            "Old crashdump deleted: " + folder + "/" + Dump(2) + "\n" +
                            "Old crashdump deleted: " + folder + "/" + Dump(3) + "\n");
}

TEST_F(OldDumps, NineOrFewerAreAllKept) {
  for (int day = 1; day <= 9; ++day) dir_.Write(Dump(day), "k");
  CapturedOutput out;
  DeleteOldDumps(report_.c_str(), kStackDumpExtension, CrashReportSink(out.Descriptor(), -1));
  EXPECT_EQ(Files().size(), 9u);
  EXPECT_EQ(out.Text(), "");
}

TEST_F(OldDumps, MoreThanOneBatchOfSurplusIsDeletedToo) {
  for (int day = 1; day <= 31; ++day) dir_.Write(Dump(day), "k");
  for (int day = 1; day <= 28; ++day) {
    char name[64];
    std::snprintf(name, sizeof name, "vorn_server_2024-02-%02d_10-00-00.kvdmp", day);
    dir_.Write(name, "k");
  }
  CapturedOutput out;
  DeleteOldDumps(report_.c_str(), kStackDumpExtension, CrashReportSink(out.Descriptor(), -1));
  const std::vector<std::string> left = Files();
  ASSERT_EQ(left.size(), 9u);
  EXPECT_EQ(left.front(), "vorn_server_2024-02-20_10-00-00.kvdmp");
}

}  // namespace

namespace {

TEST(StackDumpFile, FieldsInOrderWithAChecksumPerWholePageOfCode) {
  // Two and a half pages of "code": the half page is not covered.
  std::vector<unsigned char> code(4096 * 2 + 2048);
  for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<unsigned char>(i * 31 + i / 4096);
  StackDumpFacts facts;
  facts.versionNumber = 62;
  facts.buildNumber = 142963;
  facts.executableName = "vorn_server";
  facts.computerName = "host-1";
  facts.executableSize = 123456;
  facts.codeStart = reinterpret_cast<uint64_t>(code.data());
  facts.codeLength = static_cast<uint32_t>(code.size());
  facts.referenceAddress = 0x0000555512345678;
  facts.stackBase = 0x00007FFD11223344;
  platform::RegisterContextRecord context;
  for (size_t i = 0; i < sizeof context.bytes; ++i)
    context.bytes[i] = static_cast<unsigned char>(i);

  CapturedOutput out;
  ASSERT_TRUE(WriteStackDumpFile(out.Descriptor(), facts, context));
  const std::string bytes = out.Text();
  // The fixed start of the layout, byte for byte.
  EXPECT_EQ(bytes.substr(0, 21), std::string("STK7\0"
                                             "\x67\0\0\0"
                                             "\x3E\0\0\0"
                                             "\x73\x2E\x02\0"
                                             "\xD0\x04\0\0",
                                             21));

  const std::optional<vorn::test::StackDump> dump = vorn::test::ReadStackDump(bytes);
  ASSERT_TRUE(dump);
  EXPECT_EQ(dump->context, std::string(reinterpret_cast<const char*>(context.bytes), 1232));
  EXPECT_EQ(dump->executableName, "vorn_server");
  EXPECT_EQ(dump->computerName, "host-1");
  EXPECT_EQ(dump->executableSize, 123456u);
  EXPECT_EQ(dump->blockTag, "DS");
  EXPECT_EQ(dump->codeStart, facts.codeStart);
  EXPECT_EQ(dump->codeLength, code.size());
  EXPECT_EQ(dump->referenceAddress, facts.referenceAddress);
  EXPECT_EQ(dump->pageChecksums, (std::vector<uint32_t>{PageChecksum(code.data(), 4096),
                                                        PageChecksum(code.data() + 4096, 4096)}));
  EXPECT_NE(dump->pageChecksums[0], dump->pageChecksums[1]);
  EXPECT_EQ(dump->stackBase, facts.stackBase);
  EXPECT_EQ(dump->stackBaseLow, 0x11223344u);
}

}  // namespace
