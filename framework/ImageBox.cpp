/*
 * Shows the selector's current choice as one picture from choiceImages, drawn by an image view
 * that covers the box.
 */
#include "ImageBox.h"

namespace torvix
{

ImageBox::ImageBox() : SelectorBox (0.01, true)
{
    addAndMakeVisible (imageView);
    // Clicks pass through the picture to the selector.
    imageView.setInterceptsMouseClicks (false, false);
}

ImageBox::~ImageBox() = default;

void ImageBox::resized()
{
    imageView.setBounds (getLocalBounds());
}

void ImageBox::showChoice (int position)
{
    // A position without a picture shows an empty image.
    imageView.setImage (juce::isPositiveAndBelow (position, choiceImages.size()) ? choiceImages.getReference (position)
                                                                                : juce::Image());
}

} // namespace torvix
