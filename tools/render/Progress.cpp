#include "Progress.h"

#include <cstdio>

namespace
{
std::string bar (double fraction, int width)
{
    const int filled = (int) (fraction * width + 0.5);
    return "[" + std::string ((std::size_t) filled, '#') + std::string ((std::size_t) (width - filled), '.') + "]";
}

std::string clock (double seconds)
{
    const auto s = (long) (seconds + 0.5);
    char text[32];
    std::snprintf (text, sizeof (text), "%ld:%02ld", s / 60, s % 60);
    return text;
}

std::string shortName (const std::string& name, std::size_t width)
{
    if (name.size() <= width)
        return name + std::string (width - name.size(), ' ');
    return "..." + name.substr (name.size() - (width - 3));
}
} // namespace

Progress::Progress (std::size_t totalFiles, int slots, bool showBars)
    : total (totalFiles), running ((std::size_t) slots), bars (showBars)
{
}

void Progress::start (int slot, const std::string& name)
{
    std::lock_guard<std::mutex> guard (lock);
    auto& r = running[(std::size_t) slot];
    r.name = name;
    r.fraction = 0.0;
    r.active = true;
}

void Progress::update (int slot, double fraction) noexcept
{
    running[(std::size_t) slot].fraction.store (fraction, std::memory_order_relaxed);
}

void Progress::finish (int slot, const std::string& line)
{
    std::lock_guard<std::mutex> guard (lock);
    running[(std::size_t) slot].active = false;
    ++done;
    clearBars();
    std::fprintf (stdout, "%s\n", line.c_str());
    std::fflush (stdout);
    drawBars();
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

void Progress::close()
{
    std::lock_guard<std::mutex> guard (lock);
    clearBars();
    bars = false;
}

double Progress::overallFraction() const
{
    double sum = (double) done;
    for (const auto& r : running)
        if (r.active)
            sum += r.fraction.load (std::memory_order_relaxed);
    return total > 0 ? sum / (double) total : 1.0;
}

void Progress::clearBars()
{
    for (; drawnLines > 0; --drawnLines)
        std::fputs ("\033[1A\033[2K", stderr);
}

void Progress::drawBars()
{
    if (! bars)
        return;

    for (const auto& r : running)
    {
        if (! r.active)
            continue;
        const double f = r.fraction.load (std::memory_order_relaxed);
        std::fprintf (stderr, "  %s %s %3d%%\n", shortName (r.name, 32).c_str(), bar (f, 30).c_str(), (int) (f * 100.0));
        ++drawnLines;
    }

    const double f = overallFraction();
    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
    const std::string left = f > 0.01 ? clock (elapsed * (1.0 - f) / f) + " left" : "estimating";
    std::fprintf (stderr, "  %zu of %zu files %s %3d%%  %s\n", done, total, bar (f, 30).c_str(), (int) (f * 100.0), left.c_str());
    ++drawnLines;
    std::fflush (stderr);
}
