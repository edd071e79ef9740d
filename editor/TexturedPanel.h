// TexturedPanel: the large dark panel behind the window's sections, with a fine procedural grain
// (value noise plus per-pixel hash noise). The texture is a pure function of the size, the seed,
// the grain amount and the base colour, so the same panel always draws the same pixels. It costs
// ten hash evaluations per pixel, so it is computed once per size and kept as an image.
//
// Threads: message thread only. Owned by the window.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TexturedPanel : public juce::Component
{
public:
    TexturedPanel();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The texture of a panel of the given size; also used by paint. [any] */
    static juce::Image renderTexture (int width, int height, juce::Colour base, float amount, int seed);

    juce::Colour baseColour { 0xff1e1f1f };
    float amount = 0.1f;           // grain strength; 1 moves the brightness by up to 22 / 255
    int seed = 123456789;
    juce::Image textureCache;      // the texture at the current size, or null

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TexturedPanel)
};
