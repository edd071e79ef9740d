// initUI: everything below the top bar at the 1000 x 500 base size, in four sections (ROOM with
// the LFO, ENVIRONMENT, GESTURES, MASTER), bound to the parameters. It runs again after every
// picture refresh: children already present are only moved, captions are recreated, and the
// control lists, which initTopBar has just emptied, are filled again.

// The processor header goes first: it orders the JUCE modules so that X11's macros come last.
#include "QuirvaleProcessor.h"

#include "QuirvalePluginWindow.h"

namespace
{
// Frame count passed with every knob's image strip to the knob's setup.
constexpr int knobFrames = 129;
const juce::Colour sectionFill (0xff1e2020);
const juce::Colour sectionOuterOutline = juce::Colour (0xff373938).withAlpha (0.5f);

// One top-left position per screw, indexed in step with screws. Each screw is 12 x 12.
const juce::Point<int> screwPositions[QuirvalePluginWindow::screwCount] = {
    { 34, 50 },   { 256, 50 },  { 34, 283 },  { 256, 283 }, { 34, 304 },  { 256, 304 }, { 34, 483 },
    { 256, 483 }, { 276, 50 },  { 711, 50 },  { 276, 483 }, { 711, 483 }, { 732, 50 },  { 955, 50 },
    { 732, 323 }, { 955, 323 }, { 732, 344 }, { 955, 344 }, { 732, 483 }, { 955, 483 },
};

// Returns 0 when there is no parameter. Otherwise the parameter's value is clamped to 0–1.
float normalisedValue (const juce::AudioProcessorParameter* parameter)
{
    return parameter != nullptr ? juce::jlimit (0.0f, 1.0f, parameter->getValue()) : 0.0f;
}

// The frame's top is transparent so that the picture placed behind it shows through.
void styleSectionFrame (RoundedBoxWithSeparator& frame)
{
    frame.topFillColour = juce::Colours::transparentBlack;
    frame.innerOutlineColour = juce::Colours::black;
    frame.outerOutlineColour = sectionOuterOutline;
    frame.stripFillColour = sectionFill;
    frame.stripHeight = 20;
    frame.cornerSize = 4;
    frame.repaint();
}
} // namespace

// The order of these steps matters. createCaptions reads the frame and separator bounds set by the
// lay-out calls. bindKnobs walks the knobList that setUpKnob has just filled. restoreLocks needs
// the header buttons that createCaptions adds. styleCaptions styles the labels that createCaptions
// has just made.
void QuirvalePluginWindow::initUI()
{
    layOutFrame();
    layOutRoom();
    layOutEnvironment();
    layOutGestures();
    layOutMaster();
    bindKnobs();
    createCaptions();

    // Now that every control is in a list, the section headers' buttons included. At once, so a
    // lock chosen right after a layout pass is never overwritten by a late restore.
    restoreLocks();

    // Every pass reapplies the processor's left-handed flag to each listed control.
    for (auto* knob : knobList)
        knob->setLeftHandedMouse (quirvaleProcessor->leftHandedMouse);

    for (auto* button : buttonList)
        button->setLeftHandedMouse (quirvaleProcessor->leftHandedMouse);

    styleCaptions();

    // Always on top, so the captions, which every pass makes anew, stay below it.
    addChildComponent (dragOverlay);
    // These bounds cover the gesture column from x 729 to 973 and from y 44 to 338. The bottom
    // edge matches horizontalSeparators[1], which sits at y 338.
    dragOverlay.setBounds (729, 44, 244, 294);
    // When a covering panel closes, the overlay reappears if the last drag position was still over
    // the section.
    dragOverlay.onUncovered = [this] { showDropOverlay (fileDragOverSection); };
}

void QuirvalePluginWindow::layOutFrame()
{
    addAndMakeVisible (verticalSeparators[0]);
    verticalSeparators[0].setBounds (272, 45, 3, 454);
    addAndMakeVisible (verticalSeparators[1]);
    verticalSeparators[1].setBounds (727, 45, 3, 454);
    addAndMakeVisible (horizontalSeparators[0]);
    horizontalSeparators[0].setBounds (29, 298, 243, 3);
    addAndMakeVisible (horizontalSeparators[1]);
    horizontalSeparators[1].setBounds (728, 338, 243, 3);

    for (size_t i = 0; i < screws.size(); ++i)
    {
        auto& screw = screws[i];
        addAndMakeVisible (screw);
        screw.setBounds (screwPositions[i].x, screwPositions[i].y, 12, 12);
        // Each pass gives each screw a new random angle in the range 0 to 2π.
        screw.angle = windowRandom.nextFloat() * 6.2831855f;
        screw.repaint();
    }
}

