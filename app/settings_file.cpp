#include "app/settings_file.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/cpu_performance.h"
#include "app/report_log.h"
#include "app/settings_text.h"
#include "app/startup_options.h"
#include "banks/fileserver/create_path.h"
#include "banks/hash_calculator.h"
#include "banks/streams/data_source_stream.h"
#include "banks/streams/file_helpers.h"
#include "banks/streams/output_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/language.h"
#include "platform/system_error.h"

namespace {

// The value of a key, or null when the tree lacks it.
const ParamEntry* Key(const ParamFile& tree, const char* name) {
  return tree.FindEntry(name).GetPointer();
}

void ReadInt(const ParamFile& tree, const char* name, int32_t& target) {
  if (const ParamEntry* const entry = Key(tree, name)) target = entry->GetInt();
}

void ReadFloat(const ParamFile& tree, const char* name, float& target) {
  if (const ParamEntry* const entry = Key(tree, name)) target = entry->GetFloat();
}

// The SHA-1 digest of what is written, which keeps no more of the text than
// the stream's buffer: a settings file may be tens of megabytes, and its
// tree is held beside it.
class TextDigest final : public QOStream {
 public:
  TextDigest() : failed_(!hash_.Reset()) {}

  void Flush(uint64_t) override { TakeBuffer(); }
  void Seek(uint64_t) override { failed_ = true; }

  // The 20 bytes; empty when no digest could be made.
  std::string Result() {
    TakeBuffer();
    uint8_t digest[kSha1DigestSize];
    if (failed_ || !hash_.Final(digest)) return std::string();
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
  }

 private:
  void TakeBuffer() {
    if (!hash_.Update(GetBuffer()->GetData(), static_cast<size_t>(used_))) failed_ = true;
    bufferStart_ += used_;
    position_ = 0;
    used_ = 0;
  }

