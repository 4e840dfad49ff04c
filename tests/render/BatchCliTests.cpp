// qrv-render on large batches, run as a user runs it: resuming with --skip-done, lists of inputs,
// shards, the JSON Lines report, and the engines that spread a batch (GNU parallel, xargs).

#include "RenderTestSupport.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

using namespace rendertest;
namespace fs = std::filesystem;

namespace
{
bool contains (const std::string& text, const std::string& part) { return text.find (part) != std::string::npos; }

// Counts every match, overlapping ones included, because the search resumes one character after
// each hit: countOf ("aaa", "aa") is 2. The tests count lines of qrv-render's output this way,
// such as "ok     " for each rendered file.
std::size_t countOf (const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + 1))
        ++n;
    return n;
}

// Names and bytes of the files in a folder (hidden ones too).
std::map<std::string, std::string> contents (const std::string& folder)
{
    // A folder that does not exist gives an empty map, so differences() against it lists every
    // file of the other folder. Only the folder's direct entries are read, each name mapped to its
    // whole content.
    std::map<std::string, std::string> files;
    if (fs::exists (folder))
        for (const auto& e : fs::directory_iterator (folder))
            files[e.path().filename().string()] = readBytes (e.path().string());
    return files;
}

// The names of the files that differ between two folders, or are in one only; empty if alike.
std::string differences (const std::string& a, const std::string& b)
{
    // Files that differ or are only in the first folder are listed first, in name order, then
    // those only in the second, each followed by a space: for example "take1.wav take4.flac ". The
    // tests therefore expect exactly "" when the folders match byte for byte.
    const auto left = contents (a), right = contents (b);
    std::string different;
    for (const auto& [name, bytes] : left)
        if (right.count (name) == 0 || right.at (name) != bytes)
            different += name + " ";
    for (const auto& [name, bytes] : right)
        if (left.count (name) == 0)
            different += name + " ";
    return different;
}

std::vector<std::string> makeTakes (const ScratchFolder& dir, int count, double seconds, const std::string& folder = "takes")
{
    // Take i alternates 44100 and 48000 Hz (44100 + 3900) and mono and stereo by i % 2, and every
    // third take (i % 3 == 2) is 16-bit FLAC, the others 24-bit WAV. Each take is 10 ms longer
    // than the one before, so no two inputs are alike; take 2, for instance, is a 44100 Hz mono
    // FLAC of seconds + 0.02 s.
    fs::create_directories (dir / folder);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i)
    {
        const auto path = dir / (folder + "/take" + std::to_string (i) + (i % 3 == 2 ? ".flac" : ".wav"));
        writeFile (path, makeSignal (44100 + 3900 * (i % 2), 1 + i % 2, seconds + 0.01 * i),
                   i % 3 == 2 ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16 : SF_FORMAT_WAV | SF_FORMAT_PCM_24);
        paths.push_back (path);
    }
    return paths;
}

std::vector<juce::var> reportLines (const std::string& path)
{
    // Each line must parse as a JSON object. A line that does not is still pushed after a
    // non-fatal failure, so index i stays the report's i-th line, which the resumed-batch test
    // relies on when it splits the report at the first run's count.
    std::vector<juce::var> lines;
    std::ifstream in (path);
    for (std::string line; std::getline (in, line);)
    {
        juce::var parsed;
        const auto result = juce::JSON::parse (juce::String (line), parsed);
        EXPECT_TRUE (result.wasOk() && parsed.isObject()) << "not a JSON object: " << line;
        lines.push_back (parsed);
    }
    return lines;
}

std::string statusOf (const std::vector<juce::var>& lines, const std::string& input)
{
    // Matches the "input" field as text against the path exactly as it was spelled, and returns
    // the first match. "(none)" makes a missing line show up plainly in the failure message.
    for (const auto& l : lines)
        if (l["input"].toString().toStdString() == input)
            return l["status"].toString().toStdString();
    return "(none)";
}

void setModified (const std::string& path, const struct stat& like)
{
    // Gives the file the access and modification times recorded earlier, so a size-and-time check
    // cannot see that its content was changed. The ASSERT only leaves this helper, not the calling
    // test.
    const timespec times[2] = { like.st_atim, like.st_mtim };
    ASSERT_EQ (::utimensat (AT_FDCWD, path.c_str(), times, 0), 0);
}
} // namespace

