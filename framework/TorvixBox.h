// TorvixBox: the drop-down control of a choice parameter. A juce::ComboBox whose item ids are the
// choice indexes + 1, with an optional picture per item shown over the whole box, optional
// chevrons that fade in on hover and step through the items (throttled for fast clicking), a
// hold-off that keeps the box from jumping back to the parameter's old value while the user works
// with it, and the lock badge and right-click menu of the control protocol plus a random lock
// that the window's randomizer reads.
//
// Timers (juce::MultiTimer ids): 0 chevron flash (250 ms); 1 polls until the drop-down list has
// closed (100 ms), then starts 2; 2 holds off parameter sync (50 ms after the list, 1 s after a
// chevron click); 10 throttle window after an applied step (100 ms); 11 applies the latest held
// step (100 ms). While 0, 1 or 2 runs, or the list is open, an unforced sync does nothing.
//
// Menu ids: 1..4 random lock, 5..8 parameter lock, 9..11 MIDI learn.
// Threading: message thread only. The parameter's value is read without a lock while the audio
// thread may write it; a stale read only delays the display by one refresh.
#pragma once

#include "ControlProtocol.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace torvix
{

class TorvixBox : public juce::ComboBox,
                  public ControlProtocol,
                  public juce::MultiTimer
{
public:
    static constexpr const char* lockRandomUpdate = "LockRandomUpdate";
    static constexpr const char* lockRandomAll = "LockRandomAll";
    static constexpr const char* unlockRandomAll = "unLockRandomAll";

    enum TimerIds { chevronFlashTimer = 0, listWatchTimer = 1, holdOffTimer = 2, throttleTimer = 10, pendingStepTimer = 11 };

    TorvixBox();
    ~TorvixBox() override;

    /** Binds the parameter (or none), places the box and shows the parameter's choice. Add the
        items first: whether the box shows pictures is decided here. */
    void setup (juce::AudioProcessorParameter* parameterToUse, int x, int y, int width, int height);

    /** Registers the combo-box listener and the action listener; either may be null. */
    void attachParameter (juce::ComboBox::Listener* boxListener, juce::ActionListener* actionListener);

    /** Takes the look-and-feel the box inherits as its own and the menu's. */
    void applyLookAndFeel();

    /** Adds an item; a valid picture is kept for it. */
    void addItemWithImage (const juce::String& text, int itemId, const juce::Image& image, bool excludeLast);
    void clearItems (juce::NotificationType notification);

    /** Shows the parameter's choice; without force, not while the user is working with the box. */
    void syncFromParameter (bool force);
    void syncFromParameter() override { syncFromParameter (false); }

    /** The selected item as the parameter's normalised value; 0 without a parameter. */
    float getNormalisedValueOfSelection() const;

    void setShowArrow (bool show, bool zonesInFifths, int size);
    void setArrowMargin (int margin);
    void setArrowsAlpha (float alpha);

    void selectNextItem();
    void selectPreviousItem();
    void selectItemIndexThrottled (int index);

    /** The first acceptable item index from start in the direction of step (wrapping), or -1.
        Items with id 0 and disabled items are not acceptable. */
    int findSelectableItemIndex (int start, int step) const;

    void updateItemImage();

    // Lock and learn state (the switches are ControlProtocol's)
    void setLocked (bool locked) override;
    void setMidiLearnCC (int cc);
    void setLockIconPosition (int x, int y);
    void setLockIconStyle (int style);

    /** Ids 1..4 set the random lock; the others are the protocol's. */
    void handleMenuResult (int itemId) override;

    // juce::Component / juce::ComboBox
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    juce::MouseCursor getMouseCursor() override;
    void resized() override;

    // juce::MultiTimer
    void timerCallback (int timerID) override;

    juce::Drawable* getLeftChevron() const noexcept { return leftChevron.get(); }
    juce::Drawable* getRightChevron() const noexcept { return rightChevron.get(); }
    const juce::ImageComponent& getItemImageView() const noexcept { return itemImageView; }
    bool isHoldingOffSync() const;

    bool excludeLastItemFromStepping = false;   // chevron stepping never lands on the last item
    int pendingItemIndex = 1;                    // item index waiting for the throttle
    juce::Array<juce::Image> itemImages;         // in order of addition
    bool hasItemImages = false;
    bool showArrows = false;
    bool arrowZonesInFifths = false;             // only the outer fifths step; the middle opens the list
    int arrowSize = 20;                          // pixels; -1: height - 8
    int arrowMargin = 0;                         // pixels from the left and right edges
    int lastSyncedId = -1;                       // item id last taken from the parameter

private:
    void applySelection (int index);
    void fadeChevrons (float alpha);
    void flashChevron (juce::Drawable* chevron);
    std::unique_ptr<juce::Drawable> makeChevron (const char* data, int size, juce::Rectangle<float> area, juce::Colour colour);
    bool isAcceptable (int index) const;

    juce::Image lockPicture;
    juce::ImageComponent itemImageView;
    std::unique_ptr<juce::Drawable> leftChevron, rightChevron;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvixBox)
};

} // namespace torvix
