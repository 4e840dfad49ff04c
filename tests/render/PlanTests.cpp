// Which output each input gets, and the outputs that are refused because they would write over
// an input, by whatever name or link it is reached.

#include "Plan.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

using rendertest::ScratchFolder;

namespace
{
// Creates the file with one character in it, since links and the path checks below need a real
// file.
void touch (const std::string& path) { std::ofstream (path) << "x"; }
} // namespace

TEST (Plan, OutputsKeepTheInputsNamesInTheOutputFolder)
{
    // The arguments are the inputs, an output file and an output folder. With a folder, each
    // output is the folder plus the input's base name, and an empty refusal means the task may
    // run.
    const auto plan = planTasks ({ "a/x.wav", "b/y.flac" }, "", "out");
    ASSERT_EQ (plan.tasks.size(), 2u);
    EXPECT_EQ (plan.tasks[0].task.output, "out/x.wav");
    EXPECT_EQ (plan.tasks[1].task.output, "out/y.flac");
    EXPECT_EQ (plan.tasks[0].refusal, "");
    EXPECT_EQ (plan.tasks[1].refusal, "");
}

TEST (Plan, AnOutputThatIsAnInputIsRefusedByAnyName)
{
    const ScratchFolder dir;
    touch (dir / "take.wav");
    // Gives the same file two more names, a hard link and a symbolic link. The rows below must see
    // through both.
    ASSERT_EQ (::link ((dir / "take.wav").c_str(), (dir / "hard.wav").c_str()), 0);
    ASSERT_EQ (::symlink ((dir / "take.wav").c_str(), (dir / "soft.wav").c_str()), 0);
    ::mkdir ((dir / "sub").c_str(), 0755);

    struct Row { std::string outputFile, outputDir; };
    const Row rows[] = {
        { dir / "take.wav", "" },       // the same path
        { dir / "sub/../take.wav", "" }, // another spelling
        { dir / "hard.wav", "" },        // a hard link
        { dir / "soft.wav", "" },        // a symbolic link
        { "", dir.path },                // the input's own folder
    };
    for (const auto& row : rows)
    {
        const auto plan = planTasks ({ dir / "take.wav" }, row.outputFile, row.outputDir);
        ASSERT_EQ (plan.tasks.size(), 1u);
        EXPECT_NE (plan.tasks[0].refusal.find ("never written over"), std::string::npos)
            << row.outputFile << row.outputDir << ": " << plan.tasks[0].refusal;
    }
}

TEST (Plan, AnOutputThatIsAnotherInputIsRefused)
{
    const ScratchFolder dir;
    ::mkdir ((dir / "out").c_str(), 0755);
    touch (dir / "a.wav");
    touch (dir / "out/a.wav");
    // out/a.wav is the second input, and it is also where a.wav would be written. It would also
    // write itself, so both tasks are refused.
    const auto plan = planTasks ({ dir / "a.wav", dir / "out/a.wav" }, "", dir / "out");
    ASSERT_EQ (plan.tasks.size(), 2u);
    EXPECT_NE (plan.tasks[0].refusal.find ("never written over"), std::string::npos);
    EXPECT_NE (plan.tasks[1].refusal.find ("never written over"), std::string::npos);
}

TEST (Plan, AFileNamedTwiceIsRenderedOnceAndTwoInputsNeverShareAnOutput)
{
    const ScratchFolder dir;
    ::mkdir ((dir / "a").c_str(), 0755);
    ::mkdir ((dir / "b").c_str(), 0755);
    touch (dir / "a/take.wav");
    touch (dir / "b/take.wav");
    ASSERT_EQ (::symlink ((dir / "a/take.wav").c_str(), (dir / "alias.wav").c_str()), 0);

    // Four names reach two files. The repeat and the symbolic link fold into a/take.wav, leaving
    // two tasks and one note each. b/take.wav would also write out/take.wav, so the second task is
    // refused.
    const auto plan = planTasks ({ dir / "a/take.wav", dir / "a/take.wav", dir / "alias.wav", dir / "b/take.wav" }, "",
                                 dir / "out");
    ASSERT_EQ (plan.tasks.size(), 2u);
    EXPECT_EQ (plan.notes.size(), 2u);
    EXPECT_EQ (plan.tasks[0].refusal, "");
    EXPECT_NE (plan.tasks[1].refusal.find ("another input already writes"), std::string::npos) << plan.tasks[1].refusal;
}
