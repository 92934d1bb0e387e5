#pragma once
// The face budget of a drawn frame as one level-of-detail factor: a face
// budget of a model is its projected area times the factor.

// The factor for a scene complexity (faces a frame may draw): the low
// factor at or below 200,000 faces, 0.3 at or above 1,000,000, linear in
// between. The low factor is 0.1 over the far factor, at least 0.03 and at
// most 0.3.
float ComplexityLodFactor(float sceneComplexity, float lodFarFactor);
// The low end of that range.
float LowComplexityLodFactor(float lodFarFactor);