TEST (RenderBatches, AStoppedBatchResumedWithSkipDoneEndsAsAnUninterruptedOne)
{
    const ScratchFolder dir;
    // Six 12-second takes give enough work that the batch is still running once two outputs have
    // appeared; the check that fewer than six are left requires this.
    const auto inputs = makeTakes (dir, 6, 12.0);

    auto args = inputs;
    args.insert (args.end(), { "-j", "1", "--eq", "2", "-d", dir / "whole" });
    ASSERT_EQ (runRender (args).exitCode, 0);

    // The same batch, stopped with Ctrl-C once two files are done.
    args.back() = dir / "out";
    auto stopped = args;
    stopped.insert (stopped.end(), { "--report", dir / "report.jsonl" });
    fs::create_directories (dir / "out");
    const auto pid = startRender (stopped, dir / "stdout", dir / "stderr");
    std::size_t finished = 0;
    // Polls every 10 ms for up to 3000 rounds (30 s). Names starting with '.' are not counted,
    // because the test treats them as files still being written and expects none to be left after
    // the stop.
    for (int i = 0; i < 3000 && finished < 2; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        finished = 0;
        for (const auto& e : fs::directory_iterator (dir / "out"))
            finished += e.path().filename().string()[0] != '.' ? 1u : 0u;
    }
    ::kill (pid, SIGINT);
    // A process ended by SIGINT is expected to exit with 128 + 2 = 130.
    ASSERT_EQ (waitForExit (pid), 128 + SIGINT) << readBytes (dir / "stderr");

    const auto left = contents (dir / "out");
    ASSERT_GE (left.size(), 2u);
    ASSERT_LT (left.size(), inputs.size()) << "the batch ended before it was stopped";
    for (const auto& [name, bytes] : left)
    {
        EXPECT_NE (name[0], '.') << "a temporary file was left";
        EXPECT_EQ (bytes, readBytes (dir / ("whole/" + name))) << name;
    }
    // The report holds a whole line for each file that ended, the one stopped included.
    const auto firstReport = reportLines (dir / "report.jsonl");
    EXPECT_GE (firstReport.size(), left.size());
    for (const auto& [name, bytes] : left)
        EXPECT_EQ (statusOf (firstReport, dir / ("takes/" + name)), "rendered") << name;

    // Again with --skip-done: the done ones are kept, the rest rendered, exit 0.
    auto resumed = args;
    resumed.insert (resumed.end(), { "--skip-done", "--report", dir / "report.jsonl" });
    const auto run = runRender (resumed);
    ASSERT_EQ (run.exitCode, 0) << run.out << run.err;
    // If two files were done before the stop, the resumed run must print two skips and four "ok
    // " lines for the six inputs.
    EXPECT_EQ (countOf (run.out, "(already done; skipped)"), left.size()) << run.out;
    EXPECT_EQ (countOf (run.out, "ok     "), inputs.size() - left.size()) << run.out;
    EXPECT_EQ (differences (dir / "out", dir / "whole"), "");

    const auto report = reportLines (dir / "report.jsonl");
    // The report is appended to rather than replaced, so the resumed run's lines are those after
    // the first run's. There must be one for each of the six inputs.
    const std::vector<juce::var> second (report.begin() + (long) firstReport.size(), report.end());
    ASSERT_EQ (second.size(), inputs.size());
    for (const auto& input : inputs)
    {
        const auto name = fs::path (input).filename().string();
        EXPECT_EQ (statusOf (second, input), left.count (name) > 0 ? "skipped-done" : "rendered") << name;
    }
}

