// The process-wide data every plug-in instance shares: the decoded pictures the editor draws,
// the table of embedded impulse responses the environment loader reads, and the table of the
// three recorded spaces. One object per process, held by std::shared_ptr; getInstance keeps only
// a weak reference, so the object goes with its last holder and the next call builds a new one.
//
// Threading: the impulse-response table and the space records are fixed after construction and
// may be read from any thread. The pictures are read and replaced on the message thread only:
// a re-render on the object's own thread ("QuirvaleGraphicUpdate") decodes and adjusts a new set
// off to the side and publishes it whole under the message-manager lock, then calls
// onPicturesRendered on that thread. The destructor stops and joins that thread first.
#pragma once

#include "EnvironmentRecord.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

struct ImpulseResponseData
{
    const void* data = nullptr;   // embedded WAV file, owned by the library image
    std::uint64_t size = 0;       // bytes
};

// Entry 2e is part A and entry 2e + 1 part B of environment e.
using ImpulseResponseTable = std::array<ImpulseResponseData, 12>;

class SharedData : public juce::Thread
{
public:
    ~SharedData() override;

    /** The process-wide object, built on first use. [any] */
    static std::shared_ptr<SharedData> getInstance();

    /** Makes the picture transparent outside a rounded rectangle of the given corner size
        (only its top corners with topOnly). A picture without alpha gets black corners. [any] */
    static void roundImageCorners (juce::Image& picture, bool topOnly, float cornerSize);

    /** A copy with brightness (-0.5..0.5, an offset of 128 b) and contrast (below 2.59) applied
        to red, green and blue around the middle grey. [any] */
    static juce::Image applyBrightnessContrast (const juce::Image& picture, float brightness, float contrast);

    /** Decodes the embedded pictures again and publishes them unadjusted. [message] */
    void loadPictures();

    /** Decodes and adjusts the pictures with the given settings on the calling thread and
        publishes them; leaves onPicturesRendered alone. [message] */
    void renderPicturesNow (float newBrightness, float newContrast);

    //==============================================================================================
    // Pictures: read on the message thread.
    juce::Image backgroundImage;
    juce::Image bigKnobBlue;
    juce::Image smallKnobBlue;
    juce::Image smallKnobGreen;
    juce::Image tinyKnobGreen;
    juce::Image bigKnobOrange;
    std::array<juce::Image, 6> environmentPictures;   // one per environment choice, top corners rounded

    ImpulseResponseTable impulseResponses;
    std::array<EnvironmentRecord, 3> spaces;          // record e / 2 describes environment e
    std::array<EnvironmentRecord, 3>& spaceRecords = spaces;

    // Settings of the next re-render and the routine called after it; written on the message
    // thread before startThread.
    float brightness = 0.0f;
    float contrast = 0.0f;
    std::function<void()> onPicturesRendered;

private:
    struct PictureSet;

    SharedData();

    // Re-renders with `brightness` and `contrast`, publishes, then calls onPicturesRendered. [worker]
    void run() override;

    // Builds a new set from the embedded data; touches no member but the sequence counter. [any]
    PictureSet renderPictures (float withBrightness, float withContrast);

    // Replaces the pictures unless a newer set is already in place. [message]
    void publish (PictureSet&& set);

    std::atomic<std::uint64_t> renderCount { 0 };   // sequence number of the last started render
    std::uint64_t publishedRender = 0;               // sequence number of the set in place [message]

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedData)
};
