/*
 * Implements the parts of TorvixKnob that bind a parameter, size the component, convert between
 * values and text, build the context menu and paint the face. bindParameter runs first: it sets
 * range, value, lock flags and title; setFilmstrip or setStyle then fixes frameWidth and
 * frameHeight, and setPosition or layoutKnob derives the bounds from them divided by imageScale.
 * Two render modes share one drawing path: mode 0 copies one frame of a filmstrip image, mode 1
 * draws a vector face from a KnobStyle. valueDisplayMode decides whether a label sits under the
 * face (0), a popup shows the value (1, 2), the knob is disabled (3) or edit-value is turned off
 * (4).
 */
#include "TorvixKnob.h"

#include "PopupDisplayComponent.h"
#include "TorvixBubbleEditValueKnob.h"
#include "TorvixBubbleKnob.h"
#include "VectorKnobFace.h"

// The knob's implementation is split by responsibility: binding, layout, value, menu and painting
// here; the bubbles in TorvixKnobBubbles.cpp; mouse and label in TorvixKnobMouse.cpp.

#include <cmath>

namespace torvix
{

namespace
{
bool isLinear (juce::Slider::SliderStyle sliderStyle)
{
    return sliderStyle == juce::Slider::LinearHorizontal || sliderStyle == juce::Slider::LinearVertical;
}

// Separates numeric input from pure words in parseValueText.
bool containsDigit (const juce::String& text)
{
    return text.containsAnyOf ("0123456789");
}
} // namespace

TorvixKnob::TorvixKnob (const juce::String& componentName)
    : juce::Slider (componentName),
      ControlProtocol (static_cast<juce::Component&> (*this))
{
    // The font only names a family; deriveDrawingFont turns it into a font that carries the
    // typeface of this knob's look-and-feel for painting.
    valueFont = juce::Font ("TorvixKnob", 14.0f, juce::Font::plain);
    deriveDrawingFont (true);
    label.setFont (valueFont);
}

TorvixKnob::~TorvixKnob()
{
    // Look-and-feel pointers are cleared and the bubbles and popup destroyed while the rest of the
    // knob still exists; the label listeners are removed only when labelListening records that
    // they were added.
    menu.setLookAndFeel (nullptr);
    label.setLookAndFeel (nullptr);
    editValueBubble.reset();
    bubbleKnob.reset();
    popupDisplay.reset();

    if (labelListening)
    {
        label.removeListener (this);
        label.removeMouseListener (this);
    }
}

//==================================================================================================
// Binding and layout

void TorvixKnob::setup (juce::AudioProcessorParameter* parameterToUse, const juce::Image& strip, int numFrames,
                        int x, int y, SliderStyle sliderStyle)
{
    // Binding resets range and value; the picture is installed afterwards by setFilmstrip, which
    // recomputes the frame sizes that setPosition needs.
    bindParameter (parameterToUse, sliderStyle);

    renderMode = 0;
    imageWidth = juce::jmax (1, filmstrip.getWidth());
    imageHeight = juce::jmax (1, filmstrip.getHeight());
    recomputeFrameSizes();
    repaint();

    setFilmstrip (strip, numFrames, false);

    // A label gap exists only when the value is shown in the label under the face.
    labelGap = valueDisplayMode == 0 ? 10.0f : 0.0f;
    setPosition (x, y, 0, 0.0f, labelGap);
    applyDragSensitivity (sliderStyle);
}

void TorvixKnob::setFilmstrip (const juce::Image& strip, int numFrames, bool framesSideBySide)
{
    filmstrip = strip;
    frameCount = numFrames;
    horizontalStrip = framesSideBySide;
    // lastFrame is the highest frame index, 0 for an empty or single-frame strip.
    lastFrame = juce::jmax (0, frameCount - 1);
    imageWidth = juce::jmax (1, filmstrip.getWidth());
    imageHeight = juce::jmax (1, filmstrip.getHeight());
    recomputeFrameSizes();

    // The other display modes show the value elsewhere, so the label is hidden.
    if (valueDisplayMode != 0)
        label.setVisible (false);
    else
        attachLabel();

    layoutKnob();
    repaint();
}

void TorvixKnob::bindParameter (juce::AudioProcessorParameter* parameterToUse, SliderStyle sliderStyle)
{
    parameter = parameterToUse;
    nameText = parameter != nullptr ? parameter->getName (50) : juce::String();
    refreshLabelText();

    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (sliderStyle);
    parameterLockEnabled = parameterLocked = false;
    randomLockEnabled = randomLocked = false;
    editValueEnabled = false;
    lockIcon.setVisible (false);

    if (parameter != nullptr)
    {
        const auto steps = parameter->getNumSteps();
        // Discrete parameters snap to their steps: 5 steps give an interval of 0.25 on the
        // normalised 0..1 range; continuous ones leave the interval at 0.
        const auto interval = parameter->isDiscrete() && steps > 1 ? 1.0 / (steps - 1) : 0.0;
        setRange (0.0, 1.0, interval);
        rangeSpan = 1.0;
        setValue (parameter->getValue(), juce::dontSendNotification);
        refreshLabelText();
        // Alt-double-click returns the knob to the parameter's default.
        setDoubleClickReturnValue (true, parameter->getDefaultValue(), juce::ModifierKeys::altModifier);

        // Display mode 3 gets no locks and no edit-value item.
        if (valueDisplayMode != 3)
        {
            parameterLockEnabled = editValueEnabled = randomLockEnabled = true;
            updateLockIconVisibility();
        }

        setTitle (parameter->getName (50));
    }
    else
    {
        // Without a parameter the knob still works on 0..1 in thousandths and starts centred.
        setRange (0.0, 1.0, 0.001);
        rangeSpan = 1.0;
        setValue (0.5, juce::dontSendNotification);
        refreshLabelText();
        setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
        setTitle ({});
    }

    lockIcon.setVisible (false);
}

void TorvixKnob::attachParameter (juce::Slider::Listener* sliderListener, juce::ActionListener* actionListener)
{
    if (sliderListener != nullptr)
        addListener (sliderListener);

    if (actionListener != nullptr)
        addActionListener (actionListener);
}

void TorvixKnob::setValueDisplayMode (int mode, juce::Component* parent)
{
    valueDisplayMode = mode;

    switch (mode)
    {
        case 0:
            attachLabel();
            label.setBounds ((int) labelX, frameHeight + (int) labelGap, getWidth(), labelHeight);
            break;

        case 1:
        case 2:
            label.setVisible (false);
            popupParent = parent;
            popupInParent = true;
            popupDistance = 10;
            // Modes 1 and 2 differ only in the popup arrow: 15 pixels for mode 1, -1 for mode 2.
            popupArrowLength = mode == 1 ? 15 : -1;
            break;

        case 3:
            label.setVisible (false);
            popupParent = nullptr;
            setEnabled (false);
            break;

        case 4:
            popupParent = nullptr;
            popupInParent = false;
            editValueEnabled = false;
            break;

        default:
            break;
    }
}

void TorvixKnob::setSizeMode (int scale)
{
    // Out-of-range scales are clamped here: 5 becomes 3 and 0 becomes 1.
    imageScale = juce::jlimit (1, 3, scale);

    // Vector frames are rebuilt from style.size times the scale; filmstrip frames come from the
    // image itself.
    if (renderMode == 1)
        applyVectorFrameSize();
    else
        recomputeFrameSizes();

    layoutKnob();
    attachLockIcon (true);
    lockIcon.setAlwaysOnTop (true);
}

void TorvixKnob::setKnobRange (double minimum, double maximum, double interval)
{
    setRange (minimum, maximum, interval);
    // rangeSpan is kept beside the slider range; getFrameIndex treats a span of 0 as having no
    // frames to step through.
    rangeSpan = maximum - minimum;
}

void TorvixKnob::setPosition (int x, int y, int margin, float newLabelX, float newLabelGap)
{
    if (valueDisplayMode == 0)
    {
        // The margin is stored as half per side and layoutKnob doubles it back. Example: 96 by 96
        // frames, margin 8, imageScale 2, labelGap 10 give a width of (96 + 8) / 2 = 52 and a
        // height of 53 plus labelHeight.
        sideMargin = (float) margin * 0.5f;
        labelX = newLabelX;
        labelGap = newLabelGap;
        setBounds (x, y, (frameWidth + margin) / imageScale, (int) ((frameHeight + labelGap) / (float) imageScale) + labelHeight);
        placeLabel (labelX);
    }
    else
    {
        setBounds (x, y, juce::roundToInt ((float) frameWidth / (float) imageScale),
                   juce::roundToInt ((float) frameHeight / (float) imageScale));
    }
}

void TorvixKnob::recomputeFrameSizes()
{
    // A missing image or zero frames zeroes every size, so painting and frame lookup do nothing.
    if (! filmstrip.isValid() || frameCount <= 0)
    {
        frameWidth = frameHeight = 0;
        frameCount = lastFrame = 0;
        return;
    }

    if (horizontalStrip)
    {
        // Integer division: a 640-pixel strip of 10 side-by-side frames gives 64-pixel frames; any
        // leftover columns are never drawn.
        frameWidth = filmstrip.getWidth() / frameCount;
        frameHeight = filmstrip.getHeight();
    }
    else
    {
        frameWidth = filmstrip.getWidth();
        frameHeight = filmstrip.getHeight() / frameCount;
    }
}

void TorvixKnob::layoutKnob()
{
    // Nothing is laid out before the knob has a size or a parent, so setters may run before setup.
    if (getWidth() == 0 && getHeight() == 0 && getParentComponent() == nullptr)
        return;

    if (valueDisplayMode != 0)
    {
        setBounds (getX(), getY(), juce::roundToInt ((float) frameWidth / (float) imageScale),
                   juce::roundToInt ((float) frameHeight / (float) imageScale));
        return;
    }

    const auto width = (frameWidth + juce::roundToInt (2.0f * sideMargin)) / imageScale;
    const auto height = (int) ((frameHeight + labelGap) / (float) imageScale) + labelHeight;
    setBounds (getX(), getY(), width, height);
    placeLabel (labelX);
}

void TorvixKnob::placeLabel (float x)
{
    label.setBounds ((int) x, (frameHeight + 6) / imageScale, getWidth(), labelHeight);
}

void TorvixKnob::applyVectorFrameSize()
{
    // Vector faces are square: style.size 48 at scale 2 gives 96 image pixels, which setPosition
    // divides back to 48.
    frameWidth = frameHeight = juce::jmax (1, style.size * imageScale);
    imageWidth = frameWidth;
    imageHeight = frameHeight;
}

void TorvixKnob::applyDragSensitivity (SliderStyle sliderStyle)
{
    if (! isLinear (sliderStyle))
        return;

    const auto extent = sliderStyle == LinearHorizontal ? getWidth() : getHeight();
    // Example: a 200-pixel horizontal slider needs 100 pixels of drag for its full range; short
    // sliders never go below 8.
    setMouseDragSensitivity (juce::jmax (8, extent / 2));
}

void TorvixKnob::setStyle (const KnobStyle& newStyle, bool relayout)
{
    style = newStyle;
    // Choosing a style switches to vector drawing until setup installs a filmstrip again.
    renderMode = 1;
    applyVectorFrameSize();

    if (valueDisplayMode == 0)
        attachLabel();
    else
        label.setVisible (false);

    if (relayout)
        layoutKnob();

    repaint();
}

void TorvixKnob::setVectorSize (int size, bool relayout)
{
    // Sizes of 0 or less are ignored; smaller positive sizes are raised to 16.
    if (size <= 0)
        return;

    auto resized = style;
    resized.size = juce::jmax (size, 16);
    setStyle (resized, relayout);
}

void TorvixKnob::setupVector (juce::AudioProcessorParameter* parameterToUse, int x, int y, int size,
                              SliderStyle sliderStyle, const KnobStyle& templateStyle)
{
    bindParameter (parameterToUse, sliderStyle);

    auto copy = templateStyle;
    // A size below 1 keeps the template's own size.
    if (size >= 1)
        copy.size = juce::jmax (size, 16);

    setStyle (copy, false);
    labelGap = valueDisplayMode == 0 ? 10.0f : 0.0f;
    setPosition (x, y, 0, 0.0f, labelGap);
    applyDragSensitivity (sliderStyle);
}

juce::Rectangle<float> TorvixKnob::getFaceArea() const
{
    // A filmstrip face is exactly one frame at the present scale; a vector face fills the bounds
    // minus the side margins and, in mode 0, the label strip.
    if (renderMode != 1)
        return { sideMargin, 0.0f, (float) (frameWidth / imageScale), (float) (frameHeight / imageScale) };

    const auto labelPart = valueDisplayMode == 0 ? (float) labelHeight + labelGap / (float) imageScale : 0.0f;
    return { sideMargin, 0.0f,
             juce::jmax (0.0f, (float) getWidth() - 2.0f * sideMargin),
             juce::jmax (0.0f, (float) getHeight() - labelPart) };
}

//==================================================================================================
// Parameter and value

void TorvixKnob::syncFromParameter()
{
    // While the mouse is down the user's drag wins over the parameter's value.
    if (parameter == nullptr || mouseIsDown)
        return;

    const auto value = (double) parameter->getValue();

    if (value != getValue())
    {
        setValue (value, juce::dontSendNotification);
        refreshLabelText();
    }
}

void TorvixKnob::setValueAndRefreshText (double newValue, juce::NotificationType notification)
{
    setValue (newValue, notification);
    refreshLabelText();
}

std::optional<float> TorvixKnob::parseValueText (const juce::AudioProcessorParameter& parameter, const juce::String& rawText)
{
    const auto text = rawText.trim();

    if (text.isEmpty())
        return std::nullopt;

    // Boolean parameters are discrete too, but are parsed below so that words such as yes and off
    // work.
    if (parameter.isDiscrete() && ! parameter.isBoolean())
    {
        // A choice: the text must name one of the items.
        const auto steps = parameter.getNumSteps();

        for (int i = 0; i < steps; ++i)
        {
            // Example: 3 steps give the candidates 0, 0.5 and 1; the first item whose text
            // matches, ignoring case, wins.
            const auto normalised = steps > 1 ? (float) i / (float) (steps - 1) : 0.0f;

            if (parameter.getText (normalised, 1024).trim().equalsIgnoreCase (text))
                return normalised;
        }

        return std::nullopt;
    }

    const auto value = parameter.getValueForText (text);

    if (! std::isfinite (value))
        return std::nullopt;

    // Text containing a digit is taken as getValueForText reads it, clamped to the normalised
    // range.
    if (containsDigit (text))
        return juce::jlimit (0.0f, 1.0f, value);

    // Without a number, only the parameter's own words count ("off", "mono", "Center", "-inf").
    if (parameter.getText (value, 1024).trim().equalsIgnoreCase (text))
        return value;

    if (parameter.isBoolean())
    {
        static const juce::StringArray words { "on", "yes", "true", "enable", "enabled",
                                               "off", "no", "false", "disable", "disabled" };
        // A boolean also accepts the common on and off words, or the text of the opposite state;
        // either way the value from getValueForText is returned.
        if (words.contains (text, true) || parameter.getText (1.0f - value, 1024).trim().equalsIgnoreCase (text))
            return value;
    }

    return std::nullopt;
}

int TorvixKnob::getFrameIndex (double proportion) const noexcept
{
    // Stays on frame 0 for an empty range or a single-frame strip.
    if (rangeSpan == 0.0 || lastFrame == 0)
        return 0;

    const auto p = juce::jlimit (0.0, 1.0, proportion);
    // Example: 64 frames and proportion 0.5 give floor(31.5) = 31; the tiny epsilon lets a product
    // that falls just short of a whole number through rounding error reach it.
    const auto index = (int) std::floor ((double) lastFrame * p + 0.000001);
    return juce::jlimit (0, lastFrame, index);
}

juce::String TorvixKnob::getTextFromValue (double value)
{
    if (parameter == nullptr)
        return "na";

    const auto text = parameter->getText ((float) value, 4);
    // With prefixName the value text is preceded by the parameter name and a colon.
    return prefixName ? parameter->getName (50) + ": " + text : text;
}

//==================================================================================================
// Settings

void TorvixKnob::setShowNameWhenIdle (bool shouldShow)
{
    showNameWhenIdle = shouldShow;
    label.setText (showNameWhenIdle ? nameText : getTextFromValue (getValue()), juce::dontSendNotification);
}

void TorvixKnob::setNameText (const juce::String& text)
{
    nameText = text;

    if (showNameWhenIdle)
        label.setText (nameText, juce::dontSendNotification);
}

void TorvixKnob::setLabelTextColour (juce::Colour colour)
{
    label.setColour (juce::Label::textColourId, colour);
}

void TorvixKnob::setLabelGlow (float radius, juce::Colour colour)
{
    // Each call replaces the previous effect; the label keeps only a pointer, so the knob owns it.
    labelGlow = std::make_unique<juce::GlowEffect>();
    labelGlow->setGlowProperties (radius, colour);
    label.setComponentEffect (labelGlow.get());
}

void TorvixKnob::setLabelEditable (bool editable)
{
    // Only double-click opens the editor; a single click never does.
    label.setEditable (false, editable, false);
}

void TorvixKnob::setValueFont (const juce::Font& font)
{
    valueFont = font;
    label.setFont (valueFont);
    deriveDrawingFont (true);
}

void TorvixKnob::stepFrame (bool forwards)
{
    if (lastFrame <= 0)
        return;

    // One step moves by one frame: range 0..1 with 64 frames steps by 1/63, and listeners are
    // notified synchronously.
    const auto step = (getMaximum() - getMinimum()) / lastFrame;
    setValueAndRefreshText (getValue() + (forwards ? step : -step), juce::sendNotificationSync);
}

//==================================================================================================
// Menu and locks

void TorvixKnob::openMenu()
{
    rebuildMenu();
    showMenu();
}

void TorvixKnob::rebuildMenu()
{
    menu.clear();

    if (editValueEnabled)
    {
        menu.addItem (editValueItemId, juce::translate ("Edit Value"));

        // With only edit-value available the menu ends after that item, with no trailing
        // separator.
        if (! (midiLearnEnabled || parameterLockEnabled))
            return;

        menu.addSeparator();
    }

    if (midiLearnEnabled)
    {
        juce::PopupMenu learnItems;
        addMidiLearnItems (learnItems);
        menu.addSubMenu (juce::translate ("MIDI Learn"), learnItems);
        menu.addSeparator();
    }

    if (parameterLockEnabled)
    {
        juce::PopupMenu lockItems;
        addLockItems (lockItems);
        menu.addSubMenu (juce::translate ("Parameter Lock"), lockItems);
    }
}

void TorvixKnob::handleMenuResult (int itemId)
{
    // Edit Value is handled here; every other id goes to ControlProtocol.
    if (itemId == editValueItemId)
        openValueEditor();
    else
        ControlProtocol::handleMenuResult (itemId);
}

void TorvixKnob::setMidiLearnCC (int cc)
{
    midiCC = cc;
    // -1 means no controller; the menu is rebuilt so its MIDI items match the new state.
    midiLearnState = cc == -1 ? midiIdle : midiLearned;
    rebuildMenu();
}

void TorvixKnob::setLockIconPosition (int x, int y)
{
    // Coordinates are relative to the knob; when the badge sits in another parent they are offset
    // by the knob's position.
    if (lockIcon.getParentComponent() == this)
        lockIcon.setTopLeftPosition (x, y);
    else
        lockIcon.setTopLeftPosition (getX() + x, getY() + y);
}

//==================================================================================================
// Appearance

void TorvixKnob::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    refreshMenuLookAndFeel();
    deriveDrawingFont (true);
}

