#pragma once

#include <string>
#include <vector>

// Inputs beyond the command line's limit, and a batch split over machines.

// Reads a list of paths, one a line (or each ended by NUL), from a file or, for "-", from standard
// input. Empty entries are left out; paths are kept exactly as written (relative ones resolve from
// the current folder, as on the command line). Fails for a list that cannot be read or names nothing.
bool readFileList (const std::string& source, bool nulSeparated, std::vector<std::string>& paths, std::string& error);

// --shard K/N: this run takes part K of N.
struct Shard
{
    int index = 0; // 1..count; 0: no split
    int count = 0;
};

bool parseShard (const std::string& text, Shard& shard, std::string& error);

// The part (1..count) an input belongs to. It depends only on the input's file name, the name its
// output gets: inputs that would write one output fall in one part, where the rule that two inputs
// never share an output holds as in an unsplit run. The hash is fixed (XXH64, seed 0), so every
// machine, whatever the order of its list, puts a file in the same part.
int shardOf (const std::string& inputPath, int count);

// The inputs of this run's part, in the order given.
std::vector<std::string> selectShard (const std::vector<std::string>& inputs, const Shard& shard);
