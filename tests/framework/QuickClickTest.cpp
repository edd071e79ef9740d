// Clicks with no hold (a touchpad's tap, `xdotool click`) on each kind of control: a plain click
// does the control's own action, a menu click opens its menu, for either hand. Such a click is
// often released before its press is handled, so nothing may depend on the buttons held at that
// moment. Once with events made here while no button is held, and once with real X events from
// the XTest extension on a window on the display (skipped without one).
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "MessageLoop.h"
#include "TorvixBox.h"
#include "TorvixCircularButton.h"
#include "TorvixKnob.h"
#include "TorvixParameterChoice.h"
#include "TorvixParameterFloat.h"
#include "TorvixSwitch.h"
#include "ValueBox.h"
#include "XTestPointer.h"

using namespace controltest;

namespace
{
using MK = juce::ModifierKeys;

// Counts the presses and releases it receives and the menus it would show (a real menu window
// would stay on the display and take the next click).
template <typename Base>
struct Observed : public Base
{
    void showMenu() override { ++menus; }

    void mouseDown (const juce::MouseEvent& e) override
    {
        ++presses;
        Base::mouseDown (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        Base::mouseUp (e);
        ++releases;
    }

    int menus = 0, presses = 0, releases = 0;
};

// The box's plain action is its drop-down list: counted, and closed again at once.
struct ObservedBox : public Observed<torvix::TorvixBox>
{
    void showPopup() override
    {
        ++lists;
        hidePopup();
    }

    int lists = 0;
};

// The selector's plain action is its list and its menu click the lock menu; both are counted as
// they are built and left empty, so that no menu window opens.
struct ObservedSelector : public Observed<torvix::ValueBox>
{
    void buildLockMenu() override
    {
        ++menus;
        menu.clear();
    }

    juce::PopupMenu::Options getListMenuOptions() override
    {
        ++lists;
        return ValueBox::getListMenuOptions();
    }

    int lists = 0;
};

enum class Kind { slideSwitch, headerButton, knob, box, selector };
constexpr Kind allKinds[] = { Kind::slideSwitch, Kind::headerButton, Kind::knob, Kind::box, Kind::selector };

const char* nameOf (Kind kind)
{
    switch (kind)
    {
        case Kind::slideSwitch: return "switch";
        case Kind::headerButton: return "header button";
        case Kind::knob: return "knob";
        case Kind::box: return "box";
        case Kind::selector: return "selector";
    }
    return "?";
}

juce::Image twoFrameStrip()
{
    juce::Image strip (juce::Image::ARGB, 60, 120, true);
    strip.clear ({ 0, 0, 60, 60 }, juce::Colours::darkgrey);
    strip.clear ({ 0, 60, 60, 60 }, juce::Colours::orange);
    return strip;
}

// One control of each kind, set up as the editor sets them up, with the lock menu offered.
// Plain actions: the buttons' clicks, the knob's drag starts, the boxes' lists.
struct Bench : public juce::Component, private juce::Button::Listener, private juce::Slider::Listener
{
    Bench()
    {
        setSize (400, 120);
        setOpaque (true);

        addAndMakeVisible (slideSwitch);
        slideSwitch.setup (&switchParameter, 20, 40, 38, 21);
        slideSwitch.attachParameter (this, nullptr);

        addAndMakeVisible (headerButton);
        headerButton.setup (&headerParameter, 100, 40, torvix::TorvixCircularButton::powerIcon, 20);
        headerButton.attachParameter (this, nullptr);

        addAndMakeVisible (knob);
        knob.setValueDisplayMode (4, nullptr);
        knob.setup (&knobParameter, twoFrameStrip(), 2, 160, 20, juce::Slider::RotaryHorizontalVerticalDrag);
        knob.attachParameter (this, nullptr);

        addAndMakeVisible (box);
        for (int i = 0; i < 4; ++i)
            box.addItemWithImage (boxParameter.choices[i], i + 1, {}, false);
        box.setup (&boxParameter, 260, 40, 120, 30);

        addAndMakeVisible (selector);
        selector.setBounds (260, 80, 120, 30);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    juce::Component& control (Kind kind)
    {
        switch (kind)
        {
            case Kind::slideSwitch: return slideSwitch;
            case Kind::headerButton: return headerButton;
            case Kind::knob: return knob;
            case Kind::box: return box;
            case Kind::selector: break;
        }
        return selector;
    }

    struct Outcome
    {
        int menus, plainActions, releases;
    };

    Outcome outcome (Kind kind) const
    {
        switch (kind)
        {
            case Kind::slideSwitch: return { slideSwitch.menus, switchClicks, slideSwitch.releases };
            case Kind::headerButton: return { headerButton.menus, headerClicks, headerButton.releases };
            case Kind::knob: return { knob.menus, knobDrags, knob.releases };
            case Kind::box: return { box.menus, box.lists, box.releases };
            case Kind::selector: break;
        }
        return { selector.menus, selector.lists, selector.releases };
    }

    void setLeftHanded (bool leftHanded)
    {
        slideSwitch.setLeftHandedMouse (leftHanded);
        headerButton.setLeftHandedMouse (leftHanded);
        knob.setLeftHandedMouse (leftHanded);
        box.setLeftHandedMouse (leftHanded);
        selector.setLeftHandedMouse (leftHanded);
    }

    juce::AudioParameterBool switchParameter { "Mid Side", "Mid Side", false };
    juce::AudioParameterBool headerParameter { "LFO Enable", "LFO Enable", false };
    torvix::TorvixParameterFloat knobParameter { juce::ParameterID { "Decay", 1 }, nullptr, torvix::unitPercent, false,
                                                 0.5f, 0.0f, 1.0f };
    torvix::TorvixParameterChoice boxParameter { juce::ParameterID { "Environment", 1 }, 0.0f, nullptr,
                                                 juce::StringArray { "Hall", "Room", "Plate", "Cave" }, true };

    Observed<torvix::TorvixSwitch> slideSwitch;
    Observed<torvix::TorvixCircularButton> headerButton;
    Observed<torvix::TorvixKnob> knob;
    ObservedBox box;
    ObservedSelector selector;
    int switchClicks = 0, headerClicks = 0, knobDrags = 0;

private:
    void buttonClicked (juce::Button* button) override { ++(button == &slideSwitch ? switchClicks : headerClicks); }
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override { ++knobDrags; }
};

struct Case
{
    bool leftHanded;
    unsigned int xButton;   // 1 = left, 3 = right
    Kind kind;

