// The diagnostics and system commands as scripts call them on the
// dedicated server.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "app/app_flags.h"
#include "app/difficulty.h"
#include "core/profiler/profiler.h"
#include "bindings/commands/handlers/diagnostics_commands.h"
#include "exprscript/game_namespace.h"
#include "platform/clipboard.h"
#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "tests/banks/bank_fixture.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_dir.h"
#include "tools/bank_signer/bank_signer.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "world/world_frame_globals.h"
#include "world/world_network.h"

namespace vorn::test {
namespace {

using DiagnosticsCommandsTest = GameCommandsTest;

TEST_F(DiagnosticsCommandsTest, DiagLogWritesTheValuesTextEvenWithTheLogsSilenced) {
  // The switch is shared by the whole process, so its value is kept and put back at the end.
  const bool silenced = LogsSilenced();
  SetLogsSilenced(true);
  {
    RecordingFrameFunctions report;
    // A string is written bare on its own but with quotes inside an array. The "%s%n" must arrive
    // unchanged: taken as a printf format it would reach for arguments that were never passed.
    Run("diag_log \"x\"; diag_log 2.5; diag_log [1, \"%s%n\"]");
    EXPECT_EQ(report.Texts(Slot::LstF), (std::vector<std::string>{"x", "2.5", "[1,\"%s%n\"]"}));
    // Only the diagnostics line itself passes the switch.
    report.Clear();
    LstF("%s", "another line");
    EXPECT_TRUE(report.Texts(Slot::LstF).empty());
  }
  SetLogsSilenced(silenced);
}

TEST_F(DiagnosticsCommandsTest, TheServersFixedAnswers) {
  struct Case {
    const char* script;
    const char* answer;
  };
  // The two clock commands answer differently at every run, so only the number of their elements
  // is compared. sendAUMessage gives 0 for three elements and answers nothing for two.
  const Case cases[] = {
      {"productVersion", "[\"Vorn\",\"Vorn\",62,142963]"},
      {"getServerVersion", "\"0.00.000000\""},
      {"isDedicated", "true"},
      {"isMultiplayer", "true"},
      {"isServer", "true"},
      {"serverTime", "0"},
      {"estimatedEndServerTime", "0"},
      {"serverCommand \"#lock\"", "false"},
      {"serverCommandAvailable \"#lock\"", "false"},
      {"sendAUMessage [1, 2, 3]", "0"},
      {"sendAUMessage [1, 2]", "<null>"},
      {"copyFromClipboard", "\"\""},
      {"count getLocalTime", "5"},
      {"count getSystemTime", "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
}

TEST_F(DiagnosticsCommandsTest, RequiredVersionComparesVersionNumbersAndWarnsWhenOlder) {
  struct Case {
    const char* version;
    bool met;
  };
  // Versions compare as numbers in thousandths against the server's own 0.62, which is 620: "0.5"
  // is 500 and older, "0.619" is just met, and "0.621" is one too many.
  const Case cases[] = {{"0.62", true}, {"0.5", true}, {"0.619", true},
                        {"0.63", false}, {"1.0", false}, {"0.621", false}};
  for (const Case& c : cases) {
    ReportLogOpen open;
    // A new recorder for each case makes the count below belong to this version alone: no warning
    // when it is met, exactly one when it is not.
    RecordingFrameFunctions report;
    const std::string script = std::string("requiredVersion \"") + c.version + "\"";
    EXPECT_EQ(Text(script.c_str()), c.met ? "true" : "false") << c.version;
    EXPECT_EQ(report.Texts(Slot::Warning).size(), c.met ? 0u : 1u) << c.version;
    if (!c.met) {
      // Ends the test before the first warning is indexed if there is none.
      ASSERT_FALSE(report.Texts(Slot::Warning).empty());
      EXPECT_NE(report.Texts(Slot::Warning)[0].find(c.version), std::string::npos);
    }
  }
  struct Number {
    const char* text;
    int32_t value;
  };
  // Three decimals count and further ones are cut, so "1.2345" is 1234. Reading stops at the first
  // character that does not belong to a number: "1.2x5" keeps 1200 and "x1.5" gives 0. A number
  // too large for the type stays at INT32_MAX instead of wrapping.
  const Number numbers[] = {{"0.62", 620},  {"1.5", 1500},   {"2", 2000},
                            {"1.2345", 1234}, {"1.2x5", 1200}, {"", 0},
                            {"x1.5", 0},      {"99999999999.9", INT32_MAX}};
  for (const Number& n : numbers) EXPECT_EQ(VersionNumber(n.text), n.value) << n.text;
}

// Sets the first flag, which is "armor", and leaves the others 0. The array is static because the
// hook hands out a pointer that is read after the function has returned.
const uint8_t* ArmorOnly() {
  static uint8_t flags[kDifficultyFlagCount] = {1};
  return flags;
}

TEST_F(DiagnosticsCommandsTest, DifficultyEnabledReadsTheFlagOfItsNameIgnoringCase) {
  // The hooks are global, so the test takes them out again at its end.
  DifficultySettings::SetHooks(nullptr, &ArmorOnly);
  EXPECT_EQ(Text("difficultyEnabled \"armor\""), "true");
  EXPECT_EQ(Text("difficultyEnabled \"ARMOR\""), "true");
  EXPECT_EQ(Text("difficultyEnabled \"HUD\""), "false");
  // An unknown name answers false, just like a flag that is off.
  EXPECT_EQ(Text("difficultyEnabled \"armour\""), "false");
  DifficultySettings::SetHooks(nullptr, nullptr);
}

TEST_F(DiagnosticsCommandsTest, TheEstimatedEndIsNoEstimateBeyondTwoHours) {
  const Time now(5'000);
  // The time is in milliseconds and the estimate in seconds: 5'000 + 7200 * 1000. Exactly two
  // hours still counts, and one second more gives kNoEstimatedEnd.
  EXPECT_EQ(EstimatedEndTime(now, 7200.0f), 5'000 + 7'200'000);
  EXPECT_EQ(EstimatedEndTime(now, 7201.0f), kNoEstimatedEnd);
  EXPECT_EQ(EstimatedEndTime(now, 0.0f), 5'000);
  // Without a network server nothing happens.
  EXPECT_EQ(Text("estimatedTimeLeft 60"), "<null>");
}

TEST_F(DiagnosticsCommandsTest, SettersAnswerOrKeepWhatTheyWereGiven) {
  // SetScriptBudget returns the value it replaces, and so does the command: the first call answers
  // the 0.004 set here, the second the 0.01 of the first. The value from before the test is put
  // back afterwards.
  const float before = SetScriptBudget(0.004f);
  EXPECT_EQ(Text("setTimeForScripts 0.01"), "0.004");
  EXPECT_EQ(Text("setTimeForScripts 0.02"), "0.01");
  SetScriptBudget(before);

  // The fraction is dropped when the number is stored, so 2.5 reads back as 2.
  Run("setSystemOfUnits 2.5");
  EXPECT_EQ(Text("systemOfUnits"), "2");
  Run("setSystemOfUnits 0");

  Run("zrnCPUProfFilter \" world , scripts,\"");
  // The text is split at commas and the blanks around each name are removed. The comma at the end
  // leaves an empty last entry, while a wholly empty text gives no filters at all.
  EXPECT_EQ(TheProfiler().Filters(), (std::vector<std::string>{"world", "scripts", ""}));
  Run("zrnCPUProfFilter \"\"");
  EXPECT_TRUE(TheProfiler().Filters().empty());
}

// Stands in as the world network for as long as it lives and reports a server. The constructor
// installs it and the destructor puts the previous one back, so it also goes away when an ASSERT
// leaves the test early. It cannot be copied, because a copy's destructor would restore the old
// network a second time.
class ServingNetwork final : public WorldNetwork {
 public:
  ServingNetwork() : previous_(InstallWorldNetwork(this)) {}
  ~ServingNetwork() override { InstallWorldNetwork(previous_); }
  ServingNetwork(const ServingNetwork&) = delete;
  ServingNetwork& operator=(const ServingNetwork&) = delete;
  bool HasServer() override { return true; }

 private:
  WorldNetwork* previous_;
};

TEST_F(DiagnosticsCommandsTest, TheClipboardKeepsAtMostItsLimitAndIsNotReadInTheNetworkMode) {
  platform::SetClipboardText("");
  // With no server the command copies nothing, which is why the serving network is installed only
  // after this check.
  Run("copyToClipboard \"without a server\"");
  EXPECT_TRUE(platform::ClipboardText().empty());
  ServingNetwork network;
  // Ten characters more than the limit, so the cut is visible in the length that is kept.
  const std::string longText(kClipboardLimit + 10, 'c');
  State().VarSet("clipboardText", GameValue(longText.c_str()), false, false, &DefaultNamespace());
  Run("copyToClipboard clipboardText");
  State().VarSet("clipboardText", GameValue(), false, false, &DefaultNamespace());
  EXPECT_EQ(Error(), EvalOK);
  // Read from the platform directly, because the script's own copyFromClipboard answers an empty
  // text even though the clipboard is full.
  const std::string kept = platform::ClipboardText();
  EXPECT_EQ(kept.size(), kClipboardLimit);
  EXPECT_TRUE(kept.find_first_not_of('c') == std::string::npos);
  EXPECT_EQ(Text("copyFromClipboard"), "\"\"");
  platform::SetClipboardText("");
}

TEST_F(DiagnosticsCommandsTest, VerifySignatureChecksOnlyRelativePathsInsideTheData) {
  // Covers a parent step at the start and further inside, with both kinds of slash, then an
  // absolute path, a network share, a drive letter and the empty path. Each must answer false and
  // write exactly one line.
  const char* const refused[] = {"../outside.pbo", "addons/../../outside.pbo", "/etc/passwd",
                                 "\\\\share\\x.pbo", "C:\\x.pbo", "addons\\..\\x.pbo", ""};
  for (const char* path : refused) {
    ReportLogOpen open;
    RecordingFrameFunctions report;
    State().VarSet("signedPath", GameValue(path), false, false, &DefaultNamespace());
    EXPECT_EQ(Text("verifySignature signedPath"), "false") << path;
    EXPECT_EQ(report.Texts(Slot::LstF).size(), 1u) << path;
  }
  State().VarSet("signedPath", GameValue(), false, false, &DefaultNamespace());
  // An allowed path without a signature (or keys) is simply not verified.
  ReportLogOpen open;
  RecordingFrameFunctions report;
  // The two dots here are part of a file name and not a step to the parent folder, so the path
  // must not be refused. The answer is still false because there is no such bank.
  EXPECT_EQ(Text("verifySignature \"addons\\missing..name.pbo\""), "false");
  EXPECT_FALSE(report.Contains(Slot::LstF, "refused"));
}

TEST_F(DiagnosticsCommandsTest, FrameRatesComeFromTheLast16FrameDurations) {
  FrameDurations& durations = TheWorldFrameGlobals().frameDurations;
  // The frame durations belong to the running world, so they are copied here and put back at the
  // end.
  const FrameDurations kept = durations;
  durations = FrameDurations{};
  // With no frames recorded the rate is 0 and not a division by zero.
  EXPECT_EQ(Text("diag_fps"), "0");
  EXPECT_EQ(Text("diag_fpsmin"), "0");
  for (const float milliseconds : {10.0f, 20.0f, 30.0f}) durations.Add(milliseconds);
  // The rate is 1000 over the mean duration, (10 + 20 + 30) / 3 = 20 ms, so 50. The minimum comes
  // from the longest frame, 30 ms.
  EXPECT_FLOAT_EQ(Run("diag_fps").GetScalar(), 50.0f);
  EXPECT_FLOAT_EQ(Run("diag_fpsmin").GetScalar(), 1000.0f / 30.0f);
  // Sixteen more frames of 5 ms push the three out; a clock step that is
  // not finite is left out.
  for (int i = 0; i < FrameDurations::kFrames; ++i) durations.Add(5.0f);
  durations.Add(std::numeric_limits<float>::infinity());
  durations.Add(std::numeric_limits<float>::quiet_NaN());
  // Both rates are 1000 / 5 = 200. One of the old frames still in the window, or an infinite or
  // NaN step let in, would pull them away from that.
  EXPECT_FLOAT_EQ(Run("diag_fps").GetScalar(), 200.0f);
  EXPECT_FLOAT_EQ(Run("diag_fpsmin").GetScalar(), 200.0f);
  durations = kept;
}

TEST_F(DiagnosticsCommandsTest, VerifySignatureAcceptsABankSignedByTheSigningToolWithAKnownKey) {
  BankDataFolder folder;
  std::string error;
  const auto key = bank_signer::SigningKey::FromFile(
      (SourceTree() / "tools/bank_signer/sample_data_test_key.private.sexp").string(), &error);
  ASSERT_TRUE(key) << error;
  // Both files are written from the same content and only "core" is signed, so the differing
  // answers further down come from the signature alone.
  bank_writer::Bank bank = ExtendedBank({{"prefix", "core"}}, {BankEntry("config.cpp", std::string(300, 'c')),
                                                               BankEntry("scripts\\init.sqf", "hint 1;")});
  bank.trailer = true;
  folder.WriteBank("addons/core", bank);
  folder.WriteBank("addons/unsigned", bank);
  // The name given here is used again for the key file and the name inside it.
  ASSERT_TRUE(bank_signer::SignBank(folder.DiskPath("addons/core.pbo"), *key, "vorn_sample", &error)) << error;
  // Mounted, the bank is checked over the hashes it stores about itself.
  const Ref<QFBank> mounted = folder.Open("addons/core");
  ASSERT_TRUE(mounted->LoadHeaders());
  AddBank(mounted.Get());

  // Without the key in a key folder nothing is verified.
  EXPECT_EQ(Text("verifySignature \"addons\\core.pbo\""), "false");
  folder.WriteFile("Keys/vorn_sample.kvkey", bank_signer::KeyFileBytes("vorn_sample", key->PublicBlob()));
  // The same question was answered false just before, so adding the key file is enough and the
  // earlier answer is not kept. Both kinds of slash reach the bank.
  EXPECT_EQ(Text("verifySignature \"addons\\core.pbo\""), "true");
  EXPECT_EQ(Text("verifySignature \"addons/core.pbo\""), "true");
  EXPECT_EQ(Text("verifySignature \"addons\\unsigned.pbo\""), "false");
  // One byte changed in the bank: its signature no longer holds.
  std::string bytes = TempDir::Read(folder.DiskPath("addons/core.pbo"));
  // Flips the lowest bit of the middle byte, which always changes the byte and leaves the file's
  // length as it was.
  bytes[bytes.size() / 2] ^= 0x01;
  folder.WriteFile("addons/core.pbo", bytes);
  EXPECT_EQ(Text("verifySignature \"addons\\core.pbo\""), "false");
}

TEST_F(DiagnosticsCommandsTest, LibraryCreditsPairNamesWithTextsAndDisclaimersComeOnce) {
  const GameValue credits = Run("libraryCredits");
  ASSERT_EQ(credits.GetType(), GameArray);
  ASSERT_GT(credits.GetArray().Size(), 0);
  for (const GameValue& row : credits.GetArray()) {
    // The row's size is checked with ASSERT before its first element is read.
    ASSERT_EQ(row.GetArray().Size(), 2);
    EXPECT_FALSE(row.GetArray()[0].GetString().IsEmpty());
  }
  const GameValue disclaimers = Run("libraryDisclaimers");
  std::vector<std::string> texts;
  for (const GameValue& text : disclaimers.GetArray()) texts.push_back(text.GetString().CStr());
  ASSERT_FALSE(texts.empty());
  std::vector<std::string> unique = texts;
  // std::unique finds only neighbouring duplicates, so the copy is sorted first. If it returns the
  // end, no text came twice.
  std::sort(unique.begin(), unique.end());
  EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
  for (const std::string& text : texts) EXPECT_FALSE(text.empty());
}

TEST_F(DiagnosticsCommandsTest, ExitGameAsksTheServerLoopToEnd) {
  // The quit flag is global. It is reset before the command so that the check proves something,
  // and after it so that later tests do not find the application quitting.
  ResetAppFlags();
  Run("exitGame");
  EXPECT_TRUE(AppQuit.load());
  ResetAppFlags();
}

}  // namespace
}  // namespace vorn::test
