#pragma once
// Puts an aircraft made by a mission into flight, whichever kind it is:
// an airplane along its direction at its cruise speed and height, a
// helicopter hovering at its cruise height, a parachute open and falling
// 150 m above it. The height it flies at; 0 for any other entity.

class Object;

float StartAircraftFlight(Object& entity);