void TorvixKnob::deriveDrawingFont (bool always)
{
    // A font that only names "TorvixKnob" would be resolved by JUCE's default look-and-feel when
    // drawn, not by the one this knob uses: the typeface is taken from ours and kept in the font.
    const auto bold = valueFont.boldened();
    const auto typeface = getLookAndFeel().getTypefaceForFont (bold);

    // With always false the font is rebuilt only when the look-and-feel now resolves a different
    // typeface.
    if (! always && drawingFont.getTypefacePtr() == typeface)
        return;

    drawingFont = juce::Font (typeface).withHeight (bold.getHeight());
    drawingFontHeight = -1.0f;
}

void TorvixKnob::paint (juce::Graphics& g)
{
    const auto area = getFaceArea();
    auto proportion = 0.0;

    // An empty or inverted range paints at proportion 0.
    if (getMaximum() > getMinimum())
        proportion = juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));

    drawKnob (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), (float) proportion);
}

void TorvixKnob::drawKnob (juce::Graphics& g, float x, float y, float width, float height, float proportion)
{
    if (renderMode == 1)
    {
        auto faceStyle = style;

        // Hover or drag brightens accent and pointer slightly on a copy, leaving the stored style
        // unchanged.
        if (isMouseOverOrDragging())
        {
            faceStyle.accentColour = faceStyle.accentColour.brighter (0.05f);
            faceStyle.pointerColour = faceStyle.pointerColour.brighter (0.05f);
        }

        VectorKnobFace::drawFace (g, faceStyle, isEnabled(), x, y, width, height, proportion);

        if (faceStyle.showValueText)
        {
            // A knob added to a parent gets that parent's look-and-feel without being told.
            deriveDrawingFont (false);
            const auto text = parameter != nullptr ? parameter->getText ((float) getValue(), 4)
                                                   : getTextFromValue (getValue());
            VectorKnobFace::drawValueText (g, faceStyle, text, isEnabled(), x, y, width, height,
                                           drawingFont, drawingFontHeight);
        }

        return;
    }

    // Filmstrip mode copies the frame for the present value from the strip, scaled into the face
    // area; no image or zero frames draws nothing.
    if (! filmstrip.isValid() || frameCount <= 0)
        return;

    const auto index = getFrameIndex (valueToProportionOfLength (getValue()));
    const auto sourceX = horizontalStrip ? index * frameWidth : 0;
    const auto sourceY = horizontalStrip ? 0 : index * frameHeight;
    const auto destination = juce::Rectangle<float> (x, y, width, height).toNearestInt();
    g.drawImage (filmstrip, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 sourceX, sourceY, frameWidth, frameHeight, false);
}

} // namespace torvix
