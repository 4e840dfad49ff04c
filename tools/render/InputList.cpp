/*
 * Reads long input lists and splits a batch into parts. readFileList reads a whole file, or
 * standard input, into memory and splits it on newlines or NULs. parseShard checks a "K/N" option,
 * and selectShard keeps the inputs whose file name shardOf hashes to part K. When no split was
 * asked, selectShard returns the list unchanged.
 */
#include "InputList.h"

#include <xxhash.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace
{
// Caps N; it also keeps K and N within int range for the casts in parseShard.
constexpr long maxShards = 1000000;

bool parseWhole (const std::string& text, long& value)
{
    // Requires a leading digit, since strtol would otherwise accept leading spaces and a sign.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol (text.c_str(), &end, 10);
    // errno catches a value beyond long; the end check rejects trailing text, as in "3x".
    return errno == 0 && end == text.c_str() + text.size();
}
} // namespace

bool readFileList (const std::string& source, bool nulSeparated, std::vector<std::string>& paths, std::string& error)
{
    std::string text;
    if (source == "-")
    {
        text.assign (std::istreambuf_iterator<char> (std::cin), {});
        if (std::cin.bad())
        {
            error = "cannot read the list of inputs from standard input";
            return false;
        }
    }
    else
    {
        std::error_code ec;
        // A folder is refused by name before any attempt to open it.
        if (std::filesystem::is_directory (source, ec))
        {
            error = "the list of inputs " + source + " is a folder";
            return false;
        }
        std::ifstream in (source, std::ios::binary);
        if (! in)
        {
            error = "cannot read the list of inputs " + source + ": " + std::strerror (errno);
            return false;
        }
        text.assign (std::istreambuf_iterator<char> (in), {});
        if (in.bad())
        {
            error = "cannot read the list of inputs " + source;
            return false;
        }
    }

    // Example: "a\n\nb\n" gives "a" and "b", because neither the empty entry nor the final newline
    // adds a path.
    const char separator = nulSeparated ? '\0' : '\n';
    std::size_t start = 0;
    while (start < text.size())
    {
        auto end = text.find (separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            paths.push_back (text.substr (start, end - start));
        start = end + 1;
    }

    if (paths.empty())
    {
        error = "the list of inputs " + (source == "-" ? std::string ("on standard input") : source) + " names no file";
        return false;
    }
    return true;
}

bool parseShard (const std::string& text, Shard& shard, std::string& error)
{
    const auto slash = text.find ('/');
    long k = 0, n = 0;
    // "2/3" passes. "0/3", "4/3", "2/", "/3" and "+2/3" all fail.
    if (slash == std::string::npos || ! parseWhole (text.substr (0, slash), k) || ! parseWhole (text.substr (slash + 1), n)
        || n < 1 || n > maxShards || k < 1 || k > n)
    {
        error = "--shard takes K/N, this run's part K from 1 to N of N parts (N from 1 to " + std::to_string (maxShards)
                + "), not '" + text + "'";
        return false;
    }
    shard = { (int) k, (int) n };
    return true;
}

int shardOf (const std::string& inputPath, int count)
{
    const auto name = std::filesystem::path (inputPath).filename().string();
    // The hash modulo count gives 0..count-1, and adding 1 makes the part number 1-based. Only the
    // file name is hashed, so /a/x.wav and /b/x.wav land in one part.
    return (int) (XXH64 (name.data(), name.size(), 0) % (XXH64_hash_t) count) + 1;
}

std::vector<std::string> selectShard (const std::vector<std::string>& inputs, const Shard& shard)
{
    // A count of 0 means no --shard was given.
    if (shard.count == 0)
        return inputs;
    std::vector<std::string> part;
    for (const auto& input : inputs)
        if (shardOf (input, shard.count) == shard.index)
            part.push_back (input);
    return part;
}
