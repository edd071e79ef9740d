/*
 * Binds a combo box to a processor parameter and adds optional item pictures, chevron zones that
 * step through the items, a lock icon and the control-protocol menu. syncFromParameter copies the
 * parameter into the selection, except while a chevron flash, list watch or step hold-off timer
 * runs or the list is open. Chevron steps go through selectItemIndexThrottled. Pictures must be
 * added before setup, which decides whether the picture view is used.
 */
#include "TorvixBox.h"

#include <BinaryData.h>

namespace torvix
{

namespace
{
constexpr float chevronHoverAlpha = 0.42f;
constexpr float chevronFlashAlpha = 0.9f;
constexpr int chevronFadeMs = 70;

// The parameter's plain value: the choice index of a choice parameter.
float plainValueOf (const juce::AudioProcessorParameter& parameter)
{
    // A ranged parameter converts its own normalised value. Any other parameter is scaled by steps
    // - 1, so a 5-step parameter at 0.5 gives 2.
    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter))
        return ranged->convertFrom0to1 (parameter.getValue());

    return parameter.getValue() * (float) juce::jmax (0, parameter.getNumSteps() - 1);
}

const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int itemId)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID == itemId)
            return &it.getItem();

    return nullptr;
}

juce::MouseEvent withModifiers (const juce::MouseEvent& e, juce::ModifierKeys modifiers)
{
    return juce::MouseEvent (e.source, e.position, modifiers, e.pressure, e.orientation, e.rotation, e.tiltX, e.tiltY,
                             e.eventComponent, e.originalComponent, e.eventTime, e.mouseDownPosition, e.mouseDownTime,
                             e.getNumberOfClicks(), e.mouseWasDraggedSinceMouseDown());
}
} // namespace

TorvixBox::TorvixBox()
    : juce::ComboBox (juce::String()),
      ControlProtocol (static_cast<juce::Component&> (*this), MenuIds::afterRandomLockItems())
{
    lockPicture = juce::ImageCache::getFromMemory (BinaryData::lock_png, BinaryData::lock_pngSize);
    attachLockIcon (false);
    lockIcon.setImage (lockPicture);
    lockIcon.setAlwaysOnTop (true);
    lockIcon.setVisible (false);
    refreshMenuLookAndFeel();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

TorvixBox::~TorvixBox()
{
    animator.cancelAllAnimations (false);
    setLookAndFeel (nullptr);
    menu.setLookAndFeel (nullptr);
}

//==================================================================================================
// Binding and items

void TorvixBox::setup (juce::AudioProcessorParameter* parameterToUse, int x, int y, int width, int height)
{
    parameter = parameterToUse;
    // Rebinding clears both lock states, and the lock items are enabled only when there is a
    // parameter.
    parameterLocked = false;
    randomLocked = false;

    setBounds (x, y, width, height);
    setJustificationType (juce::Justification::centred);
    setScrollWheelEnabled (true);

    setParameterLockEnabled (parameter != nullptr);
    setRandomLockEnabled (parameter != nullptr);

    // Forgetting the last id and forcing the call make this sync run even during a hold-off.
    lastSyncedId = -1;
    syncFromParameter (true);

    // Pictures are used only when they were added before this point; a later addItemWithImage does
    // not turn the picture view on.
    hasItemImages = ! itemImages.isEmpty();

    if (! hasItemImages)
    {
        itemImageView.setVisible (false);
    }
    else
    {
        addAndMakeVisible (itemImageView);
        itemImageView.setBounds (getLocalBounds());
        itemImageView.setInterceptsMouseClicks (false, false);
        itemImageView.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        updateItemImage();
    }

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    lockIcon.setVisible (false);
    refreshMenuLookAndFeel();
}

void TorvixBox::attachParameter (juce::ComboBox::Listener* boxListener, juce::ActionListener* actionListener)
{
    if (boxListener != nullptr)
        addListener (boxListener);

    if (actionListener != nullptr)
        addActionListener (actionListener);
}

void TorvixBox::applyLookAndFeel()
{
    auto& inherited = getLookAndFeel();
    setLookAndFeel (&inherited);
    menu.setLookAndFeel (&inherited);
}

void TorvixBox::addItemWithImage (const juce::String& text, int itemId, const juce::Image& image, bool excludeLast)
{
    addItem (text, itemId);

    if (image.isValid())
        itemImages.add (image.createCopy());

    // Each call overwrites the flag, so the value from the last added item is the one
    // findSelectableItemIndex uses.
    excludeLastItemFromStepping = excludeLast;
}

void TorvixBox::clearItems (juce::NotificationType notification)
{
    itemImages.clear();
    hasItemImages = false;
    itemImageView.setVisible (false);
    clear (notification);
}

//==================================================================================================
// Parameter

bool TorvixBox::isHoldingOffSync() const
{
    // Sync waits while a chevron flash, the list watch or a step hold-off runs, or while the list
    // is open.
    return isTimerRunning (chevronFlashTimer) || isTimerRunning (listWatchTimer) || isTimerRunning (holdOffTimer)
           || isPopupActive();
}

void TorvixBox::syncFromParameter (bool force)
{
    if (parameter == nullptr)
        return;

    if (! force && isHoldingOffSync())
        return;

    // Item ids are the plain value + 1, so a plain value of 2.0 selects id 3.
    const auto id = juce::roundToInt (plainValueOf (*parameter)) + 1;

    // A value without an item (a box not filled yet) leaves nothing selected: that counts as
    // shown too, so an idle refresh does not repaint the box on every tick.
    const auto shownId = indexOfItemId (id) >= 0 ? id : 0;

    // Nothing happens when this id was synced last and the box still shows it, or shows nothing
    // because it has no item with that id.
    if (id == lastSyncedId && getSelectedId() == shownId)
        return;

    lastSyncedId = id;
    // dontSendNotification keeps listeners from hearing a change that came from the parameter
    // itself.
    setSelectedId (id, juce::dontSendNotification);
    updateItemImage();
    repaint();
}

float TorvixBox::getNormalisedValueOfSelection() const
{
    auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);

    if (ranged == nullptr)
        return 0.0f;

    const auto& range = ranged->getNormalisableRange();
    // The selection's id - 1 is snapped into the range and normalised: for a range of 0..3, id 3
    // gives 2, which is 2/3.
    return range.convertTo0to1 (range.snapToLegalValue ((float) (getSelectedId() - 1)));
}

