// ControlProtocol: what every parameter-bound control shares: its parameter pointer, the lock and
// MIDI-learn state, the lock badge at the control's corner, the right-click menu and the bare
// action messages it broadcasts to the editor window.
//
// Use it as a base listed after the JUCE base, so that it is destroyed first (it keeps a
// reference to the control and listens to it):
//
//     class TorvixButton : public juce::ImageButton, public ControlProtocol
//     {
//         TorvixButton() : ControlProtocol (static_cast<juce::Component&> (*this)) {}
//         void attachParameter (juce::Button::Listener* b, juce::ActionListener* a)
//         {
//             if (b != nullptr) addListener (b);
//             if (a != nullptr) addActionListener (a);
//         }
//         void syncFromParameter() override;
//         void mouseDown (const juce::MouseEvent& e) override
//         {
//             if (handleMenuPress (e)) return;    // a menu click never reaches the JUCE base
//             juce::ImageButton::mouseDown (e);
//         }
//         void lookAndFeelChanged() override { refreshMenuLookAndFeel(); }
//     };
//
// The control calls attachLockIcon from its set-up (and again after changing its size); the
// badge then follows the control's moves and visibility by itself. attachParameter belongs to
// each control because its JUCE listener type differs (Button, Slider, ComboBox).
//
// Controls whose menu differs (the knob's "Edit Value", the box's own ids) override rebuildMenu
// and handleMenuResult and build from addLockItems / addMidiLearnItems.
//
// Threads: message thread only [message]. The menu result arrives asynchronously and is dropped
// when the control has been deleted meanwhile. Action messages are queued by JUCE and delivered
// later on the message thread; by then the control's state already reflects the choice.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace torvix
{

class ControlProtocol : public juce::ActionBroadcaster, private juce::ComponentListener
{
public:
    /** Item ids of the right-click menu. Buttons and knobs use the defaults; the boxes keep 1..4
        for their random-lock items and number their lock and learn items from 5. */
    struct MenuIds
    {
        int lock = 1, unlock = 2, lockAll = 3, unlockAll = 4;
        int learn = 5, stopLearning = 6, removeCc = 7;

        /** The boxes' ids: the defaults moved up by four, after the random-lock items. */
        static MenuIds afterRandomLockItems() noexcept { return { 5, 6, 7, 8, 9, 10, 11 }; }
    };

    /** The knob's "Edit Value" item, which only the knob offers. */
    static constexpr int editValueItemId = 8;

    /** Broadcast texts; the window compares them exactly. */
    static constexpr const char* lockParameterUpdate = "LockParameterUpdate";
    static constexpr const char* lockParameterAll = "LockParameterAll";
    static constexpr const char* unlockParameterAll = "unLockParameterAll";
    static constexpr const char* midiLearning = "midiLearning";
    static constexpr const char* midiLearnCancel = "midiLearnCancel";
    static constexpr const char* removeMidiLearned = "removeMidiLearned";

    enum MidiLearnState { midiIdle = 0, midiLearningState = 1, midiLearned = 2 };

    explicit ControlProtocol (juce::Component& control);
    ControlProtocol (juce::Component& control, MenuIds ids);
    ~ControlProtocol() override;

    //==============================================================================
    // State the window reads and writes directly.
    juce::AudioProcessorParameter* parameter = nullptr;   // not owned; null for command controls
    bool parameterLockEnabled = false;                   // offers the lock items, may show the badge
    bool parameterLocked = false;
    bool randomLockEnabled = false;                      // knob and box: randomLocked follows the lock
    bool randomLocked = false;                           // the randomizer leaves the control alone
    bool midiLearnEnabled = false;                       // offers the MIDI-learn items
    int midiLearnState = midiIdle;
    int midiCC = -1;                                     // learned controller number, -1 = none
    bool midiLearnRemoveRequested = false;
    bool leftHandedMouse = false;                        // swaps the left and right buttons

    juce::ImageComponent lockIcon;   // the 13 x 13 badge; a child of the control's parent or of the control
    juce::PopupMenu menu;            // refilled before every showing

    //==============================================================================
    /** Shows the parameter's value without notifying anybody. */
    virtual void syncFromParameter() = 0;

    /** The window's "Lock All" / "Unlock All": sets the lock and the badge (and the random lock
        when enabled). */
    virtual void setLocked (bool shouldBeLocked);

    void setLeftHandedMouse (bool shouldSwap) noexcept { leftHandedMouse = shouldSwap; }

    /** Offers the lock items or not, then applies the badge rule (so false hides the badge). */
    void setParameterLockEnabled (bool enabled);

    /** Lets randomLocked follow the lock; false also clears randomLocked. */
    void setRandomLockEnabled (bool enabled);

    /** Sets randomLocked, but only while the random lock is enabled. */
    void setRandomLocked (bool locked);

    /** Offers the MIDI-learn items or not; false also ends any learning (state idle). */
    void setMidiLearnEnabled (bool enabled);

    /** Refills the menu: the lock items at the top level, or the "Parameter Lock" and
        "MIDI Learn" sub-menus when MIDI learn is on. */
    virtual void rebuildMenu();

    /** Shows the menu asynchronously at the mouse; the result reaches handleMenuResult only while
        the control exists. */
    virtual void showMenu();

    /** Applies a chosen item, then broadcasts its message. 0 (dismissed) and unknown ids do nothing. */
    virtual void handleMenuResult (int itemId);

    /** The menu's modal callback: passes the result on while the control exists. */
    static void menuCallback (int result, juce::Component* control);

    //==============================================================================
    /** The event's modifiers with the left-handed swap: a right button becomes the left one,
        anything else counts as the right button. Controls decide from the event they handle
        (a press from the press's modifiers), never from the buttons held now: a quick click (a
        touchpad's tap) is often released before its press is handled, and the buttons held then
        are none. */
    juce::ModifierKeys getEffectiveModifiers (juce::ModifierKeys eventModifiers) const noexcept;

    /** True for a press that asks for the menu: right button or ctrl. */
    static bool isMenuClick (juce::ModifierKeys modifiers) noexcept;

    /** Whether the menu has anything to offer. */
    bool hasMenu() const noexcept { return parameterLockEnabled || midiLearnEnabled; }

    /** For a control's mouseDown: a menu click opens the menu when there is one and is consumed
        either way (returns true); any other press returns false and goes to the JUCE base. */
    bool handleMenuPress (const juce::MouseEvent& press);

    //==============================================================================
    /** Puts the badge at the control's position + (2, 2) in its parent, or at (2, 2) in the
        control when it has no parent yet or inParent is false. In the parent it then follows
        the control's moves. */
    void attachLockIcon (bool inParent = true);

    /** The badge shows exactly when the control is visible and its parameter is lockable and locked. */
    void updateLockIconVisibility();

    /** Gives the menu the control's current look-and-feel; call from lookAndFeelChanged. */
    void refreshMenuLookAndFeel();

protected:
    /** "Lock" / "Unlock" and setLocked: the lock flag, the badge and the random lock. */
    virtual void applyLockState (bool locked);

    /** Adds "Lock" or "Unlock" with the icon of the present state, a separator, "Lock All" and
        "Unlock All". */
    void addLockItems (juce::PopupMenu& target) const;

    /** Adds the MIDI-learn items for the present learn state. */
    void addMidiLearnItems (juce::PopupMenu& target) const;

    juce::Component& control;
    const MenuIds menuIds;

private:
    std::unique_ptr<juce::Drawable> makeLockMenuIcon (bool locked) const;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;

    JUCE_DECLARE_NON_COPYABLE (ControlProtocol)
};

} // namespace torvix
