#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Every allocation and release of the whole test program goes through these; they are counted
// only on the thread that holds the counter open. The framework's timer thread keeps running
// beside the test and allocates for its own messages; those are not the audio thread's.
namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 };
std::atomic<int> releases { 0 };

void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;

    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    if (p != nullptr && counting)
        ++releases;

    std::free (p);
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
// Clang leaves sized deallocation off in C++17, and <new> then declares neither of these two; the test
// library, built by GCC, calls them all the same.
#if ! defined(__cpp_sized_deallocation)
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
#endif
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }

using namespace qrvtest;

TEST (Realtime, ProcessBlockNeitherAllocatesNorFrees)
{
    struct Case
    {
        bool tubeOn;
        float mix;
        int channels;
        std::size_t blockSize;
    };

    // Including a block larger than prepared and one with a non-finite burst, which take the
    // piecewise and the clean-up paths.
    for (const Case c : { Case { true, 4.0f, 2, 512 }, Case { true, 0.0f, 2, 512 }, Case { false, 2.0f, 2, 512 },
                          Case { true, 4.0f, 1, 512 }, Case { true, 4.0f, 2, 2000 } })
    {
        ProcessorRig rig;
        ASSERT_TRUE (rig.setChannels (c.channels));
        rig.prepare (48000.0, 512);
        rig.setAll (c.tubeOn, c.mix, 6.0f, 2.0f);

        auto audio = stereoVoice (48000.0, c.blockSize * 4);
        audio.resize (static_cast<std::size_t> (c.channels));
        audio[0][c.blockSize + 3] = std::numeric_limits<float>::quiet_NaN();

        std::vector<float*> pointers;
        for (auto& channel : audio)
            pointers.push_back (channel.data());
        juce::MidiBuffer midi;

        for (std::size_t block = 0; block < 4; ++block)
        {
            for (std::size_t ch = 0; ch < pointers.size(); ++ch)
                pointers[ch] = audio[ch].data() + block * c.blockSize;
            juce::AudioBuffer<float> buffer (pointers.data(), c.channels, static_cast<int> (c.blockSize));

            allocations = 0;
            releases = 0;
            counting = true;
            rig.processor->processBlock (buffer, midi);
            counting = false;

            EXPECT_EQ (allocations.load(), 0) << "block " << block;
            EXPECT_EQ (releases.load(), 0) << "block " << block;
        }
    }
}

TEST (Realtime, CounterSeesAnAllocation)
{
    // The counter itself works: a vector that grows is seen.
    allocations = 0;
    counting = true;
    std::vector<int> v (100);
    counting = false;
    EXPECT_GE (allocations.load(), 1);
    EXPECT_EQ (v.size(), 100u);
}
