/*
 * Holds pictures, texts and impulse responses taken from embedded resources. getInstance shares
 * one instance among holders while any of them keeps its shared_ptr. The constructor fills the
 * impulse-response views and the three space records, then renders and publishes the twelve
 * adjustable pictures unadjusted. Brightness and contrast changes go either through
 * renderPicturesNow, which renders and publishes on the calling thread, or through requestRender,
 * which queues work for this object's thread. run() renders the latest request and posts the set
 * to the message thread. Every render takes a sequence number from renderCount, and publish drops
 * a set older than the one already published.
 */
#include "SharedData.h"

#include "BinaryData.h"

#include <juce_events/juce_events.h>

namespace
{
// The twelve adjustable pictures in the order of a PictureSet: background, the five knob strips
// (in the order they are re-rendered), then the six environment pictures.
constexpr int numPictures = 12;
// Indices from here on are the environment pictures: they get rounded top corners and go into
// environmentPictures.
constexpr int firstEnvironmentPicture = 6;

const char* const pictureResources[numPictures] = {
    "background_png",
    "big_knob_orange_png", "big_knob_blue_png", "small_knob_blue_png", "small_knob_green_png", "tiny_knob_green_png",
    "model_temple_of_mercury_png", "model_temple_of_mercury2_png",
    "model_piscina_mirabilis_png", "model_piscina_mirabilis2_png",
    "model_cisternone_png", "model_cisternone2_png",
};

// Names of the embedded impulse responses, read by position into impulseResponses.
const char* const impulseResponseResources[12] = {
    "Temple_of_Mercury_clap8_wav", "Temple_of_Mercury_gun4_wav",
    "Temple_of_Mercury_clap4_wav", "Temple_of_Mercury_gun3_wav",
    "Piscina_Mirabilis_balloon1_wav", "Piscina_Mirabilis_gun_wav",
    "Piscina_Mirabilis_balloon2_wav", "Piscina_gun_2_wav",
    "Cisternone_balloon_far_wav", "Cisternone_frusta_larga_far_wav",
    "Cisternone_balloon_near_wav", "Cisternone_frusta_larga_near_wav",
};

// Static description of one space; the picture names are listed in the order the constructor
// assigns them to the record.
struct SpaceResources
{
    const char* name;
    const char* place;
    const char* pictures[5];   // background, picture 1 to 3, map
    const char* description;
    const char* mapLink;
    int layout;
};

const SpaceResources spaceResources[3] = {
    { "Temple of Mercury", "Naples, Italy",
      { "background_tom_jpg", "ToM_left_jpg", "ToM_right_up_jpg", "ToM_right_down_jpg", "Italy_Pos1_png" },
      "description_temple_of_mercury_txt",
      "https://www.openstreetmap.org/?mlat=40.8190&mlon=14.0707#map=17/40.8190/14.0707", 0 },
    { "Piscina Mirabilis", "Naples, Italy",
      { "background_piscina_jpg", "Piscina_left_jpg", "Piscina_right_up_jpg", "Piscina_right_down_jpg", "Italy_Pos1_png" },
      "description_piscina_mirabilis_txt",
      "https://www.openstreetmap.org/?mlat=40.7930&mlon=14.0822#map=17/40.7930/14.0822", 0 },
    { "Cisternone", "Livorno, Italy",
      { "background_cisternone_jpg", "Cisternone_left_up_jpg", "Cisternone_left_down_jpg", "Cisternone_right_jpg", "Italy_Pos2_png" },
      "description_cisternone_txt",
      "https://www.openstreetmap.org/?mlat=43.5436&mlon=10.3222#map=17/43.5436/10.3222", 1 },
};

// Size 0 and a null pointer when the name is unknown, so callers test data before use.
ImpulseResponseData embedded (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return { data, data != nullptr ? (std::uint64_t) size : 0 };
}

// A null image when the resource is missing or does not decode.
juce::Image decodePicture (const char* name)
{
    const auto resource = embedded (name);
    return resource.data != nullptr ? juce::ImageFileFormat::loadFrom (resource.data, (size_t) resource.size) : juce::Image();
}

// Uses the resource's explicit byte count, so the text does not depend on a terminating zero.
juce::String embeddedText (const char* name)
{
    const auto resource = embedded (name);
    return resource.data != nullptr ? juce::String::fromUTF8 (static_cast<const char*> (resource.data), (int) resource.size)
                                    : juce::String();
}

// Clamps to 0..255 and truncates: 254.7 becomes 254, -3 becomes 0, 300 becomes 255.
juce::uint8 toChannel (float v) noexcept
{
    // Also maps NaN to 0.
    return v > 255.0f ? 255 : (v > 0.0f ? (juce::uint8) (int) v : 0);
}
} // namespace

//==================================================================================================
struct SharedData::PictureSet
{
    // Taken from renderCount; publish compares it with publishedRender.
    std::uint64_t sequence = 0;
    std::array<juce::Image, numPictures> pictures;
};