    bool opensMenu() const noexcept { return (xButton == 3) != leftHanded; }

    MK pressed() const noexcept { return MK (xButton == 3 ? MK::rightButtonModifier : MK::leftButtonModifier); }

    juce::String describe() const
    {
        return juce::String (xButton == 3 ? "right" : "left") + " click on the " + nameOf (kind)
               + (leftHanded ? ", left-handed" : ", right-handed");
    }
};

// Both hands, both buttons, each control; consecutive clicks land on different controls, so no
// two of them make a double click.
std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (bool leftHanded : { false, true })
        for (unsigned int xButton : { 1u, 3u })
            for (auto kind : allKinds)
                cases.push_back ({ leftHanded, xButton, kind });
    return cases;
}

void expectOutcome (const Case& c, Bench::Outcome before, Bench::Outcome after)
{
    EXPECT_EQ (after.menus - before.menus, c.opensMenu() ? 1 : 0) << c.describe();
    EXPECT_EQ (after.plainActions - before.plainActions, c.opensMenu() ? 0 : 1) << c.describe();
}
} // namespace

TEST (QuickClick, EachControlDecidesFromThePressEventWhileNoButtonIsHeld)
{
    Bench bench;

    for (const auto& c : allCases())
    {
        bench.setLeftHanded (c.leftHanded);
        auto& control = bench.control (c.kind);
        const auto before = bench.outcome (c.kind);

        // The quick click is over before its press is handled: JUCE's own state holds no button.
        MK::currentModifiers = MK();
        const auto centre = control.getLocalBounds().getCentre().toFloat();
        control.mouseDown (mouseEventOn (control, centre, c.pressed()));
        control.mouseUp (mouseEventOn (control, centre, c.pressed()));   // JUCE's release names its button
        deliverPostedMessages();

        expectOutcome (c, before, bench.outcome (c.kind));
    }
}

TEST (QuickClick, RealClicksWithoutHoldWorkOnEveryControlForBothHands)
{
    XTestPointer pointer;
    if (! pointer.isAvailable())
        GTEST_SKIP() << "no X display with the XTest extension";
    if (! hasDisplay())
        GTEST_SKIP() << "JUCE sees no display";

    // Without a window manager JUCE touches atoms that do not exist; hosts install a handler.
    XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });

    // At the display's lower right, away from the windows other tests open at the origin and
    // from the end-to-end test's host window.
    Bench bench;
    bench.setTopLeftPosition (juce::jmax (0, pointer.screenWidth() - bench.getWidth() - 40),
                              juce::jmax (0, pointer.screenHeight() - bench.getHeight() - 40));
    bench.addToDesktop (0);
    bench.setVisible (true);
    auto* peer = bench.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return pointer.isViewable (window); })) << "the window never mapped";
    const auto topLevel = pointer.topLevelOf (window);

    // Points at the control until JUCE has seen the pointer there and no other window covers it,
    // then clicks without hold and waits for the release to be handled. A click that never
    // reached the control (a window of another test program came in between) is tried again.
    const auto clickOn = [&] (Kind kind, unsigned int xButton)
    {
        auto& control = bench.control (kind);
        const auto centre = control.getScreenBounds().getCentre();

        for (int attempt = 0; attempt < 3; ++attempt)
        {
            bench.toFront (false);
            pointer.moveTo (centre.x, centre.y);
            if (! testsupport::runMessageLoopUntil ([&] { return pointer.topLevelUnderPointer() == topLevel && control.isMouseOver (true); },
                                                  std::chrono::seconds (10)))
                continue;

            const auto releases = bench.outcome (kind).releases;
            pointer.clickWithoutHold (xButton);
            if (testsupport::runMessageLoopUntil ([&] { return bench.outcome (kind).releases > releases; }))
            {
                deliverPostedMessages();   // the box opens its list asynchronously
                return true;
            }
        }
        return false;
    };

    for (const auto& c : allCases())
    {
        bench.setLeftHanded (c.leftHanded);
        const auto before = bench.outcome (c.kind);
        ASSERT_TRUE (clickOn (c.kind, c.xButton)) << c.describe() << ": the click never reached the control";
        expectOutcome (c, before, bench.outcome (c.kind));
    }

    bench.removeFromDesktop();
}
