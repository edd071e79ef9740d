#include "Randomizer.h"

#include "ParameterLocks.h"

namespace
{
// One of `steps` hundredths from `first`; the step is counted in integers so rounding can never
// reach past the last one.
float hundredths (juce::Random& random, int first, int steps)
{
    const int step = juce::jlimit (0, steps - 1, (int) std::floor (random.nextFloat() * (float) steps));
    return (float) (first + step) / 100.0f;
}
} // namespace

float Randomizer::knobValue (juce::Random& random)
{
    return hundredths (random, 0, 100);
}

float Randomizer::dryValue (juce::Random& random)
{
    return hundredths (random, 0, 50);
}

float Randomizer::wetValue (juce::Random& random)
{
    return hundredths (random, 20, 40);
}

int Randomizer::pickIndex (juce::Random& random, int numItems)
{
    return numItems > 0 ? random.nextInt (numItems) : -1;
}

bool Randomizer::isLeftAlone (const torvix::ControlProtocol& control, const juce::StringArray& lockedNames)
{
    return control.parameter == nullptr
        || control.parameterLocked
        || (control.randomLockEnabled && control.randomLocked)
        || lockedNames.contains (ParameterLocks::nameOf (control));
}
