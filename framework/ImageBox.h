// ImageBox: a selector that shows its choice as a picture covering the box (SelectorBox). All
// lock features start off; with random lock enabled it answers the random-lock menu ids.
// [message]
#pragma once

#include "SelectorBox.h"

namespace torvix
{

class ImageBox : public SelectorBox
{
public:
    ImageBox();
    ~ImageBox() override;

    /** One picture per position. */
    void setChoiceImages (const juce::Array<juce::Image>& images) { choiceImages = images; }

    void resized() override;

    juce::Array<juce::Image> choiceImages;
    juce::ImageComponent imageView;

protected:
    void showChoice (int position) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageBox)
};

} // namespace torvix
