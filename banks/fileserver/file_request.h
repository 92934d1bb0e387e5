#pragma once
// A read of a page-aligned file range, as far as the streams see one: an
// opaque reference-counted record that they keep and hand back to the file
// functions. The file server gives it its contents.

#include "core/ref_count.h"

class FileRequest : public RefCount {};
