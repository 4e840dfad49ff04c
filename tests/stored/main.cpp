// The tests of stored files, or with QRV_WRITE_STORED=1 the writer of this version's files.
#include "WriteStoredFiles.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (std::getenv ("QRV_WRITE_STORED") != nullptr)
        return StoredFiles::writeStoredFiles (juce::File (QRV_STORED_DIR).getChildFile (QRV_VERSION));

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