TEST (RenderBatches, SkipDoneKeepsButReportsAnOutputMadeDifferentlyOrDamaged)
{
    struct Row
    {
        const char* what;
        std::function<void (const ScratchFolder&)> change;
        std::vector<std::string> args;
        const char* reason; // nullptr: done
    };
    // Each row renders a fresh input with --eq 1, applies its change, then runs again with
    // --skip-done plus the row's own options. A row with a reason expects exit 1 and the output
    // kept unchanged.
    const Row rows[] = {
        { "nothing changed", [] (const ScratchFolder&) {}, {}, nullptr },
        { "another EQ", [] (const ScratchFolder&) {}, { "--eq", "2" }, "was made with other settings" },
        { "another bit depth", [] (const ScratchFolder&) {}, { "--bits", "16" }, "was made with other settings" },
        { "the input edited, its size and time kept",
          [] (const ScratchFolder& d)
          {
              struct stat before {};
              ::stat ((d / "in.wav").c_str(), &before);
              auto bytes = readBytes (d / "in.wav");
              // Flipping the lowest bit of the last byte keeps the size, and setModified then
              // restores the times, so only the content tells that the input changed.
              bytes[bytes.size() - 1] ^= 0x01;
              std::ofstream (d / "in.wav", std::ios::binary | std::ios::trunc) << bytes;
              setModified (d / "in.wav", before);
          },
          {}, "was made from another input, or the input has changed since" },
        { "the input touched",
          [] (const ScratchFolder& d)
          {
              // The content stays the same and only the times change; this is still reported as a
              // changed input.
              const timespec times[2] = { { 1600000000, 0 }, { 1600000000, 0 } };
              ::utimensat (AT_FDCWD, (d / "in.wav").c_str(), times, 0);
          },
          {}, "was made from another input, or the input has changed since" },
        { "the output cut short",
          [] (const ScratchFolder& d)
          {
              const auto bytes = readBytes (d / "out/in.wav");
              // Cutting 1000 bytes off the end makes the output shorter than a finished one.
              std::ofstream (d / "out/in.wav", std::ios::binary | std::ios::trunc) << bytes.substr (0, bytes.size() - 1000);
          },
          {}, "is cut off" },
        { "another program's file", [] (const ScratchFolder& d) { writeFile (d / "out/in.wav", makeSignal (48000, 2, 0.3), SF_FORMAT_WAV | SF_FORMAT_PCM_24); },
          {}, "holds no record of how it was made" },
    };
    for (const auto& row : rows)
    {
        const ScratchFolder dir;
        writeFile (dir / "in.wav", makeSignal (48000, 2, 0.3), SF_FORMAT_WAV | SF_FORMAT_PCM_24);
        ASSERT_EQ (runRender ({ dir / "in.wav", "--eq", "1", "-d", dir / "out" }).exitCode, 0);
        row.change (dir);
        const auto before = readBytes (dir / "out/in.wav");

        std::vector<std::string> args { dir / "in.wav", "--eq", "1", "-d", dir / "out", "--skip-done" };
        args.insert (args.end(), row.args.begin(), row.args.end());
        const auto kept = runRender (args);
        // In every row --skip-done leaves the existing output exactly as it was, whether it counts
        // as done or is only reported.
        EXPECT_EQ (readBytes (dir / "out/in.wav"), before) << row.what;
        if (row.reason == nullptr)
        {
            EXPECT_EQ (kept.exitCode, 0) << row.what << ": " << kept.out;
            EXPECT_TRUE (contains (kept.out, "(already done; skipped)")) << kept.out;
            continue;
        }
        EXPECT_EQ (kept.exitCode, 1) << row.what;
        EXPECT_TRUE (contains (kept.out, "out/in.wav " + std::string (row.reason) + "; kept it (--force replaces)")) << kept.out;

        // With --force as well it is made again, and then counts as done.
        args.push_back ("--force");
        EXPECT_EQ (runRender (args).exitCode, 0) << row.what;
        EXPECT_NE (readBytes (dir / "out/in.wav"), before) << row.what;
        args.pop_back();
        EXPECT_TRUE (contains (runRender (args).out, "(already done; skipped)")) << row.what;
    }
}

