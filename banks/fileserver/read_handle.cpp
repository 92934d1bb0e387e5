/*
 * Builds a handle from a finished open, taking the file's size just once.
 */
#include "banks/fileserver/read_handle.h"

#include <utility>

ReadHandleInfo::ReadHandleInfo(RString name, std::string diskPath, Ref<OverlappedOpen> open)
    : name_(std::move(name)),
      diskPath_(std::move(diskPath)),
      open_(std::move(open)),
      size_(open_->File().Size()) {}
