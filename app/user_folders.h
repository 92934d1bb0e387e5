#pragma once
// Where the server keeps its per-user files (report file, admin log, settings,
// profiles), how a player or profile name becomes a safe file name, and
// time-stamped file names.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// The folder given by the "profiles" option; when set it replaces every system
// folder below. One trailing '/' is dropped and the folder is created. An
// empty path forgets the folder.
void SetUserDataFolder(const std::string& path);
std::string UserDataFolder();

// The user data folder with a trailing '/', else the system's per-user data
// folder followed by "/Vorn" (no trailing '/'). False, with an error line,
// when the system folder cannot be determined.
bool GetLocalAppDataFolder(std::string& out);
// The user's documents folder with a trailing '/' (created when missing);
// empty, with an error line, when it cannot be determined.
std::string GetMyDocumentsFolder();
std::string GetDefaultPlayerName();
// The profile folder of the server's own player. `profilePathDefault` is the
// product's profile folder name, used below the documents folder.
std::string GetUserDocumentsGameFolder(std::string_view profilePathDefault);
// The profile folder of a player. `profilePathCommon` is the product's folder
// name for other profiles, used below the documents folder.
std::string GetUserProfileFolder(std::string_view playerName, std::string_view profilePathCommon);
// The user directory of a profile, where its profile file, profile
// variables and saves lie: "<profiles folder>/Users/<name encoded>". Empty
// without a profiles folder: the server then keeps no profile files (and
// never writes into a home folder).
std::string GetUserDirectory(std::string_view profileName);

// Letters, digits and "@!#$&'()+,-=[]^_{}~" stay; '%' becomes "%%"; every
// other byte becomes '%' and two lower-case hex digits. The result holds at
// most 259 characters; what does not fit is dropped.
std::string EncodeFileName(std::string_view text);
// The inverse of EncodeFileName. A '%' that starts no valid escape is kept.
std::string DecodeFileName(std::string_view text);

// "<folder><base>-<pid>-<Y>-<MM>-<DD>_<hh>-<mm>-<ss>.<extension>" with the
// local time now; the folder is the local application-data folder when
// `inUserFolder` is set and it can be determined, else empty.
std::string MakeTimeStampedFileName(std::string_view base, std::string_view extension,
                                    bool inUserFolder);
// The same name from explicit parts; without a time, "-noTime" replaces the
// date and time.
std::string FormatTimeStampedFileName(std::string_view folder, std::string_view base,
                                      uint32_t processId, const std::tm* localTime,
                                      std::string_view extension);

// UTF-8 to UTF-16; each invalid byte becomes U+FFFD.
std::u16string Utf8ToWide(std::string_view text);
