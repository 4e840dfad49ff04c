#include <JuceHeader.h>
#include <gtest/gtest.h>

// The editor tests render components offscreen, which needs the framework's GUI side
// initialised (no display is required).
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
