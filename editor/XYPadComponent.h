// XYPadComponent: a small top view of the room. The sound source sits at the top centre and
// sends out rings whose colour follows Morph and whose spread follows Stereo Width; the listener
// dot marks Position X / Position Y and can only be placed in the lower two thirds (the grey
// line at a third is its upper limit). Dragging or clicking moves the dot, a double click puts it
// back to the starting point.
//
// The pad holds no parameter: after each change made with the mouse it calls `onChange`, and
// the window reads `getX` / `getY`; the window mirrors the parameters back with setPosition,
// setMorph and setWidth, which neither notify nor call `onChange`.
//
// Threads: message thread only. Owned by the window.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class XYPadComponent : public juce::Component, public juce::ChangeBroadcaster, public juce::Timer
{
public:
    static constexpr float maximumY = 2.0f / 3.0f;
    static constexpr float resetX = 0.5f;
    static constexpr float resetY = 0.4877778f;   // Position Y 0.7316667 through the window's conversion
    static constexpr int hoverReach = 7;          // pixels either side of the dot, bounds included
    static constexpr double trailFadeSeconds = 0.6;

    XYPadComponent();

    /** Shows a position without notifying: x clamped to 0..1, y to 0..2/3. [message] */
    void setPosition (float newX, float newY);
    void setMorph (float value);    // [message]
    void setWidth (float value);    // [message]

    float getXValue() const noexcept { return x; }
    float getYValue() const noexcept { return y; }   // 0..2/3, upwards from the bottom edge
    float getMorph() const noexcept { return morph; }
    float getWidthValue() const noexcept { return width; }
    bool isHovered() const noexcept { return hovered; }

    /** The listener dot's centre in local pixels. */
    juce::Point<float> getDotPosition() const noexcept;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void timerCallback() override {}

    std::function<void()> onChange;   // called after every change made with the mouse

private:
    struct TrailPoint
    {
        float px, py;
        double seconds;
    };

    void updateHover (juce::Point<int> mouse);
    void moveFromMouse (juce::Point<float> mouse);
    bool moveTo (float newX, float newY);   // false when the position is unchanged
    void applyUserPosition (float newX, float newY);
    void recordTrailPoint();

    bool hovered = false;
    float x = 0.5f;       // 0 left .. 1 right
    float y = 0.5f;       // 0 bottom .. 2/3
    float morph = 0.5f;
    float width = 0.0f;

    // Recent dot positions, kept for a fading trail; the pad itself draws none.
    juce::Array<TrailPoint> trail;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XYPadComponent)
};
