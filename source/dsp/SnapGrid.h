#pragma once

#include <algorithm>
#include <cstddef>

namespace qrv
{

/** Where in the host's stream the filters' decayed memory is cleared: at fixed positions, one every
    `interval` samples, counted from the first sound after the processor last came to rest.

    The recursive filters must have their tiny memory values cleared from time to time, or after a
    signal stops they decay into the subnormal range and never reach silence. Clearing at the end of
    every host block made the output depend on where the blocks ended: a memory zeroed a few samples
    earlier or later is a small step, and the low voicing sections, whose poles at four times the
    host rate lie very close to the unit circle, carry it on for a long time. The processor
    therefore cuts its blocks at these positions as well and clears only there, so that every
    partition of a signal meets the same clearings at the same samples.

    Counting from the first sound after rest, rather than from preparation, makes the output also
    independent of how much silence a host plays before the signal: a file rendered offline and the
    same file played through a live graph that was started earlier come out the same. At rest (all
    memory exactly zero, found only on a clearing position, so that every partition finds it at the
    same sample) silence in gives silence out and changes nothing, so it is not processed at all.

    512 samples: often enough that silence after a signal is reached soon and costs nothing, seldom
    enough that the cuts cost nothing measurable, and a whole multiple of the block sizes hosts use
    most, whose blocks are then not cut. */
class SnapGrid
{
public:
    static constexpr std::size_t interval = 512;

    /** Starts counting again: at rest, or from here. */
    void reset (bool atRest) noexcept
    {
        sinceLast = 0;
        resting = atRest;
    }

    bool isResting() const noexcept { return resting; }

    /** Leaves rest at the first sound: the next position is `interval` samples from here. */
    void wake() noexcept { reset (false); }

    /** Comes to rest: called on a position, with the memory all zero. */
    void rest() noexcept { resting = true; }

    /** The longest piece of at most `wanted` samples that does not run past the next position. */
    std::size_t pieceLength (std::size_t wanted) const noexcept { return std::min (wanted, interval - sinceLast); }

    /** Moves on by a piece of n samples, n at most pieceLength (n); true when it ends on a position. */
    bool advance (std::size_t n) noexcept
    {
        sinceLast += n;

        if (sinceLast < interval)
            return false;

        sinceLast = 0;
        return true;
    }

private:
    std::size_t sinceLast = 0;
    bool resting = false;
};

} // namespace qrv
