// gtest comes first: the X11 headers that JUCE pulls in define None, which gtest also uses.
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "MessageLoop.h"
#include "SharedData.h"

#include <juce_events/juce_events.h>

#include <thread>
#include <vector>

namespace
{
// Builds a 2-by-1 ARGB software image, cleared to transparent at creation, with one chosen colour
// per pixel, so each pixel can hit a different clamp case.
juce::Image twoPixels (juce::Colour first, juce::Colour second)
{
    juce::Image picture (juce::Image::ARGB, 2, 1, true, juce::SoftwareImageType());
    picture.setPixelAt (0, 0, first);
    picture.setPixelAt (1, 0, second);
    return picture;
}

// Checks only red, green and blue, never alpha, and tags each failure with the pixel's x so the
// message shows which of the two pixels broke.
void expectRgb (const juce::Image& picture, int x, int r, int g, int b)
{
    const auto c = picture.getPixelAt (x, 0);
    EXPECT_EQ ((int) c.getRed(), r) << "x " << x;
    EXPECT_EQ ((int) c.getGreen(), g) << "x " << x;
    EXPECT_EQ ((int) c.getBlue(), b) << "x " << x;
}

} // namespace

// Holding two pointers gives one object; dropping both destroys it, and the next getInstance
// builds a fresh one rather than handing back the old state.
TEST (SharedData, OneInstancePerProcessRebuiltAfterTheLastRelease)
{
    auto first = SharedData::getInstance();
    auto second = SharedData::getInstance();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);

    // The weak_ptr watches the instance without keeping it alive, so expired() is true only if no
    // other holder remains after the two resets.
    std::weak_ptr<SharedData> watch = first;
    first->brightness = 0.25f;
    first.reset();
    second.reset();
    EXPECT_TRUE (watch.expired());

    auto third = SharedData::getInstance();
    // The brightness of 0.25 set on the destroyed instance does not carry over: the rebuilt one
    // starts at 0.
    EXPECT_EQ (third->brightness, 0.0f);
}

TEST (SharedData, TablesPointIntoTheEmbeddedData)
{
    auto shared = SharedData::getInstance();
    // Expected names and places for the first three spaces; only the third has layout 1.
    const char* names[] = { "Temple of Mercury", "Piscina Mirabilis", "Cisternone" };
    const char* places[] = { "Naples, Italy", "Naples, Italy", "Livorno, Italy" };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (shared->spaces[(size_t) i].name, names[i]);
        EXPECT_EQ (shared->spaces[(size_t) i].place, places[i]);
        EXPECT_EQ (shared->spaces[(size_t) i].layout, i == 2 ? 1 : 0);
        EXPECT_TRUE (shared->spaces[(size_t) i].mapLink.isWellFormed());
    }

    int size = 0;
    // getNamedResource writes the resource's byte count into size; the table entry must hold the
    // same pointer and count.
    const auto* data = BinaryData::getNamedResource ("Piscina_gun_2_wav", size);
    EXPECT_EQ (shared->impulseResponses[7].data, data);
    EXPECT_EQ (shared->impulseResponses[7].size, (std::uint64_t) size);
}

TEST (SharedData, BrightnessAndContrastArithmetic)
{
    // The colours are chosen so that brightening pushes the first pixel's green and the second
    // pixel's red past 255.
    const auto picture = twoPixels (juce::Colour (100, 200, 30), juce::Colour (250, 10, 128));

    const auto unchanged = SharedData::applyBrightnessContrast (picture, 0.0f, 0.0f);
    expectRgb (unchanged, 0, 100, 200, 30);

    // Brightness 0.5 adds 64 to each channel here: 100, 200, 30 become 164, 255 after clamping
    // from 264, and 94, while 250, 10, 128 become 255, 74, 192.
    const auto brighter = SharedData::applyBrightnessContrast (picture, 0.5f, 0.0f);
    expectRgb (brighter, 0, 164, 255, 94);   // +64, clamped at 255
    expectRgb (brighter, 1, 255, 74, 192);

    // factor 259 x 355 / (255 x 159), about 2.268, around 128
    const auto contrasted = SharedData::applyBrightnessContrast (picture, 0.0f, 1.0f);
    // Each channel is pushed away from 128 by about 2.268: 100 gives 128 - 63.5, stored as 64; 200
    // gives about 291, clamped to 255; 30 falls below 0 and is clamped to 0. In the second pixel
    // 128 stays 128.
    expectRgb (contrasted, 0, 64, 255, 0);
    expectRgb (contrasted, 1, 255, 0, 128);

    EXPECT_EQ (picture.getPixelAt (0, 0), juce::Colour (100, 200, 30));   // the source is left alone

    // Translucent ARGB pixels and pictures without alpha are adjusted the same way.
    auto translucent = twoPixels (juce::Colour (100, 200, 30).withAlpha ((juce::uint8) 128), juce::Colour (250, 10, 128));
    const auto translucentBrighter = SharedData::applyBrightnessContrast (translucent, 0.5f, 0.0f);
    EXPECT_NEAR (translucentBrighter.getPixelAt (0, 0).getRed(), 164, 4);   // premultiplied storage rounds
    // Alpha itself passes through unchanged; only the colour channels are adjusted.
    EXPECT_EQ (translucentBrighter.getPixelAt (0, 0).getAlpha(), 128);

    // An RGB image with no alpha channel gives the same numbers as the ARGB source above.
    const auto rgb = SharedData::applyBrightnessContrast (picture.convertedToFormat (juce::Image::RGB), 0.5f, 0.0f);
    expectRgb (rgb, 0, 164, 255, 94);
    expectRgb (rgb, 1, 255, 74, 192);
    // A default image is invalid, and the result is an invalid image rather than a failure.
    EXPECT_FALSE (SharedData::applyBrightnessContrast ({}, 0.5f, 0.5f).isValid());
}

