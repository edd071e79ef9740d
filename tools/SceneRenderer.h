// Renders a Scene with a depth buffer, per-pixel lighting and procedural stone and plaster
// textures, supersampled for clean edges. Pure function of its inputs (deterministic); any
// thread, no shared state.
#pragma once

#include "Scene.h"

namespace resgen
{
class SceneRenderer
{
public:
    /** The scene as the camera sees it, at the camera's width x height. Pixels that no surface
        covers are transparent, edges partly so. With `mirrored` the scene is reflected in the
        plane y = 0 (what still water shows), faces lying in that plane left out.
        `oversampling` is the number of samples per pixel along each axis. */
    static juce::Image render (const Scene& scene, const Camera& camera, bool mirrored, int oversampling = 2);

    /** Stretches the picture's tonal range: the darkest and brightest fractions of a percent
        are mapped near black and white, with a gentle lift of the mid-tones. */
    static void stretchLevels (juce::Image& picture, float lowFraction, float highFraction, float gamma);
};
}
