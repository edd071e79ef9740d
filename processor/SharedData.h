// The process-wide data every plug-in instance shares: the decoded pictures the editor draws,
// the table of embedded impulse responses the environment loader reads, and the table of the
// three recorded spaces. One object per process, held by std::shared_ptr; getInstance keeps only
// a weak reference, so the object goes with its last holder and the next call builds a new one.
//
// Threading: the impulse-response table and the space records are fixed after construction and
// may be read from any thread. The pictures are read and replaced on the message thread only:
// a re-render on the object's own thread ("QuirvaleGraphicUpdate") decodes and adjusts a new set
// off to the side, then posts it to the message thread, which publishes it whole and calls the
// requesters back. The thread never waits for the message thread, so the destructor (which
// stops and joins it) cannot deadlock with an editor.
#pragma once

#include "EnvironmentRecord.h"

#include <juce_graphics/juce_graphics.h>

#include <mutex>
#include <vector>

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

class SharedData : public juce::Thread, public std::enable_shared_from_this<SharedData>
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

    /** Asks for the pictures re-rendered with these settings on this object's thread. The new
        set is published later on the message thread, where `done` is then called, followed by
        onPicturesRendered. Requests made while a render runs are served together by one more
        render with the latest settings, so every `done` runs exactly once, after a render that
        includes its settings (unless the object is destroyed first). Never blocks. [message] */
    void requestRender (float newBrightness, float newContrast, std::function<void()> done);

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

    // Settings of the last render asked for, and a routine called on the message thread after
    // every render of the thread is published. [message]
    float brightness = 0.0f;
    float contrast = 0.0f;
    std::function<void()> onPicturesRendered;

private:
    struct PictureSet;

    SharedData();

    // Serves the requests until asked to exit: renders, then posts the set and the requests'
    // callbacks to the message thread. [worker]
    void run() override;

    // Builds a new set from the embedded data; touches no member but the sequence counter. [any]
    PictureSet renderPictures (float withBrightness, float withContrast);

    // Replaces the pictures unless a newer set is already in place. [message]
    void publish (PictureSet&& set);

    std::atomic<std::uint64_t> renderCount { 0 };   // sequence number of the last started render
    std::uint64_t publishedRender = 0;               // sequence number of the set in place [message]

    // The request waiting for the thread: settings and the callbacks of every request since the
    // last render began. Guarded by requestMutex (held only to copy or swap).
    std::mutex requestMutex;
    bool requestPending = false;
    float requestedBrightness = 0.0f, requestedContrast = 0.0f;
    std::vector<std::function<void()>> requestCallbacks;
    juce::WaitableEvent requestEvent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedData)
};