SharedData::SharedData()
    : juce::Thread ("QuirvaleGraphicUpdate")
{
    // Each entry takes the resource at the same position in impulseResponseResources.
    for (size_t i = 0; i < impulseResponses.size(); ++i)
        impulseResponses[i] = embedded (impulseResponseResources[i]);

    for (size_t i = 0; i < spaces.size(); ++i)
    {
        const auto& source = spaceResources[i];
        auto& record = spaces[i];

        record.name = source.name;
        record.place = source.place;
        record.mapLink = juce::URL (source.mapLink);
        record.description = embeddedText (source.description);
        record.layout = source.layout;

        juce::Image* pictures[] = { &record.backgroundPicture, &record.picture1, &record.picture2, &record.picture3, &record.mapPicture };

        // Missing resources leave null images, which roundImageCorners skips.
        for (size_t p = 0; p < 5; ++p)
            *pictures[p] = decodePicture (source.pictures[p]);

        // The four photos get all corners rounded with radius 12; the map picture stays square.
        for (auto* photo : { &record.backgroundPicture, &record.picture1, &record.picture2, &record.picture3 })
            roundImageCorners (*photo, false, 12.0f);
    }

    // Published synchronously, so the pictures exist before any caller gets the instance.
    publish (renderPictures (0.0f, 0.0f));
}

SharedData::~SharedData()
{
    // The thread waits only for its own event, never for the message thread.
    signalThreadShouldExit();
    // Wakes run() from its endless wait so that it sees the exit flag; without this signal
    // stopThread(-1) could wait for ever.
    requestEvent.signal();
    stopThread (-1);
}

std::shared_ptr<SharedData> SharedData::getInstance()
{
    // The weak_ptr keeps the instance alive only while someone holds it: after the last release,
    // the next call builds a fresh one.
    static juce::SpinLock lock;
    static std::weak_ptr<SharedData> instance;

    const juce::SpinLock::ScopedLockType scope (lock);

    if (auto existing = instance.lock())
        return existing;

    // Built under the lock, so two first callers cannot create two instances; the lock is held for
    // the whole constructor's decoding.
    std::shared_ptr<SharedData> created (new SharedData());
    instance = created;
    return created;
}

//==================================================================================================
void SharedData::roundImageCorners (juce::Image& picture, bool topOnly, float cornerSize)
{
    // Empty images, including those whose resource failed to decode, are left as they are.
    if (picture.getWidth() == 0 || picture.getHeight() == 0)
        return;

    const auto width = picture.getWidth();
    const auto height = picture.getHeight();

    // Draws the wanted shape in white on a transparent mask of the same size.
    juce::Image mask (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (mask);
        g.fillAll (juce::Colours::transparentBlack);
        g.setColour (juce::Colours::white);

        if (topOnly)
        {
            juce::Path shape;
            shape.addRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, cornerSize, cornerSize,
                                       true, true, false, false);
            g.fillPath (shape);
        }
        else
        {
            g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, cornerSize);
        }
    }

    const juce::Image::BitmapData maskPixels (mask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto maskAlpha = maskPixels.getPixelColour (x, y).getFloatAlpha();

            // Only pixels where the mask is partly transparent change: their alpha is multiplied
            // by the mask's, so anything outside the rounded shape becomes transparent.
            if (maskAlpha < 1.0f)
            {
                const auto colour = pixels.getPixelColour (x, y);
                pixels.setPixelColour (x, y, colour.withAlpha (colour.getFloatAlpha() * maskAlpha));
            }
        }
}

juce::Image SharedData::applyBrightnessContrast (const juce::Image& picture, float brightness, float contrast)
{
    auto copy = picture.createCopy();

    if (! copy.isValid())
        return copy;

    // Every channel value maps the same way, so the mapping is tabulated once.
    const auto factor = 259.0f * (255.0f + 100.0f * contrast) / (255.0f * (259.0f - 100.0f * contrast));
    const auto offset = 128.0f * brightness;
    std::array<juce::uint8, 256> table;

    for (size_t v = 0; v < table.size(); ++v)
        table[v] = toChannel (((float) v - 128.0f) * factor + 128.0f + offset);

    juce::Image::BitmapData pixels (copy, juce::Image::BitmapData::readWrite);
    const auto format = copy.getFormat();

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            auto* data = pixels.getPixelPointer (x, y);

            // Opaque pixels are adjusted in place: every byte but alpha is a colour channel, and
            // the channels share the table. Translucent ones go through their unpremultiplied colour.
            if (format == juce::Image::RGB)
            {
                // RGB pixels have three colour bytes and no alpha.
                for (int i = 0; i < 3; ++i)
                    data[i] = table[data[i]];
                continue;
            }

            if (format == juce::Image::ARGB && data[juce::PixelARGB::indexA] == 255)
            {
                for (int i = 0; i < 4; ++i)
                    if (i != juce::PixelARGB::indexA)
                        data[i] = table[data[i]];
                continue;
            }

            // Translucent pixels go through Colour, which reads and writes their unpremultiplied
            // components.
            const auto c = pixels.getPixelColour (x, y);
            pixels.setPixelColour (x, y, juce::Colour (table[c.getRed()], table[c.getGreen()], table[c.getBlue()], c.getAlpha()));
        }

    return copy;
}

