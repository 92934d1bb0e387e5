#include "app/option_file.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <memory>

#include "banks/preprocessor/file_preprocessor.h"
#include "banks/streams/data_source_stream.h"
#include "banks/streams/file_helpers.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The extension of the last path element, from its last '.'; compared with
// case, so "opts.PAR" is a plain list.
bool IsConfigurationTextName(const std::string& path) {
  const size_t elementStart = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  if (elementStart != std::string::npos && dot < elementStart) return false;
  return path.compare(dot, std::string::npos, ".par") == 0;
}

// The words that make a '#' line a preprocessor directive.
bool IsDirectiveLine(std::string_view line) {
  static constexpr std::array<std::string_view, 7> kDirectives = {
      "include", "define", "undef", "ifdef", "ifndef", "else", "endif"};
  line.remove_prefix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  size_t wordLength = 0;
  while (wordLength < line.size() &&
         std::isalpha(static_cast<unsigned char>(line[wordLength])) != 0) {
    ++wordLength;
  }
  const std::string_view word = line.substr(0, wordLength);
  return std::find(kDirectives.begin(), kDirectives.end(), word) != kDirectives.end();
}

// A '#' line of an option list that is no directive is a comment. It is
// blanked before the preprocessor sees it (which would reject it as an
// unknown directive); its line end stays, so that messages keep their line
// numbers.
std::string BlankCommentLines(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  size_t lineStart = 0;
  while (lineStart < text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    if (line.empty() || line.front() != '#' || IsDirectiveLine(line)) result.append(line);
    if (lineEnd < text.size()) result.push_back('\n');
    lineStart = lineEnd + 1;
  }
  return result;
}

// The file preprocessor, reading the option list itself with its comment
// lines blanked; included files are read as they are.
class OptionListPreprocessor : public FilePreprocessor {
 public:
  OptionListPreprocessor() : FilePreprocessor(nullptr) {}

 protected:
  std::unique_ptr<QIStream> OpenSourceStream(const char* path) override {
    if (listOpened_) return FilePreprocessor::OpenSourceStream(path);
    listOpened_ = true;
    QIFStream file;
    file.Open(path);
    std::string raw(static_cast<size_t>(file.GetDataSize()), '\0');
    if (!raw.empty()) raw.resize(static_cast<size_t>(file.Read(raw.data(), raw.size())));
    list_ = BlankCommentLines(raw);
    return std::make_unique<QIStrStream>(list_.data(), static_cast<int32_t>(list_.size()));
  }

 private:
  bool listOpened_ = false;
  std::string list_;
};

// Every line of the preprocessed list that is not empty and does not start
// with '#' (the preprocessor's line markers) becomes a text value
// "Line1", "Line2", ..., trimmed at both ends.
void ReadOptionList(const std::string& path, ParamFile& tree) {
  OptionListPreprocessor preprocessor;
  QOStrStream text;
  if (!preprocessor.Process(text, path.c_str())) {
    LstF("Option file %s cannot be read: preprocessor error %d (source %s, line %d).",
         path.c_str(), preprocessor.Error(), preprocessor.ErrorFile().CStr(),
         preprocessor.ErrorLine());
    return;
  }
  QIStrStream in;
  in.Init(text);
  std::string line(4096, '\0');
  int stored = 0;
  for (;;) {
    const bool more = in.ReadLine(line.data(), static_cast<int32_t>(line.size()));
    const std::string_view raw(line.c_str());
    if (!raw.empty() && raw.front() != '#') {
      char name[32];
      std::snprintf(name, sizeof name, "Line%d", ++stored);
      tree.Add(name, std::string(Trim(raw)).c_str());
    }
    if (!more) break;
  }
}

}  // namespace

bool OptionNameLess::operator()(std::string_view a, std::string_view b) const {
  const size_t common = std::min(a.size(), b.size());
  const int order = strncasecmp(a.data(), b.data(), common);
  if (order != 0) return order < 0;
  return a.size() < b.size();
}

bool OptionFileMap::Add(std::string name, std::string value) {
  return entries_.emplace(std::move(name), std::move(value)).second;
}

const std::string* OptionFileMap::Find(std::string_view name) const {
  const auto found = entries_.find(name);
  return found != entries_.end() ? &found->second : nullptr;
}

void ReadOptionFile(const std::string& path, ParamFile& tree) {
  tree.Clear();
  if (path.empty() || !FileExistsOnDisk(path.c_str())) return;
  if (IsConfigurationTextName(path)) {
    tree.Parse(path.c_str());
  } else {
    tree.SetName(path.c_str());
    ReadOptionList(path, tree);
  }
}

void CollectOptionFileArguments(const ParamClass& options, OptionFileMap& map) {
  for (int i = 0; i < options.GetEntryCount(); ++i) {
    const ParamEntryPtr entry = options.GetEntryByIndex(i);
    if (!entry) continue;
    if (entry->IsClass()) {
      const char* const name = entry->GetName().CStr();
      if (strcasecmp(name, "XBOX") == 0 || strcasecmp(name, "DEBUG") == 0) continue;
      const ParamClass* const nested = entry->GetClassInterface();
      if (nested != nullptr) CollectOptionFileArguments(*nested, map);
      continue;
    }
    if (entry->IsArray()) continue;
    const RString text = entry->GetValueRaw();
    const std::string_view option(text.CStr());
    if (option.empty() || (option.front() != '-' && option.front() != '/' && option.front() != '+')) {
      continue;
    }
    const std::string_view body = option.substr(1);
    const size_t equals = body.find('=');
    if (equals == std::string_view::npos) {
      map.Add(std::string(body), std::string());
    } else {
      map.Add(std::string(body.substr(0, equals)), std::string(body.substr(equals + 1)));
    }
  }
}

OptionFileMap LoadOptionFile(const std::string& path) {
  ParamFile tree;
  ReadOptionFile(path, tree);
  OptionFileMap map;
  const ParamEntryPtr arguments = tree.FindEntry("Arg");
  if (arguments && arguments->IsClass()) {
    CollectOptionFileArguments(*arguments->GetClassInterface(), map);
  } else {
    CollectOptionFileArguments(tree, map);
  }
  return map;
}
