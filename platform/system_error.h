#pragma once
// Error numbers at the file boundary. The older layer compares system errors
// against the Windows numbering, so every failure of a platform file call is
// reported as the Windows error number closest to its errno.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorTooManyOpenFiles = 4;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorWriteProtect = 19;
inline constexpr uint32_t kErrorWriteFault = 29;
inline constexpr uint32_t kErrorReadFault = 30;
inline constexpr uint32_t kErrorGenFailure = 31;
inline constexpr uint32_t kErrorSharingViolation = 32;
inline constexpr uint32_t kErrorLockViolation = 33;
inline constexpr uint32_t kErrorHandleDiskFull = 39;
inline constexpr uint32_t kErrorFileExists = 80;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorDirNotEmpty = 145;
inline constexpr uint32_t kErrorFileTooLarge = 223;
inline constexpr uint32_t kErrorFilenameTooLong = 206;
inline constexpr uint32_t kErrorNoAccess = 998;

// What the failed call was doing; an I/O error is a read or a write fault
// depending on it.
enum class IoKind { Read, Write, Other };

// The Windows error number for an errno value. A missing file (ENOENT) maps
// to "file not found"; callers that know the folder is missing use
// kErrorPathNotFound instead.
uint32_t SystemErrorFromErrno(int error, IoKind kind = IoKind::Other);

// The system's own words for such a number ("No space left on device"), for
// messages that name a file: the text of the errno the number came from.
const char* SystemErrorDescription(uint32_t error);

// The system's message for such a number, at most kMaxSystemErrorMessage
// characters without a trailing line break; empty for a number that has
// none.
inline constexpr size_t kMaxSystemErrorMessage = 1024;
std::string SystemErrorMessage(uint32_t error);

// The error number the last failed system call of this thread left (errno),
// read at once after the call that failed.
int LastSystemError();
// The system's own words for an errno value ("Permission denied").
std::string SystemErrorText(int error);

}  // namespace platform
