// The process tests' precompiled header's own headers, compiled without it:
// in the precompiled header they count as system headers, whose warnings
// the compiler keeps to itself, so their warnings are reported here.
#include "network/formats/network_value_types.h"
#include "network/manager/network_client.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"
