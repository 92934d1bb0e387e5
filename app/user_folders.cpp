/*
 * Resolves the folders for per-user files and builds the names of files placed in them. One
 * process-wide folder setting, guarded by a mutex, comes first: each folder lookup starts from a
 * copy of it, and when it is empty falls back to a platform folder or, in GetUserDirectory,
 * returns an empty string. Paths requested before and after the setting changes can therefore
 * differ. Names placed under that setting go through EncodeFileName, so they stay a single path
 * component.
 */
#include "app/user_folders.h"

#include <cstdio>
#include <mutex>
#include <optional>

#include "core/clock.h"
#include "core/diagnostics.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/user_folders.h"

namespace {

constexpr const char* kProductFolder = "Vorn";
constexpr const char* kDefaultPlayerName = "Server";
constexpr size_t kFileNameLimit = 259;

struct UserDataFolderSetting {
  std::mutex mutex;
  std::string folder;
};

// The function-local static is built on first use, under the language's thread-safe
// initialisation, so the setting is ready even for a call made during static initialisation.
UserDataFolderSetting& Setting() {
  static UserDataFolderSetting setting;
  return setting;
}

// An empty string becomes "/", the root, so a caller that means "no folder" must not pass it
// through here.
std::string WithTrailingSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// '.', '/' and the space are not kept, so "../a" encodes to "%2e%2e%2fa". '%' is also missing
// because the encoder doubles it instead.
bool KeptInFileName(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("@!#$&'()+,-=[]^_{}~").find(static_cast<char>(c)) !=
         std::string_view::npos;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void SetUserDataFolder(const std::string& path) {
  std::string folder = path;
  // The size test keeps a lone "/" intact; stripping it would leave an empty path, which means no
  // setting.
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!folder.empty()) platform::CreateFolderPath(folder);
  // The folder is created before the lock is taken, so readers wait only for the string move.
  UserDataFolderSetting& setting = Setting();
  std::lock_guard lock(setting.mutex);
  setting.folder = std::move(folder);
}

std::string UserDataFolder() {
  UserDataFolderSetting& setting = Setting();
  std::lock_guard lock(setting.mutex);
  // The returned copy is made before the guard unlocks, so a concurrent SetUserDataFolder cannot
  // change the string during the read.
  return setting.folder;
}

bool GetLocalAppDataFolder(std::string& out) {
  const std::string userFolder = UserDataFolder();
  if (!userFolder.empty()) {
    out = WithTrailingSlash(userFolder);
    return true;
  }
  const std::optional<std::string> system = platform::LocalDataFolder();
  if (!system || !platform::CreateFolderPath(*system)) {
    ErrF("Cannot access Local settings Application data");
    return false;
  }
  out = WithTrailingSlash(*system) + kProductFolder;
  return true;
}

std::string GetMyDocumentsFolder() {
  const std::optional<std::string> documents = platform::DocumentsFolder();
  if (!documents || !platform::CreateFolderPath(*documents)) {
    ErrF("Cannot access My Documents");
    return {};
  }
  return WithTrailingSlash(*documents);
}

std::string GetDefaultPlayerName() {
  return kDefaultPlayerName;
}

std::string GetUserDocumentsGameFolder(std::string_view profilePathDefault) {
  const std::string userFolder = UserDataFolder();
  if (!userFolder.empty()) return userFolder + "/Users/" + EncodeFileName(GetDefaultPlayerName());
  const std::string documents = GetMyDocumentsFolder();
  if (documents.empty()) return {};
  return documents + std::string(profilePathDefault);
}

std::string GetUserProfileFolder(std::string_view playerName, std::string_view profilePathCommon) {
  const std::string userFolder = UserDataFolder();
  if (!userFolder.empty()) return userFolder + "/Users/" + EncodeFileName(playerName);
  const std::string documents = GetMyDocumentsFolder();
  if (documents.empty()) return {};
  // Without a user data folder every profile lives under the server's name.
  return documents + std::string(profilePathCommon) + "/" + GetDefaultPlayerName();
}

std::string GetUserDirectory(std::string_view profileName) {
  const std::string userFolder = UserDataFolder();
  if (userFolder.empty()) return {};
  return userFolder + "/Users/" + EncodeFileName(profileName);
}

std::string EncodeFileName(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (KeptInFileName(byte)) {
      // Each branch checks the room for its whole output, so truncation never splits an escape. At
      // 257 characters a space would need three more, 260 in total, and encoding ends there even
      // if a later letter would fit.
      if (out.size() + 1 > kFileNameLimit) break;
      out += c;
    } else if (c == '%') {
      if (out.size() + 2 > kFileNameLimit) break;
      out += "%%";
    } else {
      if (out.size() + 3 > kFileNameLimit) break;
      out += '%';
      // The unsigned byte keeps both table indexes within 0 to 15, also for bytes above 0x7F.
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

std::string DecodeFileName(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    if (text[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    const int high = HexValue(text[i + 1]);
    // A missing second digit counts as invalid, so a cut-off escape at the end is copied
    // literally.
    const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    if (high < 0 || low < 0) {
      out += '%';
      continue;
    }
    // For "%2f" this is 2 * 16 + 15 = 47, the '/' character; the loop's own increment then steps
    // past the last digit.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string FormatTimeStampedFileName(std::string_view folder, std::string_view base,
                                      uint32_t processId, const std::tm* localTime,
                                      std::string_view extension) {
  const std::string head = std::string(folder) + std::string(base);
  char middle[64];
  if (localTime == nullptr) {
    std::snprintf(middle, sizeof middle, "-%lu-noTime.", static_cast<unsigned long>(processId));
  } else {
    // std::tm counts years from 1900 and months from 0, so tm_year 100 with tm_mon 0 prints as
    // "2000-01". The final dot is part of this text, so the extension is passed without one.
    std::snprintf(middle, sizeof middle, "-%lu-%d-%02d-%02d_%02d-%02d-%02d.",
                  static_cast<unsigned long>(processId), localTime->tm_year + 1900,
                  localTime->tm_mon + 1, localTime->tm_mday, localTime->tm_hour, localTime->tm_min,
                  localTime->tm_sec);
  }
  return head + middle + std::string(extension);
}

std::string MakeTimeStampedFileName(std::string_view base, std::string_view extension,
                                    bool inUserFolder) {
  std::string folder;
  if (inUserFolder && GetLocalAppDataFolder(folder)) {
    folder = WithTrailingSlash(folder);
  } else {
    folder.clear();
  }
  std::tm local{};
  const bool haveTime = LocalTime(std::time(nullptr), local);
  return FormatTimeStampedFileName(folder, base, platform::ProcessId(), haveTime ? &local : nullptr,
                                   extension);
}

std::u16string Utf8ToWide(std::string_view text) {
  std::u16string out;
  // The byte count is an upper bound on the output: four bytes give at most two units, and an
  // invalid byte gives one.
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      length = 1, code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, minimum = 0x10000;
    }
    // Length 0 marks a byte that cannot start a sequence, such as a stray continuation byte; the
    // second test rejects a sequence cut off by the end of the text.
    bool valid = length != 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80. Surrogate code points
    // are refused as well.
    valid = valid && code >= minimum && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!valid) {
      out += u'\uFFFD';
      // Only the lead byte is skipped, so decoding resumes at the next one: E2 41 gives U+FFFD and
      // then 'A'.
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give the pair D83D
      // DE00.
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return out;
}
