#pragma once
// A crew person's look inside a vehicle: the head's heading and pitch
// (radians) within the view limits of its position, turned by the rates
// of the person's look input. Rates arrive in the input's sense and are
// negated and capped first, so that a player's input cannot swing a head
// faster than a head turns.

#include "entities/view_pars.h"

struct CrewLookRates {
  float horizontal = 0.0f;
  float vertical = 0.0f;
};

// The input's rates negated, horizontal within -6 ... 6 and vertical
// within -4 ... 4 (radians per second); a rate that is no number is 0.
CrewLookRates ClampLookRates(float horizontal, float vertical);

class CrewHeadLook {
 public:
  // Turns the head by the rates for dt, within the limits' first view
  // mode.
  void Turn(CrewLookRates rates, float deltaT, const ViewPars& limits);
  // Sets the head to a heading (pitch 0) within the limits.
  void Face(float heading, const ViewPars& limits);

  float Heading() const { return heading_; }
  float Pitch() const { return pitch_; }

 private:
  float heading_ = 0.0f;
  float pitch_ = 0.0f;
};