//==================================================================================================
// Chevrons

std::unique_ptr<juce::Drawable> TorvixBox::makeChevron (const char* data, int size, juce::Rectangle<float> area, juce::Colour colour)
{
    auto chevron = juce::Drawable::createFromImageData (data, (size_t) size);

    // Returns null when the image data does not parse, and that side then has no chevron.
    if (chevron == nullptr)
        return nullptr;

    // The chevron is added hidden, at alpha 0 and ignoring the mouse, until hovering fades it in.
    // Black in the picture is recoloured with the arrow colour.
    addChildComponent (*chevron);
    chevron->setTransformToFit (area, juce::RectanglePlacement::centred);
    chevron->replaceColour (juce::Colours::black, colour);
    chevron->setInterceptsMouseClicks (false, false);
    chevron->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    chevron->setAlpha (0.0f);
    chevron->setVisible (false);
    return chevron;
}

void TorvixBox::setShowArrow (bool show, bool zonesInFifths, int size)
{
    showArrows = show;
    arrowZonesInFifths = zonesInFifths;
    arrowSize = size;

    // Running fades are stopped before the chevrons they animate are replaced.
    animator.cancelAllAnimations (false);

    if (! show)
    {
        leftChevron.reset();
        rightChevron.reset();
        repaint();
        return;
    }

    auto s = size;
    auto top = (getHeight() - size) / 2;

    // Size -1 fits the chevrons to the height, 4 pixels from top and bottom, so a 30-pixel box
    // gets 22-pixel chevrons at top 4. A given size is centred instead: 16 in a 30-pixel box sits
    // at top 7.
    if (size == -1)
    {
        s = getHeight() - 8;
        top = 4;
    }

    leftChevron.reset();
    rightChevron.reset();

    if (s <= 0)
        return;   // a box too small (or not sized yet) has no room for chevrons

    const auto colour = findColour (juce::ComboBox::arrowColourId);
    leftChevron = makeChevron (BinaryData::chevronleft_svg, BinaryData::chevronleft_svgSize,
                               { (float) arrowMargin, (float) top, (float) s, (float) s }, colour);
    rightChevron = makeChevron (BinaryData::chevronright_svg, BinaryData::chevronright_svgSize,
                                { (float) (getWidth() - s - arrowMargin), (float) top, (float) s, (float) s }, colour);
}

void TorvixBox::setArrowMargin (int margin)
{
    arrowMargin = margin;
    setShowArrow (showArrows, arrowZonesInFifths, arrowSize);
}

void TorvixBox::setArrowsAlpha (float alpha)
{
    for (auto* chevron : { leftChevron.get(), rightChevron.get() })
    {
        if (chevron != nullptr)
        {
            chevron->setVisible (alpha > 0.0f);
            chevron->setAlpha (alpha);
        }
    }
}

void TorvixBox::fadeChevrons (float alpha)
{
    // Only the alpha changes, over 70 ms, and the bounds stay the same. Both callers first check
    // that both chevrons exist.
    for (auto* chevron : { leftChevron.get(), rightChevron.get() })
        animator.animateComponent (chevron, chevron->getBounds(), alpha, chevronFadeMs, true, 1.0, 1.0);
}

