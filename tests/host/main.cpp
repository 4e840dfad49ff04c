/*
 * Runs every GoogleTest suite, with the leak check held until threads end and a GUI initialiser
 * alive throughout.
 */
#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include "../LeakCheckAfterThreads.h"

int main (int argc, char** argv)
{
    qrv::test::holdLeakCheckUntilThreadsEnd();
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