  Sha1Hash hash_;
  bool failed_;
};

// Empty when it cannot be had: the tree then counts as changed.
std::string TreeDigest(const ParamFile& tree) {
  TextDigest digest;
  tree.SaveText(digest, 0, "\n");
  return digest.Result();
}

std::string EntryDigest(const ParamEntry& entry) {
  TextDigest digest;
  entry.SaveText(digest, 0, "\n");
  return digest.Result();
}

std::string EntryText(const ParamEntry& entry) {
  QOStrStream text;
  entry.SaveText(text, 0, "\n");
  return std::string(text.GetData(), text.GetTotal());
}

// Names compare without regard to the case of A to Z.
std::string LowerCased(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

// The top-level members by name, each with the digest of its text.
using MemberDigests = std::vector<std::pair<std::string, std::string>>;

MemberDigests DigestMembers(const ParamFile& tree) {
  MemberDigests members;
  members.reserve(static_cast<size_t>(tree.GetEntryCount()));
  for (int i = 0; i < tree.GetEntryCount(); ++i) {
    const ParamEntry& entry = *tree.GetEntryByIndex(i);
    members.emplace_back(entry.GetName().CStr(), EntryDigest(entry));
  }
  return members;
}

// What the edit changed, member by member; a member whose digest cannot be
// had counts as changed.
SettingsTextEdit EditOf(const MemberDigests& before, const ParamFile& after) {
  SettingsTextEdit edit;
  for (const auto& [name, digest] : before) {
    const ParamEntryPtr now = after.FindEntryNoInheritance(name.c_str());
    if (!now) {
      edit.removed.push_back(name);
    } else if (digest.empty() || EntryDigest(*now) != digest) {
      std::string text = EntryText(*now);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      edit.replaced.emplace_back(name, std::move(text));
    }
  }
  std::unordered_set<std::string> known;
  for (const auto& member : before) known.insert(LowerCased(member.first));
  for (int i = 0; i < after.GetEntryCount(); ++i) {
    const ParamEntry& entry = *after.GetEntryByIndex(i);
    if (known.count(LowerCased(entry.GetName().CStr())) == 0) edit.appended += EntryText(entry);
  }
  return edit;
}

// The file's bytes; empty when it cannot be read to its end.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  QIFStream in;
  in.Open(path.c_str());
  if (in.IsFail()) return std::nullopt;
  std::string text(static_cast<size_t>(in.GetDataSize()), '\0');
  if (in.Read(text.data(), text.size()) != text.size() || in.IsFail()) return std::nullopt;
  return text;
}

bool WriteText(const std::string& path, std::string_view text) {
  QOFStream out;
  out.Open(path.c_str());
  out.Write(text.data(), text.size());
  out.Close();
  return !out.IsFail();
}

// Makes the edit in the file's text, so that the operator's comments and
// layout stay, and checks that the file reads back as the edited tree (of
// the digest given). False, with the file as it was, when the edit cannot be
// made in the text or the check fails: the caller then writes the whole
// tree. The edited tree is gone by now: a settings file may be tens of
// megabytes, and only its text is held beside the tree read back.
bool WriteChangedStatements(const std::string& path, const SettingsTextEdit& edit,
                            const std::string& editedDigest) {
  if (editedDigest.empty()) return false;
  const std::optional<std::string> text = ReadWholeFile(path);
  if (!text) return false;
  {
    const std::optional<std::string> changed = SpliceSettingsText(*text, edit);
    if (!changed || !WriteText(path, *changed)) return false;
  }
  ParamFile written;
  if (ParseCfgFile(written, path) == LSOK && TreeDigest(written) == editedDigest) return true;
  WriteText(path, *text);
  return false;
}

void PutStartValues(EngineSettings& settings) {
  const NetworkSettings network = settings.network;
  settings = EngineSettings();
  settings.invLightDistance = 1.0f / std::max(settings.lightDistance, 0.000001f);
  settings.invRateValue = 1.0f / settings.rateValue;
  // The network tunables are not game state: they keep what they hold.
  settings.network = network;
}

void ReadEngineKeys(const ParamFile& tree, EngineSettings& settings) {
  ReadFloat(tree, "3D_Performance", settings.performance);
  ReadInt(tree, "adapter", settings.adapter);
  const ParamEntry* const width = Key(tree, "Resolution_W");
  const ParamEntry* const height = Key(tree, "Resolution_H");
  if (width != nullptr && height != nullptr) {
    // A value below 1 keeps the current one.
    if (width->GetInt() > 0) settings.width = width->GetInt();
    if (height->GetInt() > 0) settings.height = height->GetInt();
  }
  if (const ParamEntry* const depth = Key(tree, "Resolution_Bpp")) {
    if (depth->GetInt() > 0) settings.colorDepth = depth->GetInt();
  }
  NetworkSettings& network = settings.network;
  ReadInt(tree, "MaxSizeGuaranteed", network.maxSizeGuaranteed);
  ReadInt(tree, "MaxSizeNonguaranteed", network.maxSizeNonguaranteed);
  if (const ParamEntry* const minimum = Key(tree, "MinBandwidth")) {
    network.minBandwidthClient = minimum->GetInt();
    network.minBandwidthServer = minimum->GetInt();
  }
  ReadInt(tree, "MaxBandwidth", network.maxBandwidth);
  ReadFloat(tree, "MinErrorToSend", network.minErrorToSend);
  ReadFloat(tree, "MinErrorToSendNear", network.minErrorToSendNear);
  ReadInt(tree, "MaxCustomFileSize", network.maxCustomFileSize);
  network.minErrorToSend = std::max(network.minErrorToSend, 0.0f);
  network.minErrorToSendNear = std::max(network.minErrorToSendNear, 0.0f);
}

// Locale language codes and the names the settings file uses for them.
struct LocaleLanguage {
  std::string_view code;
  const char* name;
};
constexpr std::array<LocaleLanguage, 10> kLocaleLanguages = {{
    {"cs", "Czech"},
    {"de", "German"},
    {"es", "Spanish"},
    {"fr", "French"},
    {"hu", "Hungarian"},
    {"it", "Italian"},
    {"ja", "Japanese"},
    {"pl", "Polish"},
    {"pt", "Portuguese"},
    {"ru", "Russian"},
}};

constexpr std::array<const char*, 9> kLanguageFolders = {
    "French", "Spanish", "Italian", "German", "Russian", "Polish", "Czech", "Hungarian", "Japanese"};

// Why the path cannot be a settings file although something is there (a
// folder, a pipe, a device); empty for a file or nothing at all. Read
// through the file layer, a folder passes for a file nobody may read.
std::string WhyNotAFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) {
    return std::string();
  }
  if (std::filesystem::is_directory(status)) return std::generic_category().message(EISDIR);
  return "not a regular file";
}

}  // namespace

EngineSettings& TheEngineSettings() {
  static EngineSettings settings;
  return settings;
}

std::string SettingsFilePath() { return TheLaunchSettings().settingsFilePath; }

LSError ParseCfgFile(ParamFile& tree, const std::string& path) {
  return tree.Parse(path.c_str());
}

LSError SaveCfgFile(const ParamFile& tree, const std::string& path) {
  CreatePath(RString(path.c_str()));
  uint32_t systemError = 0;
  const LSError saved = tree.Save(path.c_str(), &systemError);
  if (saved != LSOK) {
    ReportWriteFailure("Cannot write the settings file " + path + ": " +
                       (systemError != 0 ? platform::SystemErrorDescription(systemError)
                                         : LoadSaveErrorText(saved)));
  }
  return saved;
}

