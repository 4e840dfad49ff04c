/*
 * Builds the one-line progress text for a single file and for a whole batch at a given terminal
 * width, and checks it. The line must always be shorter than the width. At 80 columns the layout
 * is exact. At narrower widths the line shortens in a set order: the name is cut to its end behind
 * "...", the percent stays, and the bar is dropped last.
 */
#include "Progress.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const std::string longName = "2026-12-13 interview, second half, take 4 (room mic).wav";

// True when text ends with end. The size check comes first so the offset passed to compare can
// never underflow.
bool endsWith (const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare (text.size() - end.size(), end.size(), end) == 0;
}
} // namespace

// A line that reaches the terminal's last column wraps, and the bars drawn over it pile up.
TEST (ProgressLines, StopShortOfTheLastColumnAtEveryWidth)
{
    // Every width from 1 to 240 is tried, including widths too small for even the percent. The
    // line must still come out shorter than the width there.
    for (int columns = 1; columns <= 240; ++columns)
    {
        SCOPED_TRACE (columns);
        for (const auto& name : { std::string ("a.wav"), longName })
            EXPECT_LT (fileProgressLine (name, 0.5, columns).size(), (std::size_t) columns);
        EXPECT_LT (batchProgressLine (7, 120, 0.25, "12:34 left", columns).size(), (std::size_t) columns);
    }
}

TEST (ProgressLines, KeepTheirFullLayoutOnAnEightyColumnTerminal)
{
    // At 80 columns the name field is 32 characters after two spaces: 11 characters of name plus
    // 21 of padding. Then comes a 30-cell bar, half filled at 0.5, then the percent right-aligned
    // in four characters.
    EXPECT_EQ (fileProgressLine ("take-01.wav", 0.5, 80),
               "  take-01.wav" + std::string (21, ' ') + " [" + std::string (15, '#') + std::string (15, '.') + "]  50%");
    // A name too long for the field keeps its last 29 characters behind "...". This fills the same
    // 32 columns, and the bar is full at 1.0.
    EXPECT_EQ (fileProgressLine (longName, 1.0, 80),
               "  ..." + longName.substr (longName.size() - 29) + " [" + std::string (30, '#') + "] 100%");
    // At 0.2 the 30-cell batch bar has 6 filled cells, and the time left follows the percent.
    EXPECT_EQ (batchProgressLine (3, 20, 0.2, "1:05 left", 80),
               "  3 of 20 files [" + std::string (6, '#') + std::string (24, '.') + "]  20%  1:05 left");
}

TEST (ProgressLines, NarrowTerminalsKeepTheNameEndAndPercentThenDropTheBar)
{
    struct Case
    {
        int columns;
        bool hasBar;
    };
    // At 60 and 40 columns the file line still has a bar. At 24 and 14 only the shortened name and
    // the percent remain.
    for (const auto& c : { Case { 60, true }, Case { 40, true }, Case { 24, false }, Case { 14, false } })
    {
        SCOPED_TRACE (c.columns);
        const auto line = fileProgressLine (longName, 0.42, c.columns);
        EXPECT_TRUE (endsWith (line, " 42%")) << line;
        EXPECT_EQ (line.find ('[') != std::string::npos, c.hasBar) << line;
        EXPECT_NE (line.find ("..."), std::string::npos) << line;
    }

    const auto batch = batchProgressLine (7, 120, 0.25, "12:34 left", 40);
    // At 40 columns the batch line has already dropped its bar but keeps the count, percent and
    // time left.
    EXPECT_EQ (batch, "  7 of 120 files  25%  12:34 left");
}

TEST (ProgressLines, AFractionOutsideZeroToOneIsShownClamped)
{
    // A fraction above 1 is drawn as a full bar at 100%, and one below 0 as an empty bar at 0%.
    EXPECT_TRUE (endsWith (fileProgressLine ("a.wav", 1.7, 80), "[" + std::string (30, '#') + "] 100%"));
    EXPECT_TRUE (endsWith (fileProgressLine ("a.wav", -0.3, 80), "[" + std::string (30, '.') + "]   0%"));
}
