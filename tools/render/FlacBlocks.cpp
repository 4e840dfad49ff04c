/*
 * Copies cue sheet and application metadata blocks from one FLAC into another through libFLAC's
 * chain interface. carriedBlocks clones the wanted blocks out of the input's chain.
 * carryFlacBlocks then reads the output's chain, appends the clones after its last block and
 * writes it back; for an output that is not a FLAC it only names each block as left out. The
 * unique_ptr aliases free the libFLAC objects on every return path.
 */
#include "FlacBlocks.h"

#include <FLAC/metadata.h>

#include <memory>

namespace
{
struct DeleteChain
{
    void operator() (FLAC__Metadata_Chain* c) const noexcept { FLAC__metadata_chain_delete (c); }
};
struct DeleteIterator
{
    void operator() (FLAC__Metadata_Iterator* i) const noexcept { FLAC__metadata_iterator_delete (i); }
};
struct DeleteBlock
{
    void operator() (FLAC__StreamMetadata* b) const noexcept { FLAC__metadata_object_delete (b); }
};
using Chain = std::unique_ptr<FLAC__Metadata_Chain, DeleteChain>;
using Iterator = std::unique_ptr<FLAC__Metadata_Iterator, DeleteIterator>;
using Block = std::unique_ptr<FLAC__StreamMetadata, DeleteBlock>;

Chain readChain (const std::string& path)
{
    Chain chain (FLAC__metadata_chain_new());
    if (chain == nullptr || ! FLAC__metadata_chain_read (chain.get(), path.c_str()))
        return nullptr;
    return chain;
}

Iterator iterate (FLAC__Metadata_Chain& chain)
{
    Iterator it (FLAC__metadata_iterator_new());
    if (it != nullptr)
        FLAC__metadata_iterator_init (it.get(), &chain);
    return it;
}

std::vector<Block> carriedBlocks (const std::string& path)
{
    std::vector<Block> blocks;
    const auto chain = readChain (path);
    // An unreadable input gives no blocks rather than an error.
    const auto it = chain != nullptr ? iterate (*chain) : nullptr;
    if (it == nullptr)
        return blocks;
    do
    {
        const auto* block = FLAC__metadata_iterator_get_block (it.get());
        // The clones outlive the chain, which is freed on return; a clone that fails stays null
        // and later fails the copy.
        if (block->type == FLAC__METADATA_TYPE_CUESHEET || block->type == FLAC__METADATA_TYPE_APPLICATION)
            blocks.emplace_back (FLAC__metadata_object_clone (block));
    } while (FLAC__metadata_iterator_next (it.get()));
    return blocks;
}

std::string nameOf (const FLAC__StreamMetadata& block)
{
    if (block.type == FLAC__METADATA_TYPE_CUESHEET)
        return "the FLAC cue sheet";
    const auto* id = block.data.application.id;
    // An application block is named by its four-byte id, taken as raw bytes.
    return "the FLAC application block " + std::string (reinterpret_cast<const char*> (id), 4);
}
} // namespace

FlacBlockReport carryFlacBlocks (const std::string& input, const std::string& output, bool outputIsFlac)
{
    FlacBlockReport report;
    auto blocks = carriedBlocks (input);
    if (blocks.empty())
        return report;
    if (! outputIsFlac)
    {
        for (const auto& block : blocks)
            report.leftOut.push_back (nameOf (*block) + " (no such block in the output's format)");
        return report;
    }

    const auto chain = readChain (output);
    const auto it = chain != nullptr ? iterate (*chain) : nullptr;
    report.failed = it == nullptr;
    if (report.failed)
        return report;
    // Moves to the last block, so the carried blocks follow it in the input's order.
    while (FLAC__metadata_iterator_next (it.get()))
        ;
    for (auto& block : blocks)
    {
        if (block == nullptr || ! FLAC__metadata_iterator_insert_block_after (it.get(), block.get()))
        {
            report.failed = true;
            // Returning before the write leaves the output file as TagLib saved it.
            return report;
        }
        block.release(); // the chain owns it now
        report.carried += 1;
    }
    // Padding last, where a tagger looks for it; the file rewritten only if the blocks outgrow it.
    FLAC__metadata_chain_sort_padding (chain.get());
    // true lets existing padding absorb the new blocks; false means the file's stats are not
    // preserved.
    report.failed = ! FLAC__metadata_chain_write (chain.get(), true, false);
    return report;
}
