/*
 * Paints through RoundedBox::paintBox with this box's size and colours, so equal settings give the
 * same look as RoundedBox.
 */
#include "TorvixTopBox.h"

#include "RoundedBox.h"

namespace torvix
{

TorvixTopBox::TorvixTopBox()
{
    setInterceptsMouseClicks (false, false);
}

void TorvixTopBox::paint (juce::Graphics& g)
{
    RoundedBox::paintBox (g, (float) getWidth(), (float) getHeight(), cornerSize,
                          fillColour, innerOutlineColour, outerOutlineColour);
}

} // namespace torvix
