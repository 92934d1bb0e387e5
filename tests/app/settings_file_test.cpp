/*
 * Writes small settings files into temporary folders and checks what loading, language lookup,
 * editing and saving make of them: defaults, limits, locale choice, and what happens to files that
 * cannot be read or written. LoadEngineConfig takes a benchmark callback that runs when the file
 * does not exist, and tests with an existing file pass NoBenchmark to prove that it stays unused.
 * UpdateCfgFile parses, edits and saves; its result is checked through a fresh parse, a new load
 * or the raw text. Locale variables and log silencing belong to the whole process, so tests that
 * change them put them back.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "tests/app/scoped_current_folder.h"
#include "tests/app/scoped_environment.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::ScopedCurrentFolder;
using vorn::test::ScopedEnvironment;
using vorn::test::Slot;
using vorn::test::TempDir;

// A benchmark that must not run.
int NoBenchmark() {
  // ADD_FAILURE marks the test as failed but lets it go on, and unlike FAIL it may be used in a
  // function that returns a value.
  ADD_FAILURE() << "the benchmark ran for an existing file";
  return 0;
}

// Each call has its own TempDir, so no text leaks into the next load. A failed load is reported
// here but does not stop the caller, as EXPECT_TRUE is not fatal.
EngineSettings LoadFrom(const std::string& text) {
  TempDir dir;
  const auto path = dir.Write("Vorn.cfg", text);
  EngineSettings settings;
  EXPECT_TRUE(LoadEngineConfig(settings, path.string(), NoBenchmark));
  return settings;
}

// Names are listed in entry order, so comparing the result checks the order of the keys as well as
// their presence.
std::vector<std::string> MemberNames(const ParamFile& tree) {
  std::vector<std::string> names;
  for (int i = 0; i < tree.GetEntryCount(); ++i) names.push_back(tree.GetEntryByIndex(i)->GetName().CStr());
  return names;
}

class SettingsLanguageTest : public ::testing::Test {
 protected:
  SettingsLanguageTest() {
    // Any of these three could decide the language on the machine that runs the tests, so each
    // test starts with none of them set.
    environment_.Clear("LC_ALL");
    environment_.Clear("LC_MESSAGES");
    environment_.Clear("LANG");
  }
  ScopedEnvironment environment_;
};

TEST_F(SettingsLanguageTest, AMissingFileIsCreatedWithExactlyItsFourKeys) {
  environment_.Set("LANG", "de_DE.UTF-8");
  TempDir dir;
  // The folders below the temporary one do not exist yet, so the load has to create them along
  // with the file.
  const std::string path = (dir.Path() / "profile" / "Users" / "me" / "Vorn.cfg").string();
  EngineSettings settings;
  int benchmarks = 0;
  ASSERT_TRUE(LoadEngineConfig(settings, path, [&] {
    ++benchmarks;
    return 4200;
  }));
  EXPECT_EQ(benchmarks, 1);
  EXPECT_EQ(settings.performance, 4200);

  // Parsed directly and not through LoadEngineConfig, whose defaults would hide a key missing from
  // the file.
  ParamFile written;
  ASSERT_EQ(ParseCfgFile(written, path), LSOK);
  EXPECT_EQ(MemberNames(written),
            (std::vector<std::string>{"language", "adapter", "3D_Performance", "Resolution_Bpp"}));
  EXPECT_STREQ(written.GetEntry("language")->GetValueString().CStr(), "German");
  EXPECT_EQ(written.GetEntry("adapter")->GetInt(), -1);
  EXPECT_EQ(written.GetEntry("3D_Performance")->GetFloat(), 4200);
  EXPECT_EQ(written.GetEntry("Resolution_Bpp")->GetInt(), 32);

  // The second start reads it and measures nothing.
  EngineSettings again;
  ASSERT_TRUE(LoadEngineConfig(again, path, NoBenchmark));
  EXPECT_EQ(again.performance, 4200);
}

TEST_F(SettingsLanguageTest, AFirstStartWritesTheLanguageOfTheLocale) {
  struct Case {
    const char* variable;
    const char* locale;
    const char* language;
  };
  // The language is checked through ReadSettingsLanguage, which answers English for a file that
  // says Portuguese. The pt_PT case therefore shows what is read back, not the word that was
  // written.
  const std::vector<Case> cases = {
      {"LANG", "pt_PT.UTF-8", "English"}, {"LANG", "de_DE.UTF-8", "German"},
      {"LC_MESSAGES", "fr_FR", "French"}, {"LANG", "C", "English"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // Declared inside the loop, so its variable is unset again before the next case; otherwise
    // LC_MESSAGES from the French case would still be there for the last one.
    ScopedEnvironment locale;
    locale.Set(c.variable, c.locale);
    TempDir dir;
    const std::string path = dir.File("Vorn.cfg").string();
    EngineSettings settings;
    LoadEngineConfig(settings, path, [] { return 100; });
    EXPECT_EQ(ReadSettingsLanguage(path), c.language);
  }
}

TEST_F(SettingsLanguageTest, SystemLanguageFromTheLocaleVariables) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    const char* expected;
  };
  // LC_ALL goes before LC_MESSAGES, and that before LANG: with pl_PL, ru_RU and de_DE the answer
  // is Polish. The language part is enough, so "es" gives Spanish, and endings such as "@euro" do
  // not matter.
  const std::vector<Case> cases = {
      {nullptr, nullptr, nullptr, "English"},
      {nullptr, nullptr, "cs_CZ.UTF-8", "Czech"},
      {nullptr, nullptr, "ja_JP", "Japanese"},
      {nullptr, nullptr, "pt_BR.UTF-8", "Portuguese"},
      {nullptr, nullptr, "POSIX", "English"},
      {nullptr, "ru_RU.UTF-8", "de_DE.UTF-8", "Russian"},
      {"pl_PL", "ru_RU", "de_DE", "Polish"},
      {"", "hu_HU", "de_DE", "Hungarian"},
      {nullptr, nullptr, "es", "Spanish"},
      {nullptr, nullptr, "it_IT@euro", "Italian"},
      {nullptr, nullptr, "en_GB.UTF-8", "English"},
  };
  for (const Case& c : cases) {
    ScopedEnvironment locale;
    // A null pointer means that the variable stays unset, as the fixture left it.
    if (c.all != nullptr) locale.Set("LC_ALL", c.all);
    if (c.messages != nullptr) locale.Set("LC_MESSAGES", c.messages);
    if (c.lang != nullptr) locale.Set("LANG", c.lang);
    EXPECT_EQ(GetSystemLanguageName(), c.expected)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(SettingsFileTest, LanguageOfTheFile) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // An accepted name comes back in the file's own spelling, so "german" keeps its small letter. A
  // name that is not accepted and a missing key both give English.
  const std::vector<Case> cases = {
      {"language = \"german\";", "german"},
      {"language = \"Portuguese\";", "English"},
      {"language = \"English\";", "English"},
      {"adapter = 1;", "English"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    EXPECT_EQ(ReadSettingsLanguage(dir.Write("Vorn.cfg", c.text).string()), c.expected) << c.text;
  }
  TempDir empty;
  // none.cfg was never written, so a missing file gives English as well.
  EXPECT_EQ(ReadSettingsLanguage(empty.File("none.cfg").string()), "English");
}

TEST(SettingsFileTest, PerformanceIsAtLeastThreeThousand) {
  EXPECT_EQ(LoadFrom("3D_Performance = 5000;").performance, 5000);
  // The limit only lifts values below 3000; this one is above it and keeps its fraction.
  EXPECT_EQ(LoadFrom("3D_Performance = 3000.5;").performance, 3000.5f);
  EXPECT_EQ(LoadFrom("3D_Performance = 2000;").performance, 3000);
  // The file exists, so a missing key gives the minimum and does not start the benchmark.
  EXPECT_EQ(LoadFrom("adapter = 2;").performance, 3000);

  TempDir dir;
  EngineSettings created;
  // The minimum holds for a measured value too: the benchmark's 500 becomes 3000.
  LoadEngineConfig(created, dir.File("Vorn.cfg").string(), [] { return 500; });
  EXPECT_EQ(created.performance, 3000);
}

TEST(SettingsFileTest, ResolutionNeedsBothValues) {
  struct Case {
    const char* text;
    int width;
    int height;
    int depth;
  };
  // Width or height alone is ignored, so 1024 without a height leaves 800 by 600. With both keys
  // present each is judged by itself, and zero or less keeps the default: 0 and 700 give 800 by
  // 700, 1920 and -5 give 1920 by 600. The colour depth does not depend on either.
  const std::vector<Case> cases = {
      {"Resolution_W = 1024;", 800, 600, 32},
      {"Resolution_H = 700;", 800, 600, 32},
      {"Resolution_W = 0; Resolution_H = 700;", 800, 700, 32},
      {"Resolution_W = 1920; Resolution_H = 1080;", 1920, 1080, 32},
      {"Resolution_W = 1920; Resolution_H = -5;", 1920, 600, 32},
      {"Resolution_Bpp = 16;", 800, 600, 16},
      {"Resolution_Bpp = 0;", 800, 600, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const EngineSettings settings = LoadFrom(c.text);
    EXPECT_EQ(settings.width, c.width);
    EXPECT_EQ(settings.height, c.height);
    EXPECT_EQ(settings.colorDepth, c.depth);
  }
}

TEST(SettingsFileTest, NetworkDefaults) {
  // The only key has nothing to do with the network, so every value below is a default.
  const NetworkSettings network = LoadFrom("adapter = 0;").network;
  EXPECT_EQ(network.maxSizeGuaranteed, 1200);
  EXPECT_EQ(network.maxSizeNonguaranteed, 256);
  EXPECT_EQ(network.minBandwidthClient, 64000);
  EXPECT_EQ(network.minBandwidthServer, 256000);
  // The largest signed 32-bit value, so a sum with it needs a wider type.
  EXPECT_EQ(network.maxBandwidth, 2147483647);
  EXPECT_FLOAT_EQ(network.minErrorToSend, 0.001f);
  EXPECT_FLOAT_EQ(network.minErrorToSendNear, 0.01f);
  EXPECT_EQ(network.maxCustomFileSize, 131072);
}

TEST(SettingsFileTest, NetworkKeysAndTheirClamps) {
  const NetworkSettings network = LoadFrom(
                                      "MaxSizeGuaranteed = 900;\n"
                                      "MaxSizeNonguaranteed = 128;\n"
                                      "MinBandwidth = 100000;\n"
                                      "MaxBandwidth = 8000000;\n"
                                      "MinErrorToSend = -1;\n"
                                      "MinErrorToSendNear = -0.5;\n"
                                      "MaxCustomFileSize = 4096;\n")
                                      .network;
  EXPECT_EQ(network.maxSizeGuaranteed, 900);
  EXPECT_EQ(network.maxSizeNonguaranteed, 128);
  // The single MinBandwidth key replaces both defaults, 64000 for the client and 256000 for the
  // server.
  EXPECT_EQ(network.minBandwidthClient, 100000);
  EXPECT_EQ(network.minBandwidthServer, 100000);
  EXPECT_EQ(network.maxBandwidth, 8000000);
  // Negative limits are raised to zero: -1 here and -0.5 for the near one.
  EXPECT_EQ(network.minErrorToSend, 0.0f);
  EXPECT_EQ(network.minErrorToSendNear, 0.0f);
  EXPECT_EQ(network.maxCustomFileSize, 4096);

  EXPECT_FLOAT_EQ(LoadFrom("MinErrorToSend = 0.25;").network.minErrorToSend, 0.25f);
}

TEST(SettingsFileTest, StartValuesAreSetBeforeTheFileIsRead) {
  const EngineSettings settings = LoadFrom("adapter = 3;");
  EXPECT_EQ(settings.adapter, 3);
  // From here on the values cannot come from the file, which holds nothing but the adapter.
  EXPECT_EQ(settings.viewDistance, 1600);
  EXPECT_EQ(settings.objectDistance, 900);
  EXPECT_EQ(settings.outerValue, 2500);
  // The inverse is stored, not the distance, so 250 appears as 0.004; the comparison allows for
  // float rounding.
  EXPECT_FLOAT_EQ(settings.invLightDistance, 1.0f / 250);
  EXPECT_FLOAT_EQ(settings.invRateValue, 1.0f / 60);
}

TEST(SettingsFileTest, AnEditKeepsTheOtherKeysAndLeavesNoTemporaryFile) {
  TempDir dir;
  const auto path = dir.Write("Vorn.cfg", "language = \"French\";\nadapter = 1;\n").string();
  // The callback gets the parsed tree and adds to it; the new key has to come after the two old
  // ones, which keep their order.
  ASSERT_EQ(UpdateCfgFile(path, [](ParamFile& tree) { tree.AddInt("Windowed", 1); }), LSOK);
  ParamFile tree;
  ASSERT_EQ(ParseCfgFile(tree, path), LSOK);
  EXPECT_EQ(MemberNames(tree), (std::vector<std::string>{"language", "adapter", "Windowed"}));
  // Counts everything in the folder, so a temporary file left beside Vorn.cfg would make it 2.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 1);
}

// A file that did not parse cleanly is never written back: the partly read
// tree would lose what followed the error.
TEST(SettingsFileTest, AFileWithASyntaxErrorIsLeftUnchanged) {
  RecordingFrameFunctions frames;
  TempDir dir;
  const std::string text = "adapter = 1;\nbroken = ;;; {\nlanguage = \"French\";\n";
  const auto path = dir.Write("Vorn.cfg", text).string();
  bool edited = false;
  // The callback must not even be called for a tree that failed to parse, which the flag shows;
  // the raw text then shows that nothing was written.
  EXPECT_NE(UpdateCfgFile(path, [&](ParamFile&) { edited = true; }), LSOK);
  EXPECT_FALSE(edited);
  EXPECT_EQ(TempDir::Read(path), text);
}

// Every byte is input: a byte 0xFF once ended the text early, and the edit
// wrote back only what came before it.
TEST(SettingsFileTest, AnEditKeepsEverythingAfterAByte0xFF) {
  TempDir dir;
  // The literal is split after \xff because a hex escape takes in every hex digit that follows,
  // and 'b' is one.
  const auto path =
      dir.Write("Vorn.cfg", "adapter = 1;\nplayer = \"a\xff" "b\";\nlanguage = \"French\";\n").string();
  ASSERT_EQ(UpdateCfgFile(path, [](ParamFile& tree) { tree.AddInt("Windowed", 1); }), LSOK);
  ParamFile tree;
  ASSERT_EQ(ParseCfgFile(tree, path), LSOK);
  EXPECT_EQ(MemberNames(tree), (std::vector<std::string>{"adapter", "player", "language", "Windowed"}));
  EXPECT_EQ(tree.FindEntry("player")->GetValueString(), RString("a\xff" "b"));
}

// A start-up that changes no value leaves the operator's file as written.
TEST(SettingsFileTest, AnEditThatChangesNothingLeavesTheFileAlone) {
  TempDir dir;
  // A rewrite prints the key as "Windowed=1;" without the spaces used here, so identical text
  // proves that the file was not rewritten.
  const std::string text = "// tuned for the big map\r\nWindowed = 0;   // never a window\nadapter = 1;\n";
  const auto path = dir.Write("Vorn.cfg", text).string();
  ASSERT_EQ(UpdateCfgFile(path, [](ParamFile& tree) { tree.AddInt("Windowed", 0); }), LSOK);
  EXPECT_EQ(TempDir::Read(path), text);
  // The same call with a different value does change the tree, so this time the file is written.
  ASSERT_EQ(UpdateCfgFile(path, [](ParamFile& tree) { tree.AddInt("Windowed", 1); }), LSOK);
  EXPECT_NE(TempDir::Read(path).find("Windowed=1;"), std::string::npos) << TempDir::Read(path);
}

// A settings file that exists but cannot be read stops the start: the
// server never runs on half of it, and the file stays.
TEST(SettingsFileTest, AFileThatCannotBeReadFailsTheLoadAndStays) {
  RecordingFrameFunctions frames;
  // Silencing is a global switch. The test turns it off because it looks for a log line, and puts
  // the old state back at the end.
  const bool silenced = LogsSilenced();
  SetLogsSilenced(false);
  TempDir dir;
  struct Case {
    std::string text;
    std::string reason;  // a fragment of the reason handed back
  };
  const Case cases[] = {
      // A syntax error names the file and line; at start-up it is an error
      // to fix, not a fatal one.
      {"adapter = 1;\nbroken = ;;; {\n", "Vorn.cfg, line 2: "},
      {"#define F(a) a\nadapter = F(1;\n", ""},
      {std::string("\x17\xff\xfe\x80 random", 11), ""},
  };
  for (const Case& c : cases) {
    const auto path = dir.Write("Vorn.cfg", c.text).string();
    EngineSettings settings;
    std::string reason;
    // The failure shows in three places: the false result, the text handed back through the last
    // argument, and the log line checked below. NoBenchmark makes sure that an unreadable file is
    // not taken for a missing one.
    EXPECT_FALSE(LoadEngineConfig(settings, path, NoBenchmark, &reason)) << c.text;
    EXPECT_EQ(TempDir::Read(path), c.text);
    EXPECT_TRUE(frames.Contains(Slot::LstF, "Vorn.cfg cannot be read")) << c.text;
    EXPECT_FALSE(reason.empty()) << c.text;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    // The parse error must not reach the ErrorMessage slot; it goes to the log and to the caller.
    EXPECT_TRUE(frames.Texts(Slot::ErrorMessage).empty()) << c.text;
  }
  SetLogsSilenced(silenced);
}

// Something that is not a file where the settings file goes is named for
// what it is, and nothing is written in its place.
TEST(SettingsFileTest, AFolderInPlaceOfTheFileFailsTheLoadWithTheSystemsText) {
  RecordingFrameFunctions frames;
  const bool silenced = LogsSilenced();
  SetLogsSilenced(false);
  TempDir dir;
  const std::filesystem::path folder = dir.Path() / "Vorn.cfg";
  // The path exists but is no regular file, so the load may neither run the benchmark nor create a
  // new file.
  std::filesystem::create_directory(folder);
  EngineSettings settings;
  std::string reason;
  EXPECT_FALSE(LoadEngineConfig(settings, folder.string(), NoBenchmark, &reason));
  // This is the text Linux gives for EISDIR, passed on without change.
  EXPECT_EQ(reason, "Is a directory");
  EXPECT_TRUE(frames.Contains(Slot::LstF, "Vorn.cfg cannot be read (Is a directory)"));
  // The folder has to be still there and still empty, so nothing was written inside it either.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  SetLogsSilenced(silenced);
}

// A settings file that cannot be written is told of on the standard error
// too, with the system's words: the report log may lie on the same disk.
TEST(SettingsFileTest, AFailedWriteReachesTheStandardErrorWithTheSystemsText) {
  TempDir dir;
  // A file where its folder should be.
  const std::string path = (dir.Write("taken", "x") / "Vorn.cfg").string();
  ParamFile tree;
  tree.AddInt("adapter", 1);
  ::testing::internal::CaptureStderr();
  // "taken" is a regular file, so no path can lead through it and the save has to fail.
  EXPECT_NE(SaveCfgFile(tree, path), LSOK);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  // Searching backwards from position 0 can only match at the very start, so the output must begin
  // with this message.
  EXPECT_EQ(errors.rfind("Cannot write the settings file " + path + ": ", 0), 0u) << errors;
  EXPECT_NE(errors.find("directory"), std::string::npos) << errors;
}

// Rewrites within the same second are read anew: the write drops the file's
// cached pages.
TEST(SettingsFileTest, ARewriteIsReadAtOnceAlsoByARelativeName) {
  TempDir dir;
  // Declared after dir and so destroyed first: the process leaves the folder before the TempDir
  // goes away. The relative name below is resolved against this folder.
  ScopedCurrentFolder current(dir.Path());
  for (const std::string& path : {(dir.Path() / "abs.cfg").string(), std::string("rel.cfg")}) {
    SCOPED_TRACE(path);
    EngineSettings settings;
    // The file does not exist yet, so this load creates it and writes the 3D_Performance key that
    // the edits below look up.
    LoadEngineConfig(settings, path, [] { return 4000; });
    // The three values have the same number of digits and follow each other quickly, so neither
    // the file's size nor a time stamp in whole seconds would give a rewrite away.
    for (int value = 5001; value <= 5003; ++value) {
      ASSERT_EQ(UpdateCfgFile(path,
                              [value](ParamFile& tree) {
                                tree.GetEntry("3D_Performance")->SetValue(static_cast<float>(value));
                              }),
                LSOK);
      LoadEngineConfig(settings, path, NoBenchmark);
      // Whole numbers of this size are exact in a float, so a plain comparison is enough.
      EXPECT_EQ(settings.performance, value);
    }
  }
}

TEST(SettingsFileTest, DisplaySettings) {
  TempDir dir;
  const auto path =
      dir.Write("Vorn.cfg", "DisableMouseExclusive = 1;\nmouseSpeed = 1.5;\nWindowed = 1;\n").string();
  DisplaySettings display;
  LoadDisplaySettings(display, path, false, false);
  // The key is the opposite of the field: 1 in the file turns mouseExclusive off.
  EXPECT_FALSE(display.mouseExclusive);
  EXPECT_FLOAT_EQ(display.mouseSpeed, 1.5f);
  // The file has no value for this one, and it does not follow mouseSpeed.
  EXPECT_FLOAT_EQ(display.visitorMouseSpeed, 1.0f);
  EXPECT_TRUE(display.windowed);

  DisplaySettings forced;
  forced.windowed = false;
  // With the third argument true, the file's Windowed = 1 is not applied and the false set above
  // stays.
  LoadDisplaySettings(forced, path, true, false);
  EXPECT_FALSE(forced.windowed);

  DisplaySettings defaults;
  // There is no file to supply Windowed here, and the result agrees with the fourth argument. In
  // the first call that argument was false and the file's 1 prevailed.
  LoadDisplaySettings(defaults, dir.File("none.cfg").string(), false, true);
  EXPECT_TRUE(defaults.mouseExclusive);
  EXPECT_TRUE(defaults.windowed);
}

}  // namespace