LSError UpdateCfgFile(const std::string& path, const std::function<void(ParamFile&)>& edit) {
  SettingsTextEdit changes;
  std::string editedDigest;
  {
    ParamFile tree;
    const LSError parsed = ParseCfgFile(tree, path);
    if (parsed != LSOK && parsed != LSNoFile) {
      LstF("Settings file %s has errors (%s); it is left unchanged.", path.c_str(),
           LoadSaveErrorText(parsed));
      return parsed;
    }
    if (parsed == LSNoFile) {
      edit(tree);
      return SaveCfgFile(tree, path);
    }
    const MemberDigests before = DigestMembers(tree);
    edit(tree);
    changes = EditOf(before, tree);
    // An edit that changes no value leaves the file as the operator wrote
    // it, comments and layout included.
    if (changes.Empty()) return LSOK;
    editedDigest = TreeDigest(tree);
  }
  if (WriteChangedStatements(path, changes, editedDigest)) return LSOK;
  ParamFile tree;
  if (const LSError parsed = ParseCfgFile(tree, path); parsed != LSOK) return parsed;
  edit(tree);
  return SaveCfgFile(tree, path);
}

bool LoadEngineConfig(EngineSettings& settings, const std::string& path,
                      const std::function<int()>& measurePerformance, std::string* reason) {
  PutStartValues(settings);
  if (const std::string why = WhyNotAFile(path); !why.empty()) {
    LstF("Settings file %s cannot be read (%s).", path.c_str(), why.c_str());
    if (reason != nullptr) *reason = why;
    return false;
  }
  if (FileExistsOnDisk(path.c_str())) {
    ParamFile tree;
    std::string syntaxError;
    tree.ReturnSyntaxErrorsTo(&syntaxError);
    const LSError parsed = ParseCfgFile(tree, path);
    if (parsed != LSOK) {
      // Half a file would run the server on values nobody chose; the file
      // itself stays as it is.
      const std::string why = syntaxError.empty() ? LoadSaveErrorText(parsed) : syntaxError;
      LstF("Settings file %s cannot be read (%s).", path.c_str(), why.c_str());
      if (reason != nullptr) *reason = why;
      return false;
    }
    ReadEngineKeys(tree, settings);
  } else {
    const std::string language = GetLanguageFolderName(GetSystemLanguageName());
    settings.performance = static_cast<float>(measurePerformance());
    ParamFile tree;
    tree.Add("language", language.c_str());
    tree.AddInt("adapter", -1);
    tree.AddFloat("3D_Performance", settings.performance);
    tree.AddInt("Resolution_Bpp", 32);
    // A failure leaves no file and has its report line.
    SaveCfgFile(tree, path);
  }
  if (!(settings.performance > kMinPerformance)) settings.performance = kMinPerformance;
  return true;
}

bool LoadEngineConfig(std::string* reason) {
  return LoadEngineConfig(TheEngineSettings(), SettingsFilePath(), &MeasureCpuPerformance, reason);
}

std::string GetSystemLanguageName() {
  std::string_view locale;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* const value = std::getenv(variable);
    if (value != nullptr && value[0] != 0) {
      locale = value;
      break;
    }
  }
  // "de_DE.UTF-8", "pt_BR", "fr": the language is the part before '_', '.'
  // or '@'.
  const std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
  for (const LocaleLanguage& language : kLocaleLanguages) {
    if (code.size() == language.code.size() &&
        strncasecmp(code.data(), language.code.data(), code.size()) == 0) {
      return language.name;
    }
  }
  return "English";
}

std::string GetLanguageFolderName(const std::string& name) {
  for (const char* folder : kLanguageFolders) {
    if (strcasecmp(name.c_str(), folder) == 0) return name;
  }
  return "English";
}

std::string ReadSettingsLanguage(const std::string& path) {
  std::string language = "English";
  ParamFile tree;
  ParseCfgFile(tree, path);
  if (const ParamEntry* const entry = Key(tree, "language")) {
    language = entry->GetValueString().CStr();
  }
  return GetLanguageFolderName(language);
}

void InitLanguage() { SetLanguage(ReadSettingsLanguage(SettingsFilePath()).c_str()); }

void LoadDisplaySettings(DisplaySettings& display, const std::string& path, bool windowForced,
                         bool engineModeSwitch) {
  ParamFile tree;
  ParseCfgFile(tree, path);
  const ParamEntry* const disable = Key(tree, "DisableMouseExclusive");
  display.mouseExclusive = disable == nullptr || !disable->GetBool();
  display.mouseSpeed = 1;
  display.visitorMouseSpeed = 1;
  ReadFloat(tree, "mouseSpeed", display.mouseSpeed);
  ReadFloat(tree, "visitorMouseSpeed", display.visitorMouseSpeed);
  if (windowForced) return;
  if (engineModeSwitch) {
    display.windowed = true;
    return;
  }
  const ParamEntry* const windowed = Key(tree, "Windowed");
  display.windowed = windowed != nullptr && windowed->GetBool();
}

DisplaySettings& TheDisplaySettings() {
  static DisplaySettings settings;
  return settings;
}