void TorvixBox::flashChevron (juce::Drawable* chevron)
{
    if (! showArrows || chevron == nullptr)
        return;

    // The flash brightens the chevron. The 250 ms flash timer then returns both chevrons to hover
    // alpha, and while it runs parameter sync is held off.
    chevron->setAlpha (chevronFlashAlpha);
    repaint();
    startTimer (chevronFlashTimer, 250);
}

bool TorvixBox::isAcceptable (int index) const
{
    if (index < 0 || index >= getNumItems())
        return false;

    const auto id = getItemId (index);

    // An index whose id is 0 is never chosen. An item not found in the root menu counts as
    // enabled.
    if (id == 0)
        return false;

    const auto* item = findItem (*getRootMenu(), id);
    return item == nullptr || item->isEnabled;
}

int TorvixBox::findSelectableItemIndex (int start, int step) const
{
    const auto n = getNumItems();

    if (n <= 0)
        return -1;

    // Wraps an index into range for the step direction and, when the last item is excluded, moves
    // off it. With 4 items, stepping up from 3 lands on 0, and stepping down from -1 lands on 2.
    const auto normalise = [&] (int i)
    {
        if (step > 0)
        {
            if (i >= n)
                i = 0;
            if (excludeLastItemFromStepping && i >= n - 1)
                i = 0;
        }
        else
        {
            if (i < 0)
                i = n - 1;
            if (excludeLastItemFromStepping && i == n - 1)
                i = juce::jmax (n - 2, 0);
        }

        return i;
    };

    if (n < 2)
    {
        const auto i = normalise (start);
        return isAcceptable (i) ? i : -1;
    }

    auto i = start;

    // 2n tries reach every index, even after a wrap or a skip; if none is acceptable, the result
    // is -1.
    for (int tries = 0; tries < 2 * n; ++tries)
    {
        i = normalise (i);

        if (isAcceptable (i))
            return i;

        i += step;
    }

    const auto last = normalise (start);
    return isAcceptable (last) ? last : -1;
}

void TorvixBox::selectNextItem()
{
    const auto index = findSelectableItemIndex (getSelectedItemIndex() + 1, 1);

    if (index >= 0)
        selectItemIndexThrottled (index);

    // The chevron flashes even when no item could be selected.
    flashChevron (rightChevron.get());
}

void TorvixBox::selectPreviousItem()
{
    const auto index = findSelectableItemIndex (getSelectedItemIndex() - 1, -1);

    if (index >= 0)
        selectItemIndexThrottled (index);

    flashChevron (leftChevron.get());
}

void TorvixBox::selectItemIndexThrottled (int index)
{
    if (index < 0)
        return;

    // Each step holds off parameter sync for one second and keeps the latest index.
    startTimer (holdOffTimer, 1000);
    pendingItemIndex = index;

    // Within 100 ms of an applied step, the index waits. Each step restarts the pending timer, so
    // only the last index is applied, 100 ms after the last call.
    if (isTimerRunning (throttleTimer))
    {
        startTimer (pendingStepTimer, 100);
        return;
    }

    applySelection (index);
}

void TorvixBox::applySelection (int index)
{
    // Listeners hear the change asynchronously, and the throttle timer then gates the next 100 ms.
    setSelectedItemIndex (index, juce::sendNotificationAsync);
    updateItemImage();
    startTimer (throttleTimer, 100);
}

void TorvixBox::updateItemImage()
{
    if (! hasItemImages || itemImages.isEmpty())
        return;

    const auto index = getSelectedItemIndex();

    if (juce::isPositiveAndBelow (index, itemImages.size()))
        itemImageView.setImage (itemImages.getReference (index));
}

//==================================================================================================
// Lock and learn state

void TorvixBox::setLocked (bool locked)
{
    parameterLocked = locked;

    // The random lock follows the parameter lock only while random lock is enabled.
    if (randomLockEnabled)
        randomLocked = locked;

    updateLockIconVisibility();
}

void TorvixBox::setMidiLearnCC (int cc)
{
    if (cc != midiCC)
    {
        midiCC = cc;
        // -1 means no CC and sets the state back to idle; any other number marks the CC as
        // learned. The menu is rebuilt even when the CC is unchanged.
        midiLearnState = cc == -1 ? midiIdle : midiLearned;
    }

    rebuildMenu();
}

void TorvixBox::setLockIconPosition (int x, int y)
{
    lockIcon.setBounds (x, y, 13, 13);
}

void TorvixBox::setLockIconStyle (int style)
{
    if (style == 4)
        lockPicture = juce::ImageCache::getFromMemory (BinaryData::lock_png, BinaryData::lock_pngSize);

    lockIcon.setImage (lockPicture);
}

