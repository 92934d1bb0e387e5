/*
 * Translates errno values to Windows error numbers, and those numbers back to the system's texts.
 * SystemErrorFromErrno goes one way through a switch; the functions that describe a Windows number
 * look it up with ErrnoOf and ask the C library for the text of the errno found. The round trip
 * loses detail, since several errno values share one number. LastSystemError and SystemErrorText
 * work on plain errno values without translation.
 */
#include "platform/system_error.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform {

uint32_t SystemErrorFromErrno(int error, IoKind kind) {
  switch (error) {
    case 0:
      return kErrorSuccess;
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kErrorAccessDenied;
    case EBADF:
      return kErrorInvalidHandle;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    case EROFS:
      return kErrorWriteProtect;
    case EIO:
      // Only Read gives a read fault; Other, the default kind, is reported as a write fault.
      return kind == IoKind::Read ? kErrorReadFault : kErrorWriteFault;
    case EBUSY:
    case ETXTBSY:
      return kErrorSharingViolation;
    case EAGAIN:
      return kErrorLockViolation;
    case ENOSPC:
    case EDQUOT:
      return kErrorHandleDiskFull;
    case EEXIST:
      return kErrorFileExists;
    case EINVAL:
      return kErrorInvalidParameter;
    case ENOTEMPTY:
      return kErrorDirNotEmpty;
    case EFBIG:
      return kErrorFileTooLarge;
    case ENAMETOOLONG:
      return kErrorFilenameTooLong;
    default:
      return kErrorGenFailure;
  }
}

namespace {

// The errno value a Windows error number stands for; false for a number
// no errno maps to.
bool ErrnoOf(uint32_t error, int& out) {
  struct Pair {
    uint32_t windows;
    int errnoValue;
  };
  // One errno represents each number: EISDIR becomes kErrorAccessDenied and comes back as EACCES.
  // kErrorGenFailure has no entry, as it covers every errno the switch does not list.
  static constexpr Pair kPairs[] = {
      {kErrorSuccess, 0},
      {kErrorFileNotFound, ENOENT},
      {kErrorPathNotFound, ENOENT},
      {kErrorTooManyOpenFiles, EMFILE},
      {kErrorAccessDenied, EACCES},
      {kErrorInvalidHandle, EBADF},
      {kErrorNotEnoughMemory, ENOMEM},
      {kErrorWriteProtect, EROFS},
      {kErrorWriteFault, EIO},
      {kErrorReadFault, EIO},
      {kErrorSharingViolation, EBUSY},
      {kErrorLockViolation, EAGAIN},
      {kErrorHandleDiskFull, ENOSPC},
      {kErrorFileExists, EEXIST},
      {kErrorInvalidParameter, EINVAL},
      {kErrorDirNotEmpty, ENOTEMPTY},
      {kErrorFileTooLarge, EFBIG},
      {kErrorFilenameTooLong, ENAMETOOLONG},
  };
  for (const Pair& pair : kPairs) {
    if (pair.windows == error) {
      out = pair.errnoValue;
      return true;
    }
  }
  return false;
}

}  // namespace

const char* SystemErrorDescription(uint32_t error) {
  int value = 0;
  // strerror's texts for these values are constant strings.
  return ErrnoOf(error, value) ? std::strerror(value) : "Input/output error";
}

std::string SystemErrorMessage(uint32_t error) {
  int value = 0;
  // kErrorGenFailure ends here with an empty string, where SystemErrorDescription falls back to a
  // fixed text.
  if (!ErrnoOf(error, value)) return {};
  char buffer[kMaxSystemErrorMessage + 1] = {};
  // The GNU strerror_r answers its own text or one it wrote to the buffer.
  const char* const text = strerror_r(value, buffer, sizeof buffer);
  // Copies up to the terminator or the limit, whichever comes first; a null pointer is replaced
  // because a string must not be built from one.
  std::string message(text != nullptr ? text : "", 0, kMaxSystemErrorMessage);
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n')) message.pop_back();
  return message;
}

int LastSystemError() {
  return errno;
}

// Expects an errno, not a Windows number: 5 is EIO on Linux but kErrorAccessDenied in the Windows
// numbering.
std::string SystemErrorText(int error) {
  // The category's message is safe to ask from any thread, unlike strerror.
  return std::generic_category().message(error);
}

}  // namespace platform
