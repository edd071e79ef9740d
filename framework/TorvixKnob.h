// TorvixKnob: the rotary control of continuous and stepped parameters. A juce::Slider over the
// parameter's normalised range 0..1; JUCE's slider does the dragging, and the owner (the editor
// window), registered as the slider's listener, writes the parameter. The knob draws a frame of a
// picture strip (render mode 0) or a vector face (render mode 1, VectorKnobFace), shows its value
// in a label, a JUCE bubble or a bubble of its own, opens a small value editor ("Edit Value"),
// and resets to the parameter's default on double-click or alt-click. The lock state, lock badge,
// right-click menu and action messages are the control protocol's (ControlProtocol); the knob's
// menu adds "Edit Value" (id 8) and always puts the lock items in a sub-menu.
//
// Value display modes: 0 label under the knob, 1 JUCE value bubble (PopupDisplayComponent),
// 2 the knob's own bubble (TorvixBubbleKnob), 3 no value display and the knob disabled, 4 no
// value display.
//
// Ownership: the knob owns its label, bubbles and value editor; the bubbles are added, hidden, to
// the popup parent, which must outlive the knob. The parameter is not owned.
// Threading: message thread only. syncFromParameter reads the parameter's value, which the audio
// thread may write; a stale read only delays the display by one refresh.
#pragma once