//==================================================================================================
SharedData::PictureSet SharedData::renderPictures (float withBrightness, float withContrast)
{
    PictureSet set;
    // Numbered when the render starts, so among overlapping renders the one requested last wins in
    // publish.
    set.sequence = ++renderCount;

    for (int i = 0; i < numPictures; ++i)
    {
        // A render on this object's thread stops early when the object is being destroyed; run()
        // then drops the unfinished set.
        if (threadShouldExit())
            break;

        auto& picture = set.pictures[(size_t) i];
        // Decoded afresh each time, so adjustments always start from the original picture and
        // never build on earlier ones.
        picture = decodePicture (pictureResources[i]);

        if (i >= firstEnvironmentPicture)
            roundImageCorners (picture, true, 8.0f);

        if (withBrightness != 0.0f || withContrast != 0.0f)
            picture = applyBrightnessContrast (picture, withBrightness, withContrast);
    }

    return set;
}

void SharedData::publish (PictureSet&& set)
{
    // A set rendered before the one already published is dropped, so a slow render cannot
    // overwrite a newer result.
    if (set.sequence < publishedRender)
        return;

    publishedRender = set.sequence;

    // The first six slots are listed here; the environment slots are filled by the loop below.
    juce::Image* slots[numPictures] = { &backgroundImage, &bigKnobOrange, &bigKnobBlue, &smallKnobBlue,
                                        &smallKnobGreen, &tinyKnobGreen };

    for (int i = firstEnvironmentPicture; i < numPictures; ++i)
        slots[i] = &environmentPictures[(size_t) (i - firstEnvironmentPicture)];

    for (int i = 0; i < numPictures; ++i)
        *slots[i] = std::move (set.pictures[(size_t) i]);
}

void SharedData::loadPictures()
{
    // Publishes unadjusted pictures without changing the stored brightness and contrast.
    publish (renderPictures (0.0f, 0.0f));
}

void SharedData::renderPicturesNow (float newBrightness, float newContrast)
{
    brightness = newBrightness;
    contrast = newContrast;
    publish (renderPictures (newBrightness, newContrast));
}

void SharedData::requestRender (float newBrightness, float newContrast, std::function<void()> done)
{
    brightness = newBrightness;
    contrast = newContrast;
    {
        // Requests coalesce: only the latest brightness and contrast are kept, but every callback
        // is queued and runs after the next publish.
        const std::lock_guard<std::mutex> lock (requestMutex);
        requestPending = true;
        requestedBrightness = newBrightness;
        requestedContrast = newContrast;
        requestCallbacks.push_back (std::move (done));
    }

    // The thread stays up between requests, waiting on its event; it starts with the first one.
    if (! isThreadRunning())
        startThread();

    // Wakes the thread even when it was already running and waiting.
    requestEvent.signal();
}

void SharedData::run()
{
    while (! threadShouldExit())
    {
        float withBrightness = 0.0f, withContrast = 0.0f;
        std::vector<std::function<void()>> callbacks;
        {
            const std::lock_guard<std::mutex> lock (requestMutex);

            // A false requestPending leaves callbacks empty, which sends the loop to wait.
            if (requestPending)
            {
                requestPending = false;
                withBrightness = requestedBrightness;
                withContrast = requestedContrast;
                callbacks.swap (requestCallbacks);
            }
        }

        if (callbacks.empty())
        {
            // A signal that arrived since the check is not lost, because the event stays signalled
            // until a wait takes it.
            requestEvent.wait (-1);
            continue;
        }

        auto set = renderPictures (withBrightness, withContrast);

        // Exit was requested during the render: the possibly unfinished set is dropped, and its
        // callbacks never run.
        if (threadShouldExit())
            return;

        // Publishing happens on the message thread, where the pictures are read; the weak
        // reference drops the set when the object has gone meanwhile.
        juce::MessageManager::callAsync ([weak = weak_from_this(), set = std::move (set), callbacks = std::move (callbacks)]() mutable
        {
            // The set is still published when the rendering thread has since stopped, as long as
            // the object exists.
            const auto self = weak.lock();

            if (self == nullptr)
                return;

            // publish may drop this set as stale; the callbacks below still run.
            self->publish (std::move (set));

            for (auto& callback : callbacks)
                if (callback != nullptr)
                    callback();

            // Called through a copy of the observer.
            if (auto observer = self->onPicturesRendered)
                observer();
        });
    }
}