void TorvixBox::handleMenuResult (int itemId)
{
    switch (itemId)
    {
        // 1 and 2 set the random lock (only while it is enabled), 3 and 4 ask for all random locks
        // on or off, and 5 and 6 set the parameter lock. Each sends its action message, and other
        // ids go to the control protocol.
        case 1:
        case 2:
            if (randomLockEnabled)
                randomLocked = itemId == 1;
            sendActionMessage (lockRandomUpdate);
            break;

        case 3:
            sendActionMessage (lockRandomAll);
            break;

        case 4:
            sendActionMessage (unlockRandomAll);
            break;

        case 5:
        case 6:
            setLocked (itemId == 5);
            sendActionMessage (lockParameterUpdate);
            break;

        default:
            ControlProtocol::handleMenuResult (itemId);
            break;
    }
}

//==================================================================================================
// Mouse

void TorvixBox::mouseMove (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseMove (e);

    // The chevrons fade in only from hidden and only when no fade runs, so moving during a fade or
    // over chevrons already shown starts nothing.
    if (showArrows && leftChevron != nullptr && rightChevron != nullptr
        && ! leftChevron->isVisible() && ! animator.isAnimating())
        fadeChevrons (chevronHoverAlpha);
}

void TorvixBox::mouseEnter (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseEnter (e);
    mouseMove (e);
}

void TorvixBox::mouseExit (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseExit (e);

    if (showArrows && leftChevron != nullptr && rightChevron != nullptr)
        fadeChevrons (0.0f);
}

void TorvixBox::mouseDown (const juce::MouseEvent& e)
{
    const auto modifiers = getEffectiveModifiers (e.mods);
    const auto event = withModifiers (e, modifiers);
    const auto menuClick = isMenuClick (modifiers);

    // A menu click opens the control-protocol menu when the box has one, before any chevron zone
    // is checked.
    if (menuClick && hasMenu())
    {
        rebuildMenu();
        showMenu();
        return;
    }

    if (showArrows)
    {
        const auto x = e.getEventRelativeTo (this).getPosition().x;
        const auto width = getWidth();

        // In fifths mode with a width of 100, x of 80 or more steps forward, x of 20 or less steps
        // back, and a click in the middle falls through to open the list.
        if (arrowZonesInFifths)
        {
            const auto fifth = width / 5;

            if (x >= 4 * fifth)
            {
                selectNextItem();
                return;
            }

            if (x <= fifth)
            {
                selectPreviousItem();
                return;
            }
        }
        else
        {
            // In halves mode every click steps left or right, so the list never opens.
            if (x >= width / 2)
                selectNextItem();
            else
                selectPreviousItem();

            return;
        }
    }

    // A menu click on a box without a menu opens nothing.
    if (menuClick)
        return;

    // Polls every 100 ms while the list may be open, which holds off parameter sync.
    startTimer (listWatchTimer, 100);
    juce::ComboBox::mouseDown (event);
}

void TorvixBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    juce::ComboBox::mouseWheelMove (e, wheel);
    updateItemImage();
}

//==================================================================================================
// Layout and appearance

void TorvixBox::lookAndFeelChanged()
{
    juce::ComboBox::lookAndFeelChanged();
    refreshMenuLookAndFeel();
}

juce::MouseCursor TorvixBox::getMouseCursor()
{
    return juce::MouseCursor::PointingHandCursor;
}

void TorvixBox::resized()
{
    // With pictures, the view covers the whole box and the combo box's own layout is skipped.
    if (hasItemImages)
        itemImageView.setBounds (getLocalBounds());
    else
        juce::ComboBox::resized();
}

void TorvixBox::timerCallback (int timerID)
{
    switch (timerID)
    {
        case chevronFlashTimer:
            // The flash ends with both chevrons visible at hover alpha.
            for (auto* chevron : { leftChevron.get(), rightChevron.get() })
            {
                if (chevron != nullptr)
                {
                    chevron->setVisible (true);
                    chevron->setAlpha (chevronHoverAlpha);
                }
            }
            stopTimer (chevronFlashTimer);
            break;

        case listWatchTimer:
            // Keeps polling while the list is open; once it closes, a 50 ms hold-off follows
            // before sync resumes.
            if (isPopupActive())
                return;
            startTimer (holdOffTimer, 50);
            stopTimer (listWatchTimer);
            break;

        case holdOffTimer:
        case throttleTimer:
            stopTimer (timerID);
            break;

        case pendingStepTimer:
            // Applies the last queued index, which restarts the throttle.
            applySelection (pendingItemIndex);
            stopTimer (pendingStepTimer);
            break;

        default:
            break;
    }
}

} // namespace torvix
