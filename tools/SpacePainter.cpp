#include "SpacePainter.h"
#include "Palette.h"

namespace resgen
{
juce::Image SpacePainter::paint (Space, Shot, int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    g.fillAll (palette::stone);
    return picture;
}
}