TEST (SharedData, RoundedCornersAreTransparentOnlyWhereAsked)
{
    juce::Image empty;
    SharedData::roundImageCorners (empty, true, 8.0f);   // nothing to do, must not fail

    // The image is created cleared to transparent and then filled opaque orange, so any pixel with
    // alpha 0 afterwards was cleared by the rounding.
    juce::Image picture (juce::Image::ARGB, 40, 30, true, juce::SoftwareImageType());
    picture.clear (picture.getBounds(), juce::Colours::orange);
    // createCopy gives the copy its own pixels, so rounding one image does not change the other.
    auto topOnly = picture.createCopy();
    // With true, the top corners become transparent while the bottom corners stay square.
    SharedData::roundImageCorners (topOnly, true, 8.0f);
    // With false, the bottom corners become transparent.
    SharedData::roundImageCorners (picture, false, 8.0f);

    EXPECT_EQ (topOnly.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (topOnly.getPixelAt (39, 0).getAlpha(), 0);
    EXPECT_GT (topOnly.getPixelAt (0, 29).getAlpha(), 250);   // square, up to edge smoothing
    EXPECT_GT (topOnly.getPixelAt (39, 29).getAlpha(), 250);
    // Pixels away from the corners keep their exact colour.
    EXPECT_EQ (topOnly.getPixelAt (20, 15), juce::Colours::orange);
    EXPECT_EQ (picture.getPixelAt (0, 29).getAlpha(), 0);
    EXPECT_EQ (picture.getPixelAt (39, 29).getAlpha(), 0);
}

TEST (SharedData, RequestsArePublishedOnTheMessageThreadAndEachCalledBackOnce)
{
    // The initialiser creates the message manager on this thread, so this thread is the message
    // thread that callbacks must arrive on.
    juce::ScopedJuceInitialiser_GUI gui;
    auto shared = SharedData::getInstance();
    const auto messageThread = std::this_thread::get_id();

    std::vector<int> calls;
    bool onMessageThread = true;
    int observed = 0;
    // The hook may fire fewer times than there are requests, since one render may serve several of
    // them; the checks below allow 1 to 3.
    shared->onPicturesRendered = [&] { ++observed; };

    // Three requests in a row: whichever render serves them, each is called back once and the
    // last settings asked for are the ones in place at the end.
    const auto before = shared->environmentPictures[0];
    for (int i = 0; i < 3; ++i)
        shared->requestRender (0.1f * (float) i, 0.0f, [&, i]
        {
            onMessageThread = onMessageThread && std::this_thread::get_id() == messageThread;
            calls.push_back (i);
        });

    EXPECT_EQ (calls.size(), 0u);   // nothing runs inside the request
    // Waits for all three callbacks; the extra 50 ms of pumping lets any duplicate or late
    // callback arrive, so the exact list check below would catch it.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return calls.size() == 3; }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (calls, (std::vector<int> { 0, 1, 2 }));
    EXPECT_TRUE (onMessageThread);
    EXPECT_GE (observed, 1);
    EXPECT_LE (observed, 3);

    // The last request asked for brightness 0.2 (0.1 times 2), so the picture in place must match
    // that adjustment of the picture captured before the requests.
    const auto expected = SharedData::applyBrightnessContrast (before, 0.2f, 0.0f);
    // The pixel comparison runs only when a picture was already present.
    if (before.isValid())
    {
        EXPECT_EQ (shared->environmentPictures[0].getPixelAt (400, 300), expected.getPixelAt (400, 300));
    }

    // The lambda refers to this test's locals, so the hook is cleared before they go out of scope.
    shared->onPicturesRendered = nullptr;
}

TEST (SharedData, ReleasingDuringARenderJoinsTheThreadWithoutCallingBack)
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::atomic<int> calls { 0 };
    {
        auto shared = SharedData::getInstance();
        // The request asks for contrast 0.3 and is still in flight when the scope ends and the
        // only holder is released.
        shared->requestRender (0.0f, 0.3f, [&calls] { ++calls; });
        // The last holder goes while the render may still run; the message thread is here and
        // does not pump, so a thread waiting for it would hang this test.
    }
    // Pumping for 100 ms gives any posted callback a chance to run; none may, since the requesting
    // instance is gone.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (calls.load(), 0);
    // getInstance builds a new instance here, and its hook is empty.
    EXPECT_FALSE (SharedData::getInstance()->onPicturesRendered);
}
