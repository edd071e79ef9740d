/*
 * Checks the image button TorvixButton, the round TorvixCircularButton and the slide toggle
 * TorvixSwitch. Events go directly to their mouse, wheel and key handlers, and snapshots are
 * checked pixel by pixel. Helpers build solid-colour pictures and mouse events at a component's
 * centre. ParameterButton wires a bool parameter, a 300 x 200 parent and a button whose lock menu
 * is counted rather than shown, with a ClickCounter to see when the button notifies. The tests
 * cover image-scale sizing, the lock badge, command flashing, which physical clicks open the lock
 * menu, wheel toggling, and a momentary trigger whose delayed release must not write once the
 * button is gone. They also check circular-button geometry and fading, and switch thumb placement.
 * A disabled test renders every style into a PNG for a visual check.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "TorvixCircularButton.h"
#include "TestAudioFiles.h"
#include "TorvixLookAndFeel.h"
#include "TorvixSwitch.h"

#include <memory>

using torvix::TorvixButton;
using torvix::TorvixCircularButton;
using torvix::TorvixSwitch;

namespace
{
using MK = juce::ModifierKeys;

// Buttons that count their menus instead of showing them.
template <typename Base>
struct MenuCounting : public Base
{
    void showMenu() override { ++menusShown; }   // a real menu window needs a window manager
    // Starts at 0 and goes up by one for each showMenu call.
    int menusShown = 0;
};

struct ClickCounter : public juce::Button::Listener
{
    // Counts notifications, which lets tests tell a real click or wheel change from a silent sync.
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};

juce::Image picture (int w, int h, juce::Colour colour)
{
    // Starts transparent and is then filled with the solid colour; at image scale 1 its size is
    // the button's size.
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

juce::MouseEvent eventFor (juce::Component& c, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> centre (c.getWidth() * 0.5f, c.getHeight() * 0.5f);
    // The five zero floats are pressure, orientation, rotation and the two tilts. The down time is
    // now, the click count is 1 and no drag is reported, so the handlers see a plain single click
    // at the centre.
    return { juce::Desktop::getInstance().getMainMouseSource(), centre, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, centre, now, 1, false };
}

void press (juce::Component& c, juce::ModifierKeys buttons)
{
    // Down and up are sent back to back without running the message loop, so anything started on a
    // timer is still pending when press returns.
    c.mouseDown (eventFor (c, buttons));
    c.mouseUp (eventFor (c, buttons));
}

struct ParameterButton
{
    ParameterButton()
    {
        // The button is added to a sized parent before setup, because the lock badge is placed in
        // that parent, as the first test checks.
        parent.setSize (300, 200);
        parent.addAndMakeVisible (button);
        button.setupWithParameter (&parameter, picture (100, 100, juce::Colours::grey),
                                   picture (100, 100, juce::Colours::orange), 20, 30);
        // Clicks go to the counter; no message log is attached.
        button.attachParameter (&counter, nullptr);
    }

    juce::AudioParameterBool parameter { "Soft Clip", "Soft Clip", false };
    juce::Component parent;
    MenuCounting<TorvixButton> button;
    ClickCounter counter;
};
} // namespace

TEST (TorvixButton, ImageScaleSizesTheButtonAndKeepsTheBadgeAtItsCorner)
{
    ParameterButton fixture;
    auto& button = fixture.button;
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (20, 30, 100, 100));

    // Scale 2 halves the 100 px pictures to 50 px. The badge sits in the parent 2 px in from the
    // button's corner, at (22, 32) for a button at (20, 30).
    button.setImageScale (2);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (20, 30, 50, 50));
    EXPECT_EQ (button.lockIcon.getParentComponent(), &fixture.parent);
    EXPECT_EQ (button.lockIcon.getBounds(), juce::Rectangle<int> (22, 32, 13, 13));
    EXPECT_FALSE (button.lockIcon.isVisible());

    // Scale 3 gives 100 / 3 = 33 px. Scales 0, 4 and -1 are rejected and fall back to 1, so the
    // width returns to 100.
    for (int scale : { 3, 0, 4, -1 })
    {
        button.setImageScale (scale);
        EXPECT_EQ (button.getWidth(), scale == 3 ? 33 : 100) << scale;
        EXPECT_EQ (button.imageScale, scale == 3 ? 3 : 1);
    }

    EXPECT_TRUE (button.parameterLockEnabled);
    EXPECT_EQ (button.getTitle(), "Soft Clip");
    button.setLocked (true);
    EXPECT_TRUE (button.lockIcon.isVisible());
    button.setLocked (false);
    EXPECT_FALSE (button.lockIcon.isVisible());
}

TEST (TorvixButton, WithoutTheLockFeatureAButtonCountsAsLocked)
{
    TorvixButton button;
    button.setupWithAttachment (picture (40, 40, juce::Colours::grey), picture (40, 40, juce::Colours::red), 0, 0, nullptr);
    // A button set up without the lock feature reports itself as locked even after setLocked
    // (false), and shows no badge.
    button.setLocked (false);
    EXPECT_TRUE (button.parameterLocked);
    EXPECT_FALSE (button.lockIcon.isVisible());
}

TEST (TorvixButton, CommandButtonFlashesAfterALeftClickAndIgnoresMenuClicks)
{
    MenuCounting<TorvixButton> button;
    ClickCounter counter;
    button.setVisible (true);
    button.setupWithAttachment (picture (40, 40, juce::Colours::grey), picture (40, 40, juce::Colours::red), 5, 5, &counter);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (5, 5, 40, 40));

    // A left press notifies on mouseDown and draws the button pressed; a timer clears the pressed
    // look after the release, which is why the loop is run.
    button.mouseDown (eventFor (button, MK (MK::leftButtonModifier)));
    EXPECT_EQ (counter.clicks, 1);
    EXPECT_TRUE (button.getToggleState());
    button.mouseUp (eventFor (button, MK (MK::leftButtonModifier)));
    EXPECT_TRUE (button.getToggleState()) << "still shown pressed right after the release";
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! button.getToggleState(); }));

    // Ctrl pressed during the click does not leave the button drawn as pressed.
    button.mouseDown (eventFor (button, MK (MK::leftButtonModifier)));
    button.mouseUp (eventFor (button, MK (MK::leftButtonModifier | MK::ctrlModifier)));
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! button.getToggleState(); }));
    EXPECT_EQ (counter.clicks, 2);

    // A right-click (or ctrl-click) on a button without a menu does nothing at all.
    for (int flags : { (int) MK::rightButtonModifier, MK::leftButtonModifier | MK::ctrlModifier })
    {
        button.mouseDown (eventFor (button, MK (flags)));
        EXPECT_FALSE (button.getToggleState());
        button.mouseUp (eventFor (button, MK (flags)));
        EXPECT_FALSE (button.isTimerRunning());
    }

    EXPECT_EQ (counter.clicks, 2);
    EXPECT_EQ (button.menusShown, 0);
}

TEST (TorvixButton, MenuClickOpensTheLockMenuInsteadOfToggling)
{
    const struct
    {
        bool leftHanded;
        int physical;
        bool opensMenu;
    } cases[] = {
        { false, MK::leftButtonModifier, false },
        { false, MK::rightButtonModifier, true },
        { false, MK::leftButtonModifier | MK::ctrlModifier, true },
        { true, MK::leftButtonModifier, true },
        { true, MK::rightButtonModifier, false },
    };

    for (const auto& c : cases)
    {
        ParameterButton fixture;
        auto& button = fixture.button;
        button.setLeftHandedMouse (c.leftHanded);
        press (button, MK (c.physical));

        EXPECT_EQ (button.getToggleState(), ! c.opensMenu) << c.physical << " left-handed " << c.leftHanded;
        EXPECT_EQ (fixture.counter.clicks, c.opensMenu ? 0 : 1);
        EXPECT_EQ (button.menusShown, c.opensMenu ? 1 : 0);
        // The menu is filled only when it is shown, so it stays empty after a toggling click.
        EXPECT_EQ (button.menu.getNumItems(), c.opensMenu ? 3 : 0);   // separators are not counted
    }
}

TEST (TorvixButton, WheelTurnsAParameterButtonOnOrOffAndNotifiesOnce)
{
    ParameterButton fixture;
    auto& button = fixture.button;
    const auto e = eventFor (button, {});

    auto wheel = [] (float dx, float dy)
    {
        juce::MouseWheelDetails details {};
        details.deltaX = dx;
        details.deltaY = dy;
        return details;
    };

    const struct
    {
        float dx, dy;
        bool on;
        int clicks;
    } steps[] = {
        { 0.0f, 0.005f, false, 0 },  // too small
        { 0.0f, 0.2f, true, 1 },
        { 0.0f, 0.3f, true, 1 },     // same direction: unchanged, no second notification
        { 0.2f, 0.0f, false, 2 },
        { -0.2f, 0.0f, true, 3 },
        { 0.0f, -0.2f, false, 4 },
    };

    for (const auto& s : steps)
    {
        button.mouseWheelMove (e, wheel (s.dx, s.dy));
        EXPECT_EQ (button.getToggleState(), s.on) << s.dx << "," << s.dy;
        EXPECT_EQ (fixture.counter.clicks, s.clicks);
    }

    // A command button does not fire its command from the wheel.
    TorvixButton command;
    ClickCounter commandClicks;
    command.setupWithAttachment (picture (20, 20, juce::Colours::grey), picture (20, 20, juce::Colours::red), 0, 0, &commandClicks);
    // A button set up with setupWithAttachment acts as a command button, and the wheel neither
    // fires its command nor toggles it.
    command.mouseWheelMove (eventFor (command, {}), wheel (0.0f, 0.5f));
    EXPECT_EQ (commandClicks.clicks, 0);
    EXPECT_FALSE (command.getToggleState());
}

TEST (TorvixButton, SyncFollowsTheParameterWithoutNotifying)
{
    ParameterButton fixture;
    fixture.parameter.setValueNotifyingHost (1.0f);
    // Syncing sets the toggle state to the parameter without notifying the listener.
    fixture.button.syncFromParameter();
    EXPECT_TRUE (fixture.button.getToggleState());
    EXPECT_EQ (fixture.counter.clicks, 0);
    // The button does not consume the space key.
    EXPECT_FALSE (fixture.button.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
}

TEST (TorvixButton, TriggerReleaseAfterTheButtonIsGoneDoesNothing)
{
    juce::AudioParameterBool parameter { "Trigger", "Trigger", false };

    // Runs the message loop until a timer started now, later than the release's, has fired.
    const auto waitForTheRelease = []
    {
        // The flag is shared because the delayed callback can fire after this lambda has returned
        // if runMessageLoopUntil gives up first; the shared ownership keeps the flag alive for it.
        const auto passed = std::make_shared<bool> (false);
        // Waiting 20 ms beyond triggerReleaseMilliseconds puts this timer after the button's
        // release.
        juce::Timer::callAfterDelay (TorvixButton::triggerReleaseMilliseconds + 20, [passed] { *passed = true; });
        return testsupport::runMessageLoopUntil ([&passed] { return *passed; });
    };

    auto button = std::make_unique<MenuCounting<TorvixButton>>();
    button->setupWithParameter (&parameter, picture (20, 20, juce::Colours::grey), picture (20, 20, juce::Colours::red), 0, 0);
    // As a momentary trigger, the press writes 1 and a delayed release writes 0 after
    // triggerReleaseMilliseconds.
    button->momentaryTrigger = true;

    press (*button, MK (MK::leftButtonModifier));
    EXPECT_TRUE (parameter.get()) << "the press writes 1";
    ASSERT_TRUE (waitForTheRelease());
    EXPECT_FALSE (parameter.get()) << "and the release 0 a little later";
    EXPECT_FALSE (button->getToggleState());

    press (*button, MK (MK::leftButtonModifier));
    ASSERT_TRUE (parameter.get());
    // The button is destroyed while its release is still pending; the parameter must stay at 1.
    button.reset();
    ASSERT_TRUE (waitForTheRelease());
    EXPECT_TRUE (parameter.get()) << "a release due after the button is gone writes nothing";
}

TEST (TorvixCircularButton, DiameterIsAtLeast18AndThePictureOdd)
{
    const struct
    {
        int asked, diameter, side;
    } cases[] = { { 10, 18, 19 }, { 20, 20, 21 }, { 25, 25, 25 } };

    for (const auto& c : cases)
    {
        TorvixCircularButton button;
        // The arguments are the listener, x, y, icon style and requested diameter.
        button.setup (nullptr, 7, 9, 3, c.asked);
        EXPECT_EQ (button.diameter, c.diameter);
        EXPECT_EQ (button.imageWidth, c.side);
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (7, 9, c.side, c.side));
        EXPECT_EQ (button.iconStyle, 3);
        EXPECT_TRUE (button.getClickingTogglesState());
    }
}

TEST (TorvixCircularButton, DisabledButtonFadesAllButTheShadow)
{
    TorvixCircularButton button;
    button.setup (nullptr, 0, 0, 0, 40);

    auto snapshotAt = [&button] (bool enabled, bool on)
    {
        button.setEnabled (enabled);
        button.setToggleState (on, juce::dontSendNotification);
        return button.createComponentSnapshot (button.getLocalBounds());
    };

    // Below the face only the drop shadow of the raised (off) button is drawn.
    const juce::Point<int> shadowPoint (20, 39);
    EXPECT_EQ (snapshotAt (true, false).getPixelAt (shadowPoint.x, shadowPoint.y).getAlpha(),
               snapshotAt (false, false).getPixelAt (shadowPoint.x, shadowPoint.y).getAlpha());

    // Everything of the pressed (on) button is faded: stacked layers of alpha 0.45 stay well below opaque.
    auto maxAlpha = [] (const juce::Image& image)
    {
        int alpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                alpha = juce::jmax (alpha, (int) image.getPixelAt (x, y).getAlpha());
        return alpha;
    };

    EXPECT_EQ (maxAlpha (snapshotAt (true, true)), 255);
    // The enabled pressed button reaches full alpha somewhere, while the disabled one stays below
    // 230.
    EXPECT_LT (maxAlpha (snapshotAt (false, true)), 230);
}

TEST (TorvixSwitch, ThumbSlidesToTheRightWhenOn)
{
    TorvixSwitch toggle;
    toggle.setup (nullptr, 0, 0, 38, 21);
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (0, 0, 38, 21));

    // Track 38 x 21: inner track from 1.7 to 36.3 wide, 15.6 high; the thumb is 13.6 across.
    auto thumbColourAt = [&toggle] (bool on, int x)
    {
        toggle.setToggleState (on, juce::dontSendNotification);
        return toggle.createComponentSnapshot (toggle.getLocalBounds()).getPixelAt (x, 9);
    };

    const auto offThumb = toggle.offThumbColour, onThumb = toggle.onThumbColour;
    EXPECT_EQ (thumbColourAt (false, 9).getARGB(), offThumb.getARGB());
    EXPECT_EQ (thumbColourAt (true, 28).getARGB(), onThumb.getARGB());
    EXPECT_NE (thumbColourAt (false, 28).getARGB(), offThumb.getARGB());
    EXPECT_NE (thumbColourAt (true, 9).getARGB(), onThumb.getARGB());

    // Sizes too small for the switch are raised to 12 x 12.
    toggle.setup (nullptr, 0, 0, 4, 4);
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (0, 0, 12, 12));

    // Without a parameter a listener takes the clicks; the switch still toggles.
    TorvixSwitch free;
    ClickCounter counter;
    // The scale is set before setup, so the 38 x 22 request becomes 19 x 11.
    free.setImageScale (2);
    free.setupWithListener (&counter, 4, 6, 38, 22);
    EXPECT_EQ (free.getBounds(), juce::Rectangle<int> (4, 6, 19, 11));
    EXPECT_TRUE (free.getClickingTogglesState());
    // The immediately invoked lambda builds wheel details with deltaY 0.5; with no parameter, the
    // turn toggles the switch and notifies the listener once.
    free.mouseWheelMove (eventFor (free, {}), [] { juce::MouseWheelDetails d {}; d.deltaY = 0.5f; return d; }());
    EXPECT_EQ (counter.clicks, 1);
    EXPECT_FALSE (free.parameterLockEnabled);
}

// Writes a picture of the buttons for a visual check:
//   framework_tests --gtest_also_run_disabled_tests --gtest_filter='*ButtonSnapshot*'
TEST (TorvixButtonPicture, DISABLED_ButtonSnapshot)
{
    torvix::TorvixLookAndFeel lnf;
    juce::Component board;
    board.setLookAndFeel (&lnf);
    board.setSize (560, 150);

    std::vector<std::unique_ptr<juce::Button>> buttons;

    for (int row = 0; row < 3; ++row)
    {
        // Rows 0 and 1 hold 20 px buttons at y = 10 and 40; row 2 holds 60 px buttons at y = 70.
        // The five styles are spaced diameter + 10 apart.
        const int diameter = row == 2 ? 60 : 20;
        const int y = row == 2 ? 70 : 10 + row * 30;

        for (int style = 0; style < 5; ++style)
        {
            auto button = std::make_unique<TorvixCircularButton>();
            board.addAndMakeVisible (*button);
            button->setup (nullptr, 10 + style * (diameter + 10), y, style, diameter);
            // All of row 1 is on; in row 2, only the even styles are on.
            button->setToggleState (row == 1 || (row == 2 && style % 2 == 0), juce::dontSendNotification);
            buttons.push_back (std::move (button));
        }
    }

    for (int i = 0; i < 3; ++i)
    {
        auto toggle = std::make_unique<TorvixSwitch>();
        board.addAndMakeVisible (*toggle);
        toggle->setup (nullptr, 200, 10 + i * 30, 38, 21);
        // The three switches show off, on, and off-and-disabled.
        toggle->setToggleState (i == 1, juce::dontSendNotification);
        toggle->setEnabled (i != 2);
        buttons.push_back (std::move (toggle));
    }

    auto wide = std::make_unique<TorvixSwitch>();
    board.addAndMakeVisible (*wide);
    wide->setup (nullptr, 260, 10, 76, 42);
    wide->setToggleState (true, juce::dontSendNotification);
    buttons.push_back (std::move (wide));

    auto text = std::make_unique<juce::TextButton> ("Save");
    board.addAndMakeVisible (*text);
    text->setBounds (400, 70, 100, 24);
    buttons.push_back (std::move (text));

    auto tick = std::make_unique<juce::ToggleButton> ("Inverted room");
    board.addAndMakeVisible (*tick);
    tick->setBounds (400, 100, 150, 24);
    tick->setToggleState (true, juce::dontSendNotification);
    buttons.push_back (std::move (tick));

    // 1120 x 300 is the 560 x 150 board at double scale, matching the transform below.
    juce::Image picture (juce::Image::ARGB, 1120, 300, true);
    {
        juce::Graphics g (picture);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        g.fillAll (juce::Colour (0xff2a2b2c));
        board.paintEntireComponent (g, false);
    }

    // The PNG is written into the current working directory.
    ASSERT_TRUE (testfiles::writeImage (juce::File::getCurrentWorkingDirectory().getChildFile ("button-snapshot.png"), picture));
    board.setLookAndFeel (nullptr);
}
