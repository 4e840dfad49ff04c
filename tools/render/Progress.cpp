/*
 * Draws a live progress display on stderr: one line per running slot, then one batch line with a
 * bar, a percentage and the time left. Result lines go to stdout. Workers call start, update and
 * finish for their slot. Every method that prints holds the mutex while it erases the lines drawn
 * before (counted in drawnLines), prints its line and draws the bars again, so the outputs of two
 * of these calls do not mix. update only stores an atomic fraction, without the lock, and the next
 * draw reads it. close erases the bars and turns drawing off.
 */
#include "Progress.h"

#include <algorithm>
#include <cstdio>

#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
// Rounds to the nearest cell: 0.5 at width 5 gives 2.5 + 0.5 = 3, "[###..]". The clamp keeps
// filled within 0..width, so the count of dots is never negative.
std::string bar (double fraction, int width)
{
    const int filled = (int) (std::clamp (fraction, 0.0, 1.0) * width + 0.5);
    return "[" + std::string ((std::size_t) filled, '#') + std::string ((std::size_t) (width - filled), '.') + "]";
}

// Rounds to whole seconds, and minutes have no upper bound: 3725.4 s becomes 3725, printed
// "62:05".
std::string clock (double seconds)
{
    const auto s = (long) (seconds + 0.5);
    char text[32];
    std::snprintf (text, sizeof (text), "%ld:%02ld", s / 60, s % 60);
    return text;
}

// Padded to the width, or its end kept behind "..." (the end tells takes apart).
std::string shortName (const std::string& name, std::size_t width)
{
    // A short name is padded to the full width so the columns after it line up. At width 3 or less
    // there is no room for "...", so only the name's last letters are kept.
    if (name.size() <= width)
        return name + std::string (width - name.size(), ' ');
    if (width <= 3)
        return name.substr (name.size() - width);
    return "..." + name.substr (name.size() - (width - 3));
}

// Truncates rather than rounds, so 0.999 shows " 99%" and "100%" appears only at 1.0. The width of
// 3 keeps the column steady.
std::string percent (double fraction)
{
    char text[16];
    std::snprintf (text, sizeof (text), "%3d%%", (int) (std::clamp (fraction, 0.0, 1.0) * 100.0));
    return text;
}

// Full-width bars on a terminal of 80 columns; narrower ones get shorter bars, then none.
constexpr int widestBar = 30, narrowestBar = 5, widestName = 32, narrowestName = 12;

// A bar takes a space and its two brackets besides its width. A file's line holds, besides its
// name: the indent, a space and the percentage ("100%"), and the bar's share when it has one.
constexpr int aroundBar = 1 + 2;
constexpr int besideName = 2 + 1 + 4;
constexpr int besideNameAndBar = besideName + aroundBar;
} // namespace

std::string fileProgressLine (const std::string& name, double fraction, int columns)
{
    // Worked at 80 columns: room 79, nameWidth min((79 - 10) / 2, 32) = 32, barWidth min(30, 69 -
    // 32) = 30. At 30 columns nameWidth is 9, below narrowestName, so no bar is drawn and the name
    // gets 29 - 7 = 22 columns.
    const int room = std::max (columns - 1, 0);
    const auto done = percent (fraction);
    const int nameWidth = std::clamp ((room - besideNameAndBar) / 2, 0, widestName);
    // A name cut to a few letters tells nothing: below that, the name takes the bar's place.
    const int barWidth = nameWidth >= narrowestName ? std::min (widestBar, room - besideNameAndBar - nameWidth) : 0;

    const auto line = barWidth >= narrowestBar
                          ? "  " + shortName (name, (std::size_t) nameWidth) + " " + bar (fraction, barWidth) + " " + done
                          : "  " + shortName (name, (std::size_t) std::max (room - besideName, 0)) + " " + done;
    // The last guard for a terminal so narrow that even the fixed parts overflow: the line never
    // reaches the last column.
    return line.substr (0, (std::size_t) room);
}

std::string batchProgressLine (std::size_t done, std::size_t total, double fraction,
                               const std::string& timeLeft, int columns)
{
    const int room = std::max (columns - 1, 0);
    const auto count = "  " + std::to_string (done) + " of " + std::to_string (total) + " files ";
    const auto tail = percent (fraction) + "  " + timeLeft;
    // The bar gets whatever the count and the tail leave, up to 30. A result below 5, negative
    // included, drops the bar.
    const int barWidth = std::min (widestBar, room - (int) count.size() - aroundBar - (int) tail.size());

    const auto line = barWidth >= narrowestBar ? count + bar (fraction, barWidth) + " " + tail : count + tail;
    return line.substr (0, (std::size_t) room);
}

