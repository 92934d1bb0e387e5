/*
 * Keeps one ';'-separated text of folders and finds files through it. The setters change the text,
 * both walkers split a private copy of it and hand the entries to a callback, and the file search
 * runs the forward walker with a callback that stops at the first existing candidate. Names are
 * brought to canonical form before the disk is asked. Folder listing and hex text stand apart and
 * use none of this state.
 */
#include "banks/search_paths.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "banks/bank_registry.h"
#include "core/strings/c_string.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace {

// Built at the first call, so code that runs during static initialisation can already use it.
RString& SearchPathText() {
  static RString text;
  return text;
}

constexpr size_t kMaxNormalizedName = 255;

}  // namespace

void SetSearchPaths(const char* text) {
  SearchPathText() = RString(text);
}

void AppendSearchPath(const char* path) {
  RString& text = SearchPathText();
  // The first entry goes in bare, since a leading ';' would add an empty entry in front of it.
  if (text.IsEmpty()) {
    text = RString(path);
  } else {
    text = RString((std::string(text.CStr()) + ";" + (path != nullptr ? path : "")).c_str());
  }
}

const RString& GetSearchPaths() {
  return SearchPathText();
}

bool ForEachSearchPath(SearchPathVisit visit, void* context) {
  // A copy: a callback may change the search paths.
  const std::string text = SearchPathText().CStr();
  std::string_view rest = text;
  if (!rest.empty()) {
    // With "a;b" this loop visits b and leaves a in rest for the call after it, as no separator
    // remains to be found.
    for (size_t cut = rest.rfind(';'); cut != std::string_view::npos; cut = rest.rfind(';')) {
      if (visit(std::string(rest.substr(cut + 1)).c_str(), context)) return true;
      rest = rest.substr(0, cut);
    }
    if (visit(std::string(rest).c_str(), context)) return true;
  }
  return visit("", context);
}

bool ForEachSearchPathForward(SearchPathVisit visit, void* context) {
  const std::string text = SearchPathText().CStr();
  if (!text.empty()) {
    size_t start = 0;
    for (;;) {
      const size_t end = text.find(';', start);
      const std::string part =
          text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (visit(part.c_str(), context)) return true;
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return visit("", context);
}

RString FindFileInSearchPaths(const char* name, const char* defaultExtension) {
  const RString normalized = NormalizeFileName(name, defaultExtension);
  if (name != nullptr && name[0] == '\\') return normalized;
  struct Search {
    const RString& name;
    RString found;
  } search{normalized, RString()};
  const auto visit = [](const char* entry, void* context) {
    Search& search = *static_cast<Search*>(context);
    // The game's own folder is the base of relative paths: the name alone.
    const std::string candidate = entry[0] == 0 ? std::string(search.name.CStr())
                                                : std::string(entry) + "\\" + search.name.CStr();
    if (!FileExists(candidate.c_str())) return false;
    search.found = RString(candidate.c_str());
    return true;
  };
  // An empty entry inside the text also tries the name alone, so the game's own folder can win
  // before later entries.
  if (ForEachSearchPathForward(visit, &search)) return search.found;
  return normalized;
}

RString NormalizeFileName(const char* name, const char* defaultExtension) {
  if (name == nullptr || name[0] == 0) return RString();
  if (name[0] == '#') return RString(name);
  if (name[0] == '\\') ++name;
  std::string result(name, strnlen(name, kMaxNormalizedName));
  const size_t lastSeparator = result.rfind('\\');
  // Only a dot after the last '\' counts as an extension: "data.v2\wall" with ".paa" becomes
  // "data.v2\wall.paa".
  const size_t filePart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
  if (result.find('.', filePart) == std::string::npos && defaultExtension != nullptr) {
    // The extension gets just the room left: after a name of 253 characters, ".paa" is cut to
    // ".p".
    result.append(defaultExtension, strnlen(defaultExtension, kMaxNormalizedName - result.size()));
  }
  for (char& c : result) c = FoldAsciiCase(c);
  return RString(result.c_str());
}

RString NormalizeAnimationName(const char* name) {
  return NormalizeFileName(name, ".rtm");
}
RString NormalizeTextureName(const char* name) {
  return NormalizeFileName(name, ".paa");
}
RString NormalizeModelName(const char* name) {
  return NormalizeFileName(name, ".p3d");
}
RString NormalizeSoundName(const char* name) {
  return NormalizeFileName(name, ".wss");
}

// The high half of a byte comes first: bytes 10 and 255 give "0aff" in lower case. A count of 0 or
// less returns before the bytes are touched.
RString HexString(const void* bytes, int count, bool lowerCase) {
  if (count <= 0) return RString();
  const char* const digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
  const uint8_t* const data = static_cast<const uint8_t*>(bytes);
  std::string text(static_cast<size_t>(count) * 2, '0');
  for (int i = 0; i < count; ++i) {
    text[2 * i] = digits[data[i] >> 4];
    text[2 * i + 1] = digits[data[i] & 0x0F];
  }
  return RString(text.c_str());
}

bool ForEachFileInFolder(const char* folder, FolderEntryVisit visit, void* context) {
  const char* const text = folder != nullptr ? folder : "";
  // An empty or null folder is looked up as ".", while its entries carry the empty text.
  const std::optional<std::string> diskFolder =
      platform::DiskPaths().Resolve(text[0] != 0 ? text : ".");
  if (!diskFolder) return false;
  for (const std::string& name : platform::ListDirectorySorted(*diskFolder)) {
    // The name points into the listing, so a callback that keeps it beyond the call must copy it.
    const FolderEntry entry{text, name.c_str(), platform::FolderExists(*diskFolder + "/" + name)};
    if (visit(entry, context)) return true;
  }
  return false;
}