void QuirvalePluginWindow::setUpKnob (torvix::TorvixKnob& knob, juce::AudioProcessorParameter* parameter,
                                      const juce::Image& strip, int x, int y)
{
    knob.setup (parameter, strip, knobFrames, x, y, juce::Slider::RotaryHorizontalVerticalDrag);
    // Joining knobList is what gets the knob bound in bindKnobs, and it also brings the knob under
    // the lock and left-handed handling.
    knobList.add (&knob);
    addAndMakeVisible (knob);
}

void QuirvalePluginWindow::layOutRoom()
{
    auto& processor = *quirvaleProcessor;
    auto& params = processor.params;
    auto& shared = *processor.sharedData;

    addAndMakeVisible (xyFrame);
    xyFrame.setBounds (50, 80, 201, 126);
    xyFrame.fillColour = sectionFill;
    xyFrame.innerOutlineColour = juce::Colours::black;
    xyFrame.outerOutlineColour = sectionOuterOutline;
    xyFrame.cornerSize = 4;
    xyFrame.repaint();

    addAndMakeVisible (xyPad);
    // The pad sits 2 pixels inside the frame on the left and top, and it is 5 pixels shorter than
    // the frame.
    xyPad.setBounds (xyFrame.getX() + 2, xyFrame.getY() + 2, xyFrame.getWidth() - 4, xyFrame.getHeight() - 5);
    xyPad.onChange = [this] { xyPadChanged(); };
    showParametersOnPad (false);

    const int morphX = xyFrame.getX() + 7;
    const int morphY = xyFrame.getBottom() + 6;
    setUpKnob (morphKnob, params.morph, shared.smallKnobBlue, morphX, morphY);
    setUpKnob (widthKnob, params.stereoWidth, shared.smallKnobBlue, morphX + 130, morphY);

    // The switch goes into buttonList so that bindKnobs attaches it and the lock code reaches it.
    buttonList.add (&midSideSwitch);
    addAndMakeVisible (midSideSwitch);
    midSideSwitch.setup (params.midSide, morphX + 75, morphY + 14, 38, 21);
    midSideSwitch.setColours (juce::Colour (0xffc7bcab), juce::Colour (0xff8f9f6e), juce::Colour (0xff181819));

    addAndMakeVisible (midSideLink);
    midSideLink.setBounds (morphX + 55, morphY + 53, 40, 18);

    const int rateX = xyFrame.getX() + 16;
    const int rateY = xyFrame.getY() + 256;
    setUpKnob (lfoXRateKnob, params.lfoXRate, shared.smallKnobGreen, rateX, rateY);
    setUpKnob (lfoYRateKnob, params.lfoYRate, shared.smallKnobGreen, rateX + 109, rateY);

    // Setting a knob up resets its range, so the steps are set anew on every pass.
    lfoSyncShown = -1;
    updateRateKnobSteps();

    for (int i = 0; i < 2; ++i)
    {
        auto& link = lfoRateLinks[(size_t) i];
        addAndMakeVisible (link);
        link.setBounds (rateX + 109 * i + 1, rateY + 66, 57, 18);
    }

    const int amountY = rateY + 83;
    setUpKnob (lfoXKnob, params.lfoX, shared.tinyKnobGreen, rateX - 20, amountY);
    setUpKnob (lfoMorphKnob, params.lfoMorph, shared.tinyKnobGreen, rateX + 32, amountY);
    setUpKnob (lfoYKnob, params.lfoY, shared.tinyKnobGreen, rateX + 109 - 20, amountY);
    setUpKnob (lfoWidthKnob, params.lfoWidth, shared.tinyKnobGreen, rateX + 109 + 32, amountY);
}