int terminalColumns (int fd)
{
    winsize size {};
    // Fails on a descriptor that is not a terminal; a reported width of 0 is also taken as
    // unknown.
    return ::ioctl (fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? (int) size.ws_col : 80;
}

// One Running per slot, never resized. A slot number must lie in 0..slots-1, because nothing
// checks it.
Progress::Progress (std::size_t totalFiles, int slots, bool showBars)
    : total (totalFiles), running ((std::size_t) slots), bars (showBars)
{
}

void Progress::start (int slot, const std::string& name)
{
    std::lock_guard<std::mutex> guard (lock);
    auto& r = running[(std::size_t) slot];
    r.name = name;
    // The fraction is reset before the slot shows again, so a reused slot does not start with its
    // last file's fraction.
    r.fraction = 0.0;
    r.active = true;
}

void Progress::update (int slot, double fraction) noexcept
{
    // Relaxed and lock-free, so workers can call it often. Nothing draws here; the value shows at
    // the next redraw or print.
    running[(std::size_t) slot].fraction.store (fraction, std::memory_order_relaxed);
}

void Progress::finish (int slot, const std::string& line)
{
    std::lock_guard<std::mutex> guard (lock);
    // The slot is freed and counted before the redraw, so the file's bar disappears in the same
    // draw that counts it as whole.
    running[(std::size_t) slot].active = false;
    ++done;
    clearBars();
    std::fprintf (stdout, "%s\n", line.c_str());
    std::fflush (stdout);
    drawBars();
}

void Progress::settle (const std::string& line)
{
    {
        std::lock_guard<std::mutex> guard (lock);
        ++done;
    }
    // The lock is released before print, which takes it again; std::mutex is not recursive.
    print (line);
}

void Progress::print (const std::string& line, bool toErrors)
{
    std::lock_guard<std::mutex> guard (lock);
    clearBars();
    std::fprintf (toErrors ? stderr : stdout, "%s\n", line.c_str());
    std::fflush (toErrors ? stderr : stdout);
    drawBars();
}

void Progress::redraw()
{
    std::lock_guard<std::mutex> guard (lock);
    clearBars();
    drawBars();
}

// With bars off, drawBars returns at once, so later prints write plain lines and leave nothing to
// erase.
void Progress::close()
{
    std::lock_guard<std::mutex> guard (lock);
    clearBars();
    bars = false;
}

double Progress::overallFraction() const
{
    // Finished files count whole and running ones by their fraction: with total 10, done 3 and two
    // slots at 0.5 and 0.25, the result is 3.75 / 10 = 0.375. A total of 0 gives 1.0 rather than a
    // division by zero.
    double sum = (double) done;
    for (const auto& r : running)
        if (r.active)
            sum += r.fraction.load (std::memory_order_relaxed);
    return total > 0 ? sum / (double) total : 1.0;
}

void Progress::clearBars()
{
    // Each pass moves the cursor up one row and erases it. This works only because every drawn
    // line fills exactly one row.
    for (; drawnLines > 0; --drawnLines)
        std::fputs ("\033[1A\033[2K", stderr);
}

void Progress::drawBars()
{
    if (! bars)
        return;

    // Asked on every draw, so a terminal resized during a run gets lines that fit it.
    const int columns = terminalColumns (STDERR_FILENO);

    for (const auto& r : running)
    {
        if (! r.active)
            continue;
        std::fprintf (stderr, "%s\n", fileProgressLine (r.name, r.fraction.load (std::memory_order_relaxed), columns).c_str());
        ++drawnLines;
    }

    const double f = overallFraction();
    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
    // Linear extrapolation: 60 s elapsed at f = 0.25 gives 60 x 0.75 / 0.25 = 180 s, "3:00 left".
    // At 1% or less it shows "estimating", which also keeps f away from zero in the division.
    const std::string left = f > 0.01 ? clock (elapsed * (1.0 - f) / f) + " left" : "estimating";
    std::fprintf (stderr, "%s\n", batchProgressLine (done, total, f, left, columns).c_str());
    ++drawnLines;
    std::fflush (stderr);
}
