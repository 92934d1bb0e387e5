#pragma once
// The frame reader interface lives with the framing, below the manager.
#include "network/formats/frame_reader.h"
