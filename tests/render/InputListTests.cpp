// Lists of inputs and the split of a batch into shards.

#include "InputList.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>

using rendertest::ScratchFolder;

namespace
{
using Paths = std::vector<std::string>;

// Writes the bytes unchanged in binary mode, so there is no newline translation, and returns the
// file's path. The stream is a temporary, so it is closed and flushed at the end of its statement,
// before the path is used.
std::string write (const ScratchFolder& dir, const std::string& name, const std::string& bytes)
{
    std::ofstream (dir / name, std::ios::binary) << bytes;
    return dir / name;
}
} // namespace

TEST (FileList, ReadsOnePathALineOrOneEndedByNulAsWritten)
{
    const ScratchFolder dir;
    struct Row { std::string bytes; bool nul; Paths expected; };
    // Newline lists drop empty lines but keep leading spaces and a last line with no newline. NUL
    // lists keep newlines inside names and skip the empty entry between two NULs. The explicit
    // lengths carry the embedded NULs, where the C-string constructor would stop. Length 25 leaves
    // off the literal's final NUL, so the last name there is unterminated.
    const Row rows[] = {
        { "a.wav\nsub/b.flac\n", false, { "a.wav", "sub/b.flac" } },
        { "a.wav\n\n  spaced name.wav\nlast.wav", false, { "a.wav", "  spaced name.wav", "last.wav" } },
        { std::string ("line\nbreak.wav\0/abs/c.wav\0", 25), true, { "line\nbreak.wav", "/abs/c.wav" } },
        { std::string ("x.wav\0\0y.wav", 12), true, { "x.wav", "y.wav" } },
    };
    for (const auto& row : rows)
    {
        Paths paths;
        std::string error;
        // Each row rewrites the same file, "list". ASSERT ends the test at the first row that
        // fails to read.
        ASSERT_TRUE (readFileList (write (dir, "list", row.bytes), row.nul, paths, error)) << error;
        EXPECT_EQ (paths, row.expected);
    }
}

TEST (FileList, RefusesAListThatNamesNothingOrCannotBeRead)
{
    const ScratchFolder dir;
    struct Row { std::string path; const char* mustMention; };
    // The rows are an empty file, a file of blank lines only (both name no file), a path that does
    // not exist, and the scratch folder itself.
    const Row rows[] = {
        { write (dir, "empty", ""), "names no file" },
        { write (dir, "blank", "\n\n"), "names no file" },
        { dir / "missing", "cannot read the list of inputs" },
        { dir.path, "is a folder" },
    };
    for (const auto& row : rows)
    {
        Paths paths;
        std::string error;
        EXPECT_FALSE (readFileList (row.path, false, paths, error)) << row.path;
        EXPECT_NE (error.find (row.mustMention), std::string::npos) << error;
    }
}

TEST (Shards, ParseKOfNAndRefuseAnythingElse)
{
    Shard shard;
    std::string error;
    ASSERT_TRUE (parseShard ("2/5", shard, error)) << error;
    EXPECT_EQ (shard.index, 2);
    EXPECT_EQ (shard.count, 5);
    ASSERT_TRUE (parseShard ("1/1", shard, error));

    // The refused inputs are an index of zero or past the count, a zero or negative count,
    // non-digits, a missing or extra part, a fraction, surrounding spaces and the empty string.
    for (const char* bad : { "0/3", "4/3", "1/0", "0/0", "-1/3", "1/-3", "a/b", "1", "1/", "/3", "1/3/5", "1.5/3", " 1/3", "1/3 ", "" })
    {
        // The error is cleared first, so a message left by an earlier call cannot satisfy the
        // check below.
        error.clear();
        EXPECT_FALSE (parseShard (bad, shard, error)) << bad;
        EXPECT_NE (error.find ("--shard takes K/N"), std::string::npos) << error;
    }
}

TEST (Shards, AreDisjointCoverTheListWhateverItsOrderAndKeepOneOutputInOnePart)
{
    Paths inputs;
    // Gives 300 distinct names spread over 7 folders.
    for (int i = 0; i < 300; ++i)
        inputs.push_back ("takes/day" + std::to_string (i % 7) + "/take" + std::to_string (i) + ".wav");
    auto shuffled = inputs;
    std::shuffle (shuffled.begin(), shuffled.end(), std::mt19937 (7));

    for (const int count : { 1, 2, 3, 8 })
    {
        std::multiset<std::string> all;
        for (int k = 1; k <= count; ++k)
        {
            // The same part is taken from the ordered and the shuffled list. Equal sets show that
            // membership depends on each name, not its position.
            const auto part = selectShard (inputs, { k, count });
            const auto partShuffled = selectShard (shuffled, { k, count });
            EXPECT_EQ (std::set<std::string> (part.begin(), part.end()),
                       std::set<std::string> (partShuffled.begin(), partShuffled.end()));
            // A fair share: no part empty, none more than twice its due.
            EXPECT_GT (part.size(), 0u);
            // For 300 inputs in 8 parts the bound is 2*300/8+1 = 76, so a part may hold at most
            // 75.
            EXPECT_LT (part.size(), 2 * inputs.size() / (std::size_t) count + 1);
            all.insert (part.begin(), part.end());
        }
        // Comparing as multisets shows no input is lost and none lands in two parts.
        EXPECT_EQ (all, std::multiset<std::string> (inputs.begin(), inputs.end())) << count << " parts";
    }

    // Inputs that would write one output (the same name in two folders) share a part.
    for (const int count : { 2, 5, 16 })
        EXPECT_EQ (shardOf ("a/take.wav", count), shardOf ("/elsewhere/b/take.wav", count));

}

TEST (Shards, ArePinnedToXXH64OfTheNameSoEveryVersionAndMachineAgrees)
{
    // XXH64 (name, seed 0) mod N, plus one, as `printf %s NAME | xxhsum -H1` gives the hash.
    struct Row { const char* path; int parts[5]; };
    // Expected 1-based part numbers, one per count in counts below. The trailing comment on each
    // row gives the hash the numbers derive from.
    const Row rows[] = {
        { "take0.wav", { 2, 1, 4, 3, 2 } },                        // 60f8aebb876f94a7
        { "/mnt/shared/takes/take1.wav", { 1, 1, 1, 4, 5 } },      // 8611f0b8631a5504
        { "../interview-03.flac", { 1, 1, 1, 2, 1 } },             // 95ab069bce887604
    };
    const int counts[] = { 2, 3, 4, 7, 10 };
    for (const auto& row : rows)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (shardOf (row.path, counts[i]), row.parts[i]) << row.path << " of " << counts[i];
}
