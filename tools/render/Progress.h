#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

// The display's lines, fitted to a terminal `columns` wide. They stop short of the last column:
// a terminal wraps a line that reaches it, and the bars could then no longer be cleared.
std::string fileProgressLine (const std::string& name, double fraction, int columns);
std::string batchProgressLine (std::size_t done, std::size_t total, double fraction,
                               const std::string& timeLeft, int columns);

// The width of the terminal on a file descriptor; 80 when it cannot be told.
int terminalColumns (int fd);

// What the user sees while files render: on a terminal, a bar per running file and one for the
// whole batch with the time left; otherwise (or quiet) only the one line each file ends with.
class Progress
{
public:
    Progress (std::size_t totalFiles, int slots, bool showBars);

    // A running file in a slot: fraction done, 0..1. Called from the workers.
    void start (int slot, const std::string& name);
    void update (int slot, double fraction) noexcept;

    // The file's result line; frees its slot.
    void finish (int slot, const std::string& line);
    // The line of a file that never ran (refused, or already done): it counts as finished.
    void settle (const std::string& line);
    // A line that belongs to no file (a warning, a note).
    void print (const std::string& line, bool toErrors = false);

    // Draws the bars again (main thread, a few times a second).
    void redraw();
    // Clears the bars for good.
    void close();

private:
    void clearBars();
    void drawBars();
    double overallFraction() const;

    struct Running
    {
        std::string name;
        std::atomic<double> fraction { 0.0 };
        bool active = false;
    };

    std::size_t total;
    std::size_t done = 0;
    std::vector<Running> running;
    bool bars;
    int drawnLines = 0;
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
    std::mutex lock;
};
