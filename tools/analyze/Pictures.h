#pragma once

#include <functional>
#include <ostream>
#include <vector>

namespace qrv::analysis
{

/** One picture in docs/: the data file the tool measures (data/<name>.dat) and the gnuplot script
    that draws it (plots/<name>.gp, writing <name>.png). */
struct Picture
{
    const char* name;
    std::function<void (std::ostream&)> writeData;
};

/** Every picture, in the order the README shows them. */
std::vector<Picture> pictures();

} // namespace qrv::analysis