#include "ControlProtocol.h"
#include "KnobStyle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace torvix
{

class TorvixKnob : public juce::Slider,
                   public ControlProtocol,
                   public juce::Label::Listener,
                   public juce::MultiTimer
{
public:
    class PopupDisplayComponent;
    class TorvixBubbleKnob;
    class TorvixBubbleEditValueKnob;

    explicit TorvixKnob (const juce::String& componentName = {});
    ~TorvixKnob() override;

    //==============================================================================================
    // Binding and layout

    /** Binds the parameter and shows frames of a picture strip stacked top to bottom. */
    void setup (juce::AudioProcessorParameter* parameterToUse, const juce::Image& strip, int numFrames,
                int x, int y, SliderStyle sliderStyle);

    /** Binds the parameter (or none) and resets the lock and edit features. */
    void bindParameter (juce::AudioProcessorParameter* parameterToUse, SliderStyle sliderStyle);

    /** Registers the slider listener and the action listener; either may be null. */
    void attachParameter (juce::Slider::Listener* sliderListener, juce::ActionListener* actionListener);

    void setFilmstrip (const juce::Image& strip, int numFrames, bool framesSideBySide);
    void setValueDisplayMode (int mode, juce::Component* parent);
    void setSizeMode (int scale);
    void setKnobRange (double minimum, double maximum, double interval);
    void setPosition (int x, int y, int margin, float newLabelX, float newLabelGap);

    /** Vector face (render mode 1). */
    void setStyle (const KnobStyle& newStyle, bool relayout);
    void setVectorSize (int size, bool relayout);
    void setupVector (juce::AudioProcessorParameter* parameterToUse, int x, int y, int size,
                      SliderStyle sliderStyle, const KnobStyle& templateStyle);
    juce::Rectangle<float> getFaceArea() const;

    //==============================================================================================
    // Parameter and value

    /** Takes the parameter's value unless the mouse is down on the knob; notifies nobody. */
    void syncFromParameter() override;
    void setValueAndRefreshText (double newValue, juce::NotificationType notification);

    /** The normalised value a typed text stands for, or none when the text means nothing to the
        parameter (so a typo never changes the parameter). */
    static std::optional<float> parseValueText (const juce::AudioProcessorParameter& parameter, const juce::String& text);

    /** The frame of the strip shown at a value proportion 0..1. */
    int getFrameIndex (double proportion) const noexcept;

    juce::String getTextFromValue (double value) override;

    //==============================================================================================
    // Bubbles and value editor

    PopupDisplayComponent* getPopupDisplay();
    void showPopupDisplay (bool repaintTwice);
    void deletePopupDisplay();
    TorvixBubbleKnob* getBubbleKnob();
    void showBubbleKnob (bool quick);
    TorvixBubbleEditValueKnob* getEditValueBubble();
    void openValueEditor();
    void restartBubbleTimer();
    void hideValueEditor (int delayMs, bool now);
    void hideBubbleKnobUnlessHovered();
    void deleteBubbles();

    PopupDisplayComponent* getExistingPopupDisplay() const noexcept { return popupDisplay.get(); }
    TorvixBubbleKnob* getExistingBubbleKnob() const noexcept { return bubbleKnob.get(); }
    TorvixBubbleEditValueKnob* getExistingEditValueBubble() const noexcept { return editValueBubble.get(); }

    //==============================================================================================
    // Settings

    void setPopupPlacement (int placement) noexcept { popupPlacement = placement; }
    void setBubbleOpacity (float opacity) noexcept { bubbleOpacity = opacity; }
    void setBubbleOffset (int x, int y) noexcept { bubbleOffsetX = (float) x; bubbleOffsetY = (float) y; }
    void setEditValueEnabled (bool enabled) noexcept { editValueEnabled = enabled; }
    void setEditBubbleWidth (int width) noexcept { editBubbleWidth = width; }
    void setEditorWidth (int width) noexcept { editorWidth = width; }
    void setPrefixName (bool shouldPrefix) noexcept { prefixName = shouldPrefix; }
    void setBubbleOnHover (bool shouldShow) noexcept { bubbleOnHover = shouldShow; }
    void setHideBubble (bool shouldHide) noexcept { hideBubble = shouldHide; }
    void setShowNameWhenIdle (bool shouldShow);
    void setNameText (const juce::String& text);
    void setLabelTextColour (juce::Colour colour);
    void setLabelGlow (float radius, juce::Colour colour);
    void setLabelEditable (bool editable);
    void setValueFont (const juce::Font& font);
    void stepFrame (bool forwards);
    void setMidiLearnCC (int cc);
    void setLockIconPosition (int x, int y);

    //==============================================================================================
    // Right-click menu: "Edit Value" first, then the "MIDI Learn" and "Parameter Lock" sub-menus.
    void rebuildMenu() override;
    void handleMenuResult (int itemId) override;

    int getValueDisplayMode() const noexcept { return valueDisplayMode; }
    int getRenderMode() const noexcept { return renderMode; }
    bool isMouseDownOnKnob() const noexcept { return mouseIsDown; }
    juce::Label& getLabel() noexcept { return label; }

    //==============================================================================================
    // juce::Component / juce::Slider
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;

    /** Draws the knob into the area at value proportion 0..1. */
    virtual void drawKnob (juce::Graphics& g, float x, float y, float width, float height, float proportion);

    // juce::Label::Listener
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    // juce::MultiTimer: timer 0 refreshes the label
    void timerCallback (int timerID) override;

    //==============================================================================================
    // State shared with the window and the bubbles
    bool editValueEnabled = false;      // offers "Edit Value" (menu and shift-click)

    int imageScale = 1;                 // image pixels per component pixel, 1..3
    int imageWidth = 1, imageHeight = 1;
    juce::Image filmstrip;
    int frameCount = 0;
    int lastFrame = 0;
    bool horizontalStrip = true;        // frames side by side; setup stacks them
    int frameWidth = 0, frameHeight = 0;   // one frame, image pixels
    int renderMode = 0;                 // 0 picture strip, 1 vector face
    int valueDisplayMode = 1;
    double rangeSpan = 1.0;
    bool mouseIsDown = false;           // while true the knob does not follow the parameter

    juce::Label label;
    juce::String nameText;
    bool showNameWhenIdle = false;
    bool prefixName = false;
    float labelX = 0.0f, labelGap = 10.0f, sideMargin = 0.0f;
    int editorWidth = 70;

    juce::Font valueFont;
    juce::Font drawingFont;
    float drawingFontHeight = -1.0f;

    juce::Component* popupParent = nullptr;
    bool popupInParent = true;
    int popupDistance = 10;
    int popupArrowLength = 15;
    int popupPlacement = 15;            // juce::BubbleComponent placement flags
    float bubbleOpacity = 0.95f;
    float bubbleOffsetX = 0.0f, bubbleOffsetY = 0.0f;
    int editBubbleWidth = -1;           // -1: the knob's width, at least 50
    bool hideBubble = false;
    bool bubbleOnHover = false;

    KnobStyle style;

private:
    static constexpr int labelTimerId = 0;   // the label refresh of display mode 0
    static constexpr int labelHeight = 16;

    void openMenu();
    void recomputeFrameSizes();
    void layoutKnob();
    void attachLabel();
    void placeLabel (float x);
    void refreshLabelText();
    void applyVectorFrameSize();
    void applyDragSensitivity (SliderStyle sliderStyle);
    /** drawingFont = the value font in bold with the look-and-feel's typeface; unless `always`,
        only when the look-and-feel now gives another typeface. */
    void deriveDrawingFont (bool always);
    bool isOverKnobOrLabel() const;

    std::unique_ptr<PopupDisplayComponent> popupDisplay;
    std::unique_ptr<TorvixBubbleKnob> bubbleKnob;
    std::unique_ptr<TorvixBubbleEditValueKnob> editValueBubble;
    std::unique_ptr<juce::GlowEffect> labelGlow;
    bool labelListening = false;
    bool pressTaken = false;            // the press reset the knob or opened a menu: no drag follows

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvixKnob)
};

} // namespace torvix
