/*
 * Keeps one absolute path as four 0-ended strings in a single buffer: the composed path, then
 * directory, title and extension. The part setters go through Compose, which rewrites the whole
 * buffer, so the composed path always matches its parts. Set resolves its text first and then
 * hands file name and folder to those setters. An empty object has no buffer, and its getters give
 * "". A pointer from a getter holds only until the next change.
 */
#include "banks/pathname.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/strings/c_string.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace {

std::string ForwardSlashes(const char* text) {
  std::string result = text != nullptr ? text : "";
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  return result;
}

// The absolute form of a path, with empty, "." and ".." parts resolved (a
// ".." at the root stays at the root). A trailing separator is kept.
std::string AbsolutePath(const std::string& path) {
  // Holds at least one '/' in either case, so the back() below never meets an empty string.
  const std::string full =
      !path.empty() && path[0] == '/' ? path : platform::CurrentFolder() + "/" + path;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= full.size()) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  // A path ending in "." or ".." names a folder, so it gets the slash too: "/a/b/.." gives "/a/",
  // which Set then splits without a file name.
  const bool trailing = full.back() == '/' || full.ends_with("/.") || full.ends_with("/..");
  if (result.empty() || trailing) result += "/";
  return result;
}

}  // namespace

Pathname::Pathname(const char* path) {
  Set(path);
}

Pathname::~Pathname() = default;

Pathname::Pathname(const Pathname& other) {
  *this = other;
}

Pathname& Pathname::operator=(const Pathname& other) {
  if (this == &other) return *this;
  if (!other.buffer_) {
    buffer_.reset();
    capacity_ = directory_ = title_ = extension_ = 0;
  } else {
    Compose(other.GetDirectory(), other.GetTitle(), other.GetExtension());
  }
  return *this;
}

// For "/a/", "b" and ".c" the buffer holds "/a/b.c", "/a/", "b", ".c": the parts start at offsets
// 7, 11 and 13, and 2 * 6 + 4 = 16 bytes are used.
void Pathname::Compose(std::string directory, std::string title, std::string extension) {
  const size_t d = directory.size();
  const size_t t = title.size();
  const size_t e = extension.size();
  // The composed path and the three parts, each 0-ended.
  const size_t needed = 2 * (d + t + e) + 4;
  if (!buffer_ || needed > capacity_) {
    capacity_ = 2 * (d + t + e) + 10;
    buffer_ = std::make_unique<char[]>(capacity_);
  }
  char* const out = buffer_.get();
  std::memcpy(out, directory.data(), d);
  std::memcpy(out + d, title.data(), t);
  std::memcpy(out + d + t, extension.data(), e);
  out[d + t + e] = 0;
  directory_ = d + t + e + 1;
  title_ = directory_ + d + 1;
  extension_ = title_ + t + 1;
  std::memcpy(out + directory_, directory.data(), d);
  out[directory_ + d] = 0;
  std::memcpy(out + title_, title.data(), t);
  out[title_ + t] = 0;
  std::memcpy(out + extension_, extension.data(), e);
  out[extension_ + e] = 0;
}

void Pathname::Set(const char* path) {
  if (path == nullptr || path[0] == 0) {
    buffer_.reset();
    capacity_ = directory_ = title_ = extension_ = 0;
    return;
  }
  const std::string full = AbsolutePath(ForwardSlashes(path));
  // The resolved path begins with '/', so a separator is always found: "/a/b.c" splits into "/a/"
  // and "b.c".
  const size_t cut = full.rfind('/');
  const std::string filename = full.substr(cut + 1);
  const std::string directory = full.substr(0, cut + 1);
  SetFilename(filename.c_str());
  SetDirectory(directory.c_str());
}

void Pathname::SetDirectory(const char* directory) {
  std::string text = ForwardSlashes(directory);
  if (!text.empty() && text.back() != '/') text += '/';
  Compose(std::move(text), GetTitle(), GetExtension());
}

// "a.tar.gz" gives title "a.tar" and extension ".gz"; ".cfg" gives an empty title. A name without
// a dot, or null, clears the old extension.
void Pathname::SetFilename(const char* filename) {
  const std::string text = filename != nullptr ? filename : "";
  const size_t dot = text.rfind('.');
  if (dot == std::string::npos) {
    Compose(GetDirectory(), text, std::string());
  } else {
    Compose(GetDirectory(), text.substr(0, dot), text.substr(dot));
  }
}

void Pathname::SetTitle(const char* title) {
  Compose(GetDirectory(), title != nullptr ? title : "", GetExtension());
}

// Null or empty removes the extension.
void Pathname::SetExtension(const char* extension) {
  std::string text = extension != nullptr ? extension : "";
  if (!text.empty() && text[0] != '.') text.insert(text.begin(), '.');
  Compose(GetDirectory(), GetTitle(), std::move(text));
}

const char* Pathname::GetDirectoryWithoutSlash() const {
  const char* const directory = GetDirectory();
  const size_t length = std::strlen(directory);
  // Covers both "" and "/". In a longer directory the last character is the '/' SetDirectory
  // ensured, so cutting one character is enough.
  if (length <= 1) return directory;
  withoutSlash_.assign(directory, length - 1);
  return withoutSlash_.c_str();
}

Pathname Pathname::FromModule(platform::LibraryHandle module) {
  if (module != nullptr) {
    char path[1040];
    // A failed lookup gives an empty object, not the executable's path.
    return Pathname(platform::LibraryFilePath(module, path, sizeof(path)) ? path : nullptr);
  }
  const std::string executable = platform::ExecutablePath();
  return Pathname(executable.c_str());
}

// An empty object is false without asking the disk; the status is written only when the path is
// found.
bool Pathname::Exists(PathStatus* status) const {
  if (!buffer_) return false;
  const std::optional<platform::PathEntryStatus> found = platform::StatusOfPath(GetFullPath());
  if (!found) return false;
  if (status != nullptr) *status = *found;
  return true;
}

// Works in place, one byte for one, so the length stays: "Data\A.TXT" becomes "data/a.txt".
void NormalizePath(char* text) {
  if (text == nullptr) return;
  for (char* c = text; *c != 0; ++c) *c = *c == '\\' ? '/' : FoldAsciiCase(*c);
}
