// Draws stylised pictures of the three recorded spaces: the domed hall with its oculus, the
// pillared Roman cistern and the large cistern with water. Each picture is a small 3D scene
// (lit, fogged polygons drawn far to near) seen from a fixed camera per shot, plus light
// shafts and water reflections. Pure drawing, deterministic; any thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace resgen
{
class SpacePainter
{
public:
    enum class Space { templeOfMercury, piscinaMirabilis, cisternone };

    /** modelA/modelB: the environment pictures of versions (A) and (B); background: the large
        picture behind the information panel; photo1..3: the panel's three photographs. */
    enum class Shot { modelA, modelB, background, photo1, photo2, photo3 };

    static juce::Image paint (Space space, Shot shot, int width, int height);
};
}