TEST (RenderBatches, ListsOfInputsFromAFileOrStandardInputInBothForms)
{
    const ScratchFolder dir;
    const auto inputs = makeTakes (dir, 3, 0.2);
    fs::create_directories (dir / "odd");
    // A name containing a newline can only be passed through the NUL-separated (-0) form, since a
    // newline list would split it in two.
    const auto oddName = dir / "odd/two\nlines.wav";
    writeFile (oddName, makeSignal (48000, 1, 0.2), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // As the command line takes them: relative to the current folder, or absolute.
    const auto relative = fs::relative (inputs[0]).string();

    // The list holds a relative path, an absolute one, an empty line and a missing file, and one
    // more input comes from the command line. The expected "1 of 4 files failed" therefore shows
    // that the empty line is not counted as a file.
    std::ofstream (dir / "list.txt") << relative << "\n" << inputs[1] << "\n\n" << dir / "missing.wav" << "\n";
    const auto run = runRender ({ "--files-from", dir / "list.txt", inputs[2], "-d", dir / "out" });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (contains (run.out, "missing.wav: cannot read it")) << run.out;
    EXPECT_EQ (countOf (run.out, "ok     "), 3u) << run.out;
    EXPECT_TRUE (contains (run.err, "1 of 4 files failed")) << run.err;

    std::ofstream (dir / "list0", std::ios::binary) << oddName << '\0' << inputs[1] << '\0';
    const auto nul = runRender ({ "-0", "--files-from", "-", "-d", dir / "out0" }, 0, dir / "list0");
    EXPECT_EQ (nul.exitCode, 0) << nul.out << nul.err;
    EXPECT_EQ (contents (dir / "out0").size(), 2u);
    // 9600 frames is 48000 Hz × 0.2 s, which shows that the name with the newline was read whole
    // and its output written under the same name.
    EXPECT_EQ (readFile (dir / "out0/two\nlines.wav").info.frames, 9600);

    // A list that names an output as an input: it is never written over.
    std::ofstream (dir / "own.txt") << inputs[1] << "\n" << dir / "out/take1.wav" << "\n";
    // Even with --force, an output path that is also an input is refused and the run exits 1.
    const auto own = runRender ({ "--files-from", dir / "own.txt", "-d", dir / "out", "--force" });
    EXPECT_EQ (own.exitCode, 1);
    EXPECT_TRUE (contains (own.out, "is the input")) << own.out;
    EXPECT_TRUE (contains (own.out, "never written over")) << own.out;
}

TEST (RenderBatches, ShardsTogetherMakeTheUnsplitRunsOutputsEachOnce)
{
    const ScratchFolder dir;
    const auto inputs = makeTakes (dir, 8, 0.2);
    {
        std::ofstream list (dir / "list.txt");
        for (auto it = inputs.rbegin(); it != inputs.rend(); ++it) // the order makes no difference
            list << *it << "\n";
    }
    auto args = inputs;
    args.insert (args.end(), { "-d", dir / "whole", "--eq", "3" });
    ASSERT_EQ (runRender (args).exitCode, 0);
    const auto whole = contents (dir / "whole");
    ASSERT_EQ (whole.size(), inputs.size());

    // Three shards, 1/3 to 3/3, of the same list of eight inputs. emplace fails if a name is
    // already there, so any output made by two shards is reported. Together the shards must render
    // all eight and match the unsplit run byte for byte.
    constexpr int parts = 3;
    std::map<std::string, std::string> together;
    std::size_t rendered = 0;
    for (int k = 1; k <= parts; ++k)
    {
        const auto shard = std::to_string (k) + "/" + std::to_string (parts);
        const auto run = runRender ({ "--shard", shard, "--files-from", dir / "list.txt", "--eq", "3",
                                      "-d", dir / ("part" + std::to_string (k)) });
        EXPECT_EQ (run.exitCode, 0) << shard << run.err;
        rendered += countOf (run.out, "ok     ");
        for (const auto& [name, bytes] : contents (dir / ("part" + std::to_string (k))))
            EXPECT_TRUE (together.emplace (name, bytes).second) << name << " rendered by two shards";
    }
    EXPECT_EQ (rendered, inputs.size());
    EXPECT_TRUE (together == whole) << "the shards' outputs differ from the unsplit run's";

    // 0/3 and 4/3 put K outside 1..N, 1/0 has no parts, and one/three is not numeric. Each must
    // exit 2 before the output folder is created.
    for (const char* bad : { "0/3", "4/3", "1/0", "one/three" })
    {
        const auto refused = runRender ({ "--shard", bad, "--files-from", dir / "list.txt", "-d", dir / "never" });
        EXPECT_EQ (refused.exitCode, 2) << bad;
        EXPECT_TRUE (contains (refused.err, "--shard takes K/N")) << refused.err;
    }
    EXPECT_FALSE (fs::exists (dir / "never"));
}

TEST (RenderBatches, TheReportHasALineForEveryInputWithWhatWasPrinted)
{
    const ScratchFolder dir;
    writeFile (dir / "a.wav", makeSignal (48000, 2, 1.0), SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    writeFile (dir / "quad.wav", makeSignal (48000, 4, 0.1), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // The four-channel input fails and the stereo one renders, so the batch exits 1 with one
    // report line for each file.
    const auto run = runRender ({ dir / "a.wav", dir / "quad.wav", "--eq", "1.5", "--input", "4", "--bits", "16",
                                  "-d", dir / "out", "--report", dir / "report.jsonl" });
    EXPECT_EQ (run.exitCode, 1);

    const auto lines = reportLines (dir / "report.jsonl");
    ASSERT_EQ (lines.size(), 2u);
    // The test does not assume the order of the lines; it picks them apart by their status.
    const auto& ok = lines[0]["status"] == juce::var ("rendered") ? lines[0] : lines[1];
    const auto& bad = &ok == &lines[0] ? lines[1] : lines[0];
    EXPECT_EQ (ok["input"].toString().toStdString(), dir / "a.wav");
    EXPECT_EQ (ok["output"].toString().toStdString(), dir / "out/a.wav");
    EXPECT_EQ ((bool) ok["settings"]["tube"], true);
    EXPECT_DOUBLE_EQ ((double) ok["settings"]["eq"], 1.5);
    EXPECT_DOUBLE_EQ ((double) ok["settings"]["input_db"], 4.0);
    EXPECT_EQ (ok["settings"]["bits"].toString(), "16");
    EXPECT_EQ (ok["settings"]["plugin_version"].toString(), "1.0.0");
    // These values follow from makeSignal (48000, 2, 1.0): 1 s is 48000 frames.
    EXPECT_DOUBLE_EQ ((double) ok["duration_s"], 1.0);
    EXPECT_EQ ((juce::int64) ok["frames"], 48000);
    EXPECT_GT ((double) ok["speed"], 1.0);
    EXPECT_EQ (ok["peak"]["before_unit"].toString(), "dBFS");
    EXPECT_EQ (ok["peak"]["after_unit"].toString(), "dBTP");
    // The levels are the printed ones.
    char printed[160];
    // Formatting the JSON values with one decimal place must reproduce the printed line exactly,
    // so the report and the printout carry the same levels.
    std::snprintf (printed, sizeof (printed), "peak %.1f dBFS -> true peak %.1f dBTP  loudness %.1f -> %.1f LUFS",
                   (double) ok["peak"]["before"], (double) ok["peak"]["after"],
                   (double) ok["loudness_lufs"]["before"], (double) ok["loudness_lufs"]["after"]);
    EXPECT_TRUE (contains (run.out, printed)) << run.out << "\nwanted: " << printed;
    EXPECT_EQ (bad["status"].toString(), "failed");
    EXPECT_TRUE (bad["reason"].toString().contains ("4 channels"));
    EXPECT_FALSE (bad.hasProperty ("peak"));

    // Refused before anything is rendered: the report may not be an input, an output, a folder,
    // nor a file that cannot be made.
    writeFile (dir / "b.wav", makeSignal (48000, 1, 0.1), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const auto inputBefore = readBytes (dir / "b.wav");
    struct Refusal { std::string report; const char* mustMention; };
    // "./b.wav" names the input under another spelling. "fresh/b.wav" is where -d fresh would
    // write b.wav's output. A folder, and a path under folders that do not exist, cannot take the
    // report.
    const Refusal refusals[] = {
        { dir / "b.wav", "is the input" },
        { dir / "./b.wav", "is the input" },
        { dir / "fresh/b.wav", "is the output of" },
        { dir.path, "is a folder" },
        { dir / "no/such/folder/report.jsonl", "cannot write the report" },
    };
    for (const auto& r : refusals)
    {
        const auto refused = runRender ({ dir / "b.wav", "-d", dir / "fresh", "--report", r.report });
        EXPECT_EQ (refused.exitCode, 2) << r.report;
        EXPECT_TRUE (contains (refused.err, r.mustMention)) << refused.err;
        // A refusal happens before rendering starts, so b.wav never gets an output, and the input
        // check below shows the report never wrote over it either.
        EXPECT_FALSE (fs::exists (dir / "fresh/b.wav")) << r.report;
    }
    EXPECT_EQ (readBytes (dir / "b.wav"), inputBefore);

    // A report that fills the disk is warned of; the batch goes on to its end. (The limit holds
    // for the program's own printed lines too, so only the first of them is looked at here.)
    const auto full = runRender ({ dir / "a.wav", dir / "b.wav", "-d", dir / "full", "--report", dir / "full.jsonl" }, 64);
    EXPECT_EQ (full.exitCode, 1);
    // The failure to write the report is warned of once, not once per file.
    EXPECT_EQ (countOf (full.err, "qrv-render: warning: cannot write the report"), 1u) << full.err;
    EXPECT_TRUE (fs::is_empty (dir / "full")) << "no partial output";
}

TEST (RenderBatches, RefusesABadListBeforeTouchingAnyFile)
{
    const ScratchFolder dir;
    std::ofstream (dir / "empty.txt") << "";
    struct Row { std::vector<std::string> args; const char* mustMention; };
    // Every row must exit 2. The "-" row relies on standard input being empty, and the last row
    // uses -0 without --files-from.
    const Row rows[] = {
        { { "--files-from", dir / "empty.txt", "-d", dir / "out" }, "names no file" },
        { { "--files-from", dir / "absent.txt", "-d", dir / "out" }, "cannot read the list of inputs" },
        { { "--files-from", "-", "-d", dir / "out" }, "names no file" }, // standard input is empty
        { { "--files-from", dir / "empty.txt", "-o", dir / "x.wav" }, "--files-from needs -d OUTDIR" },
        { { "-0", "a.wav", "-d", dir / "out" }, "--null reads the list of --files-from" },
    };
    for (const auto& row : rows)
    {
        const auto run = runRender (row.args);
        EXPECT_EQ (run.exitCode, 2) << row.mustMention;
        EXPECT_TRUE (contains (run.err, row.mustMention)) << run.err;
    }
    // The folder must still hold only the empty list: no output folder and no x.wav were made.
    EXPECT_EQ (dir.entries(), (std::vector<std::string> { "empty.txt" }));
}

TEST (RenderBatches, TheReadmesCommandLinesForParallelXargsAndSlurmSplitABatchExactly)
{
    // The forms the README gives, each run here on this machine: GNU parallel's --sshlogin ":" is
    // the local machine; the Slurm script's body runs once per array index.
    struct Row { const char* engine; std::string commandLine; };
    // parallel runs two jobs at a time locally, and {} becomes 1 to 4, so four shards each write
    // their own report. xargs passes two NUL-separated paths per process, two processes at a time.
    // The bash row writes the Slurm script with printf and runs it four times with the array
    // variables set, stopping at the first failure.
    const Row rows[] = {
        { "parallel",
          "find takes -type f > list.txt && "
          "parallel --sshlogin 2/: --workdir . qrv-render --quiet --skip-done --shard {}/4 --files-from list.txt "
          "-d out --report reports/shard-{}.jsonl ::: 1 2 3 4" },
        { "xargs", "find takes -type f -print0 | xargs -0 -n 2 -P 2 qrv-render --quiet --skip-done -j 1 -d out" },
        { "bash",
          "find takes -type f > list.txt && printf '%s\\n' '#!/bin/bash' '#SBATCH --array=1-4' "
          "'qrv-render --quiet --skip-done --shard \"$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT\" --files-from list.txt -d out' "
          "> render.sbatch && for i in 1 2 3 4; do SLURM_ARRAY_TASK_ID=$i SLURM_ARRAY_TASK_COUNT=4 bash render.sbatch || exit 1; done" },
    };
    for (const auto& row : rows)
    {
        if (! haveProgram (row.engine))
        {
            // A missing engine counts as a failure, not a skip.
            ADD_FAILURE() << row.engine << " is not installed (scripts/setup.sh installs it)";
            continue;
        }
        const ScratchFolder work;
        const auto inputs = makeTakes (work, 6, 0.2);
        auto args = inputs;
        args.insert (args.end(), { "-d", work / "whole" });
        ASSERT_EQ (runRender (args).exitCode, 0);

        fs::create_directories (work / "reports");
        const auto run = runShell (row.commandLine, work);
        EXPECT_EQ (run.exitCode, 0) << row.engine << ": " << run.out << run.err;
        // Each engine's way of splitting the batch must match the unsplit run byte for byte, with
        // each input rendered exactly once.
        EXPECT_EQ (differences (work / "out", work / "whole"), "") << row.engine;
        EXPECT_EQ (countOf (run.out, "ok     "), inputs.size()) << row.engine << ": each input once\n" << run.out;
    }
}
