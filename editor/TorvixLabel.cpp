/*
 * Both handlers act only when onClick is set: entering then shows the pointing hand, and a press
 * calls it.
 */
#include "TorvixLabel.h"

void TorvixLabel::mouseEnter (const juce::MouseEvent&)
{
    if (onClick)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void TorvixLabel::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
