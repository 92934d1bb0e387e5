#pragma once
// The optics zoom of a crew position: the field of view it is at and the
// limits of its current view, taken from that view's configuration.

#include "entities/view_pars.h"

struct OpticsZoom {
  float fov = 0.7f;
  float minFov = 0.7f;
  float maxFov = 0.7f;
  // While set, the zoom step drives the view to its strongest
  // magnification (a held "LockTarget").
  bool hold = false;

  void Reset() { *this = OpticsZoom{}; }
  // The view's initial field of view and its limits.
  void Init(const ViewPars& view) {
    fov = view.initFov;
    minFov = view.minFov;
    maxFov = view.maxFov;
  }
};