void QuirvalePluginWindow::updateRateKnobSteps()
{
    const auto& params = quirvaleProcessor->params;
    // Sync counts as on when its normalised value is 0.5 or more. When there is no sync parameter,
    // sync counts as off.
    const int syncOn = params.lfoSync != nullptr && params.lfoSync->getValue() >= 0.5f ? 1 : 0;

    // The ranges are only reset when the sync state differs from the one last applied.
    if (syncOn == lfoSyncShown)
        return;

    lfoSyncShown = syncOn;

    // In sync mode the rates are 25 note values; free rates move continuously.
    const auto stepFor = [syncOn] (const juce::AudioProcessorParameter* rate)
    {
        // 0.04 is 1/25, one step per note value. A free rate uses one step per parameter step; for
        // example, 1000 steps give 0.001. jmax keeps a parameter that reports zero steps from
        // dividing by zero.
        return syncOn != 0 ? 0.04 : 1.0 / (double) juce::jmax (1, rate->getNumSteps());
    };

    lfoXRateKnob.setKnobRange (0.0, 1.0, stepFor (params.lfoXRate));
    lfoYRateKnob.setKnobRange (0.0, 1.0, stepFor (params.lfoYRate));
}

// The items are cleared first so that a second pass does not add them twice. Item ids are i + 1
// because a JUCE ComboBox reserves id 0. An index with no matching picture gets an empty image.
void QuirvalePluginWindow::setUpEnvironmentBox (torvix::TorvixBox& box, bool withPictures, juce::Rectangle<int> bounds)
{
    auto& processor = *quirvaleProcessor;
    auto* environment = processor.params.environment;
    const auto& pictures = processor.sharedData->environmentPictures;

    boxList.add (&box);
    addAndMakeVisible (box);
    box.clearItems (juce::dontSendNotification);

    for (int i = 0; i < processor.environmentCount; ++i)
    {
        const auto picture = withPictures && juce::isPositiveAndBelow (i, (int) pictures.size()) ? pictures[(size_t) i]
                                                                                              : juce::Image();
        box.addItemWithImage (environment->choices[i], i + 1, picture, false);
    }

    box.setup (environment, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
    box.attachParameter (this, this);
    box.setLookAndFeel (processor.lookAndFeel.get());
    box.applyLookAndFeel();
}

void QuirvalePluginWindow::layOutEnvironment()
{
    auto& processor = *quirvaleProcessor;
    auto& params = processor.params;
    auto& shared = *processor.sharedData;

    addAndMakeVisible (environmentFrame);
    environmentFrame.setBounds (294, xyFrame.getY(), 411, 294);
    styleSectionFrame (environmentFrame);

    // The picture box fills the frame's transparent upper area, which frames it from in front.
    const auto frame = environmentFrame.getBounds();
    // The picture box fills the frame inside a 1-pixel border and stops 22 pixels short of the
    // bottom, where the text box sits.
    setUpEnvironmentBox (environmentPictureBox, true, { frame.getX() + 1, frame.getY() + 1, frame.getWidth() - 2,
                                                        frame.getHeight() - 22 });
    // Bringing the frame in front of the picture box lets the frame's outline draw over the
    // picture.
    environmentFrame.toFront (false);

    setUpEnvironmentBox (environmentTextBox, false, { frame.getX() + 2, frame.getBottom() - 23, frame.getWidth() - 5, 22 });
    environmentTextBox.setShowArrow (true, true, -1);
    environmentTextBox.setLookAndFeel (processor.lookAndFeel.get());
    environmentTextBox.applyLookAndFeel();
    environmentTextBox.toFront (false);

    const int shapingY = 385;
    const int tiltX = environmentFrame.getX() + 15;
    setUpKnob (tiltKnob, params.tiltEq, shared.bigKnobBlue, tiltX, shapingY);
    setUpKnob (preDelayKnob, params.preDelay, shared.bigKnobBlue, tiltX + 100, shapingY);
    setUpKnob (erKnob, params.er, shared.bigKnobBlue, tiltX + 200, shapingY);
    setUpKnob (decayKnob, params.decay, shared.bigKnobBlue, tiltX + 300, shapingY);
}

// When the selected entry exists, its picture is shown. Otherwise the processor's own
// gesturePicture is shown, which includes the case where there is no parameter and the index is
// −1. The index shown is recorded, and the processor's change flag is cleared.
void QuirvalePluginWindow::showGesturePicture()
{
    auto& processor = *quirvaleProcessor;
    const auto* gestureType = processor.params.gestureType;
    const int index = gestureType != nullptr ? gestureType->getIndex() : -1;

    gesturePictureIndex = index;

    if (juce::isPositiveAndBelow (index, processor.gestureEntries.size()))
        gesturePicture.setImage (processor.gestureEntries.getReference (index).picture);
    else
        gesturePicture.setImage (processor.gesturePicture);

    processor.gesturePictureChanged = false;
}

void QuirvalePluginWindow::layOutGestures()
{
    auto& processor = *quirvaleProcessor;
    auto& params = processor.params;
    auto& shared = *processor.sharedData;

    addAndMakeVisible (gestureFrame);
    gestureFrame.setBounds (749, xyFrame.getY(), 201, 154);
    styleSectionFrame (gestureFrame);

    addAndMakeVisible (gesturePicture);
    gesturePicture.setBounds (gestureFrame.getX() + 1, gestureFrame.getY() + 1, gestureFrame.getWidth() - 2,
                              gestureFrame.getHeight() - 22);
    showGesturePicture();
    // The picture passes its mouse events on to gestureBox.
    gesturePicture.addMouseListener (&gestureBox, true);   // a press on the picture opens the box
    gestureFrame.toFront (false);

    boxList.add (&gestureBox);
    addAndMakeVisible (gestureBox);
    fillGestureBox();
    gestureBox.setup (params.gestureType, gestureFrame.getX() + 2, gestureFrame.getBottom() - 23,
                      gestureFrame.getWidth() - 5, 22);
    gestureBox.attachParameter (this, this);
    gestureBox.setShowArrow (true, true, -1);
    gestureBox.setLookAndFeel (processor.lookAndFeel.get());
    gestureBox.applyLookAndFeel();

    const int gestureKnobY = gestureFrame.getY() + 165;
    setUpKnob (gestureMixKnob, params.gestureMix, shared.smallKnobGreen, gestureFrame.getX() + 22, gestureKnobY);
    setUpKnob (gestureCompressorKnob, params.gestureCompressor, shared.smallKnobGreen, gestureFrame.getX() + 120,
               gestureKnobY);

    // The overlay covers the picture whenever gestures are switched off, that is, when the
    // normalised value is below 0.5.
    addAndMakeVisible (gestureDisabledOverlay);
    gestureDisabledOverlay.setBounds (gesturePicture.getBounds());
    gestureDisabledOverlay.toFront (false);
    gestureDisabledOverlay.setVisible (normalisedValue (params.gestureEnable) < 0.5f);
    // Raising the box after the overlay keeps the box above it, so the box can still be seen and
    // clicked.
    gestureBox.toFront (false);
}

void QuirvalePluginWindow::layOutMaster()
{
    auto& params = quirvaleProcessor->params;
    auto& shared = *quirvaleProcessor->sharedData;

    const int dryX = gestureFrame.getX() + 11;
    setUpKnob (dryKnob, params.dry, shared.bigKnobOrange, dryX, 385);
    setUpKnob (wetKnob, params.wet, shared.bigKnobOrange, dryX + 100, 385);
}

// Every knob is attached here with the window as both of its listeners. Buttons already in
// buttonList at this point are attached too. The header buttons join the list later and attach
// themselves.
void QuirvalePluginWindow::bindKnobs()
{
    for (auto* knob : knobList)
    {
        knob->setValueDisplayMode (2, this);
        knob->attachParameter (this, this);
        knob->setPopupPlacement (2);
        knob->setBubbleOpacity (0.95f);
        knob->setSizeMode (2);
        knob->setBubbleOffset (0, -7);
    }

    for (auto* button : buttonList)
        button->attachParameter (this, this);
}

// Item ids are the entries' own index values. Clearing first keeps repeated fills from stacking
// items.
void QuirvalePluginWindow::fillGestureBox()
{
    const auto& processor = *quirvaleProcessor;
    gestureBox.clearItems (juce::dontSendNotification);

    // Groups first, each as a sub-menu; a group name matches its entries ignoring case.
    for (const auto& group : processor.gestureCategories)
    {
        // An empty group name is skipped, and so is a group with no matching entries, so no empty
        // sub-menu appears.
        if (group.isEmpty())
            continue;

        juce::PopupMenu subMenu;

        for (const auto& entry : processor.gestureEntries)
            if (entry.text.equalsIgnoreCase (group))
                subMenu.addItem (entry.index, entry.name, true, false);

        if (subMenu.getNumItems() > 0)
            gestureBox.getRootMenu()->addSubMenu (group, subMenu, true);
    }

    // Then the files lying directly in the samples folder.
    for (const auto& entry : processor.gestureEntries)
        if (entry.text.isEmpty())
            gestureBox.addItemWithImage (entry.name, entry.index, {}, false);
}
