/*
 * Defines the one static type record of each device event class.
 */
#include "input/input_device_events.h"

namespace zrn {

const TypeInfo RawMouseEvent::kTypeInfo{"RawMouseEvent"};
const TypeInfo MouseMoveEvent::kTypeInfo{"MouseMoveEvent"};
const TypeInfo GamepadEvent::kTypeInfo{"GamepadEvent"};

}  // namespace zrn
