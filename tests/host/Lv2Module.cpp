/*
 * Hosts the plug-in through the raw LV2 C API. Lv2Module dlopens the bundle's shared library and
 * takes descriptor 0. Lv2Instance keeps its own URI table for urid:map, builds the options and
 * feature arrays the setup asks for, instantiates, connects every port to buffers it owns and
 * activates. Each run copies the input in and rewrites the atom sequence headers. State passes
 * through save and restore callbacks: save collects every stored entry into a map, and restore
 * hands back a single key.
 */
#include "Lv2Module.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <stdexcept>

std::string lv2PluginUri() { return QRV_LV2_URI; }
std::string lv2StateKey() { return lv2PluginUri() + ":StateString"; }
std::string lv2ParameterUri (const std::string& parameterID) { return lv2PluginUri() + ":" + parameterID; }

namespace
{
// The framework's port order for a stereo effect, as its dsp.ttl lists them (and the lv2info
// test checks): audio in 0-1, audio out 2-3, atom in, atom out, latency, free-wheeling, enabled,
// then the five knobs.
enum Port : uint32_t
{
    audioInLeft,
    audioInRight,
    audioOutLeft,
    audioOutRight,
    atomIn,
    atomOut,
    latency,
    freeWheeling,
    enabled,
    // Equals 9, so knob i sits at port 9 + i.
    firstControl
};

// 64 KiB for each atom sequence buffer, held as 8192 64-bit words.
constexpr size_t sequenceBytes = 65536;

std::string findBinary (const std::string& bundlePath)
{
    // Returns the first .so the directory listing yields and throws if there is none.
    for (const auto& entry : std::filesystem::directory_iterator (bundlePath))
        if (entry.path().extension() == ".so")
            return entry.path().string();

    throw std::runtime_error ("no shared library in " + bundlePath);
}

// Refers to the caller's bytes, so it may only be used while restoreState's restore call runs.
struct StateSource
{
    LV2_URID key, type;
    const std::vector<char>& bytes;
};
} // namespace

// The instance reference lets the capture-free store callback unmap type URIDs. A second store
// under the same key replaces the first.
struct Lv2Instance::StoredEntries
{
    Lv2Instance& instance;
    std::map<LV2_URID, StoredValue> entries;
};

Lv2HostSetup Lv2HostSetup::full (int32_t maxBlockLength)
{
    Lv2HostSetup setup;
    setup.announcedMaxBlockLength = maxBlockLength;
    return setup;
}

// featureArray stays true, so instantiate gets an array that holds only the terminating null.
Lv2HostSetup Lv2HostSetup::bare()
{
    Lv2HostSetup setup;
    setup.uridMap = setup.options = setup.boundedBlockLength = false;
    return setup;
}

Lv2HostSetup lv2SparseHostSetup()
{
    auto setup = Lv2HostSetup::bare();
    setup.uridMap = true;
    setup.atomIn = setup.atomOut = false;
    return setup;
}

Lv2Module::Lv2Module (const std::string& bundlePath) : bundle (bundlePath)
{
    // RTLD_NOW resolves every symbol here, so a missing one fails at load rather than later.
    // RTLD_LOCAL keeps the module's symbols out of the global namespace.
    handle = dlopen (findBinary (bundlePath).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw std::runtime_error (std::string ("dlopen failed: ") + dlerror());

    using DescriptorFn = const LV2_Descriptor* (*) (uint32_t);
    auto getDescriptor = reinterpret_cast<DescriptorFn> (dlsym (handle, "lv2_descriptor"));
    plugin = getDescriptor != nullptr ? getDescriptor (0) : nullptr;
    if (plugin == nullptr)
        throw std::runtime_error ("lv2_descriptor failed");

    // The module stays mapped: the framework inside may still have threads winding down.
}

// The delegated constructor returns with a null handle when instantiate fails; this one throws
// instead. The destructor still runs and returns early on that null handle.
Lv2Instance::Lv2Instance (const Lv2Module& module, double sampleRate, uint32_t maxBlockLength)
    : Lv2Instance (module, sampleRate, maxBlockLength, Lv2HostSetup::full (static_cast<int32_t> (maxBlockLength)))
{
    if (handle == nullptr)
        throw std::runtime_error ("instantiate failed");
}

Lv2Instance::Lv2Instance (const Lv2Module& module, double sampleRate, uint32_t audioBufferLength, const Lv2HostSetup& hostSetup)
    : setup (hostSetup), descriptor (&module.descriptor())
{
    // Capture-free lambdas convert to the C function pointers, with this as the handle. Copying is
    // deleted, which also removes moves, so that address stays fixed.
    mapFeature = { this, [] (LV2_URID_Map_Handle self, const char* uri) {
                       return static_cast<Lv2Instance*> (self)->map (uri);
                   } };
    unmapFeature = { this, [] (LV2_URID_Unmap_Handle self, LV2_URID urid) {
                         const auto& all = static_cast<Lv2Instance*> (self)->uris;
                         return urid >= 1 && urid <= all.size() ? all[urid - 1].c_str() : nullptr;
                     } };

    sequenceType = map (LV2_ATOM__Sequence); // here, not while running: mapping allocates
    const auto intType = map (LV2_ATOM__Int);
    // The options point at minBlock and maxBlock, which are members, so the values live as long as
    // the instance.
    options.push_back ({ LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlock });
    if (setup.announcedMaxBlockLength.has_value())
    {
        maxBlock = *setup.announcedMaxBlockLength;
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock });
    }
    // The all-zero entry ends the options array.
    options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });

    if (setup.uridMap)
    {
        featureStore.push_back ({ LV2_URID__map, &mapFeature });
        featureStore.push_back ({ LV2_URID__unmap, &unmapFeature });
    }
    if (setup.options)
        featureStore.push_back ({ LV2_OPTIONS__options, options.data() });
    if (setup.boundedBlockLength)
        featureStore.push_back ({ LV2_BUF_SIZE__boundedBlockLength, nullptr });

    // Addresses are taken only after featureStore is complete, since a later push_back could
    // reallocate and move the entries.
    for (const auto& feature : featureStore)
        features.push_back (&feature);
    features.push_back (nullptr);

    handle = descriptor->instantiate (descriptor, sampleRate, module.bundlePath().c_str(),
                                      setup.featureArray ? features.data() : nullptr);
    if (handle == nullptr)
        return;

    // stateInterface may stay null; saveState, heldValues and restoreState then return nothing, an
    // empty map or LV2_STATE_ERR_NO_FEATURE.
    if (descriptor->extension_data != nullptr)
        stateInterface = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));

    // The sequence buffers are still empty here, so connectPorts runs again below, once they have
    // their size.
    resizeAudioBuffers (audioBufferLength);
    sequenceIn.resize (sequenceBytes / sizeof (uint64_t));
    sequenceOut.resize (sequenceBytes / sizeof (uint64_t));
    connectPorts();

    if (descriptor->activate != nullptr)
        descriptor->activate (handle);
}

Lv2Instance::~Lv2Instance()
{
    if (handle == nullptr)
        return;

    // The plug-in is deactivated before cleanup, the order LV2 requires.
    if (descriptor->deactivate != nullptr)
        descriptor->deactivate (handle);

    descriptor->cleanup (handle);
}

// The table is searched linearly. URID n names uris[n - 1], so numbering starts at 1 and 0 stays
// free as "no URID". The first URI mapped, Sequence, gets 1, and mapping it again returns 1.
LV2_URID Lv2Instance::map (const std::string& uri)
{
    const auto it = std::find (uris.begin(), uris.end(), uri);
    if (it != uris.end())
        return static_cast<LV2_URID> (it - uris.begin()) + 1;

    uris.push_back (uri);
    return static_cast<LV2_URID> (uris.size());
}

std::string Lv2Instance::unmap (LV2_URID urid) const
{
    // Both 0 and unknown URIDs give an empty string.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1] : std::string();
}

void Lv2Instance::resizeAudioBuffers (uint32_t numSamples)
{
    for (auto* buffers : { audioIn, audioOut })
        for (int channel = 0; channel < 2; ++channel)
            buffers[channel].assign (numSamples, 0.0f);

    // assign may reallocate and change data(), which the plug-in holds as port addresses, so every
    // port is connected again.
    connectPorts();
}

void Lv2Instance::connectPorts()
{
    if (handle == nullptr)
        return;

    // Indexed by Port, so the order here must match the enum. Atom ports the setup leaves out get
    // null.
    void* const locations[] { audioIn[0].data(),
                              audioIn[1].data(),
                              audioOut[0].data(),
                              audioOut[1].data(),
                              setup.atomIn ? sequenceIn.data() : nullptr,
                              setup.atomOut ? sequenceOut.data() : nullptr,
                              &latencyPort,
                              &freeWheelingPort,
                              &enabledPort };

    for (uint32_t port = audioInLeft; port <= enabled; ++port)
        descriptor->connect_port (handle, port, locations[port]);

    for (uint32_t i = 0; i < controlPorts.size(); ++i)
        descriptor->connect_port (handle, firstControl + i, setup.controls ? &controlPorts[i] : nullptr);
}

void Lv2Instance::setControl (const std::string& symbol, float value)
{
    for (size_t i = 0; i < lv2ControlSymbols.size(); ++i)
        if (symbol == lv2ControlSymbols[i])
        {
            // The port points at this element, so the value is seen from the next run on.
            controlPorts[i] = value;
            return;
        }

    throw std::logic_error ("no control port " + symbol);
}

const float* Lv2Instance::control (const std::string& symbol) const
{
    for (size_t i = 0; i < lv2ControlSymbols.size(); ++i)
        if (symbol == lv2ControlSymbols[i])
            return &controlPorts[i];

    return nullptr;
}

void Lv2Instance::run (const float* left, const float* right, uint32_t numSamples)
{
    // The buffers hold the length given at construction or to resizeAudioBuffers, and left and
    // right must hold numSamples.
    if (numSamples > audioIn[0].size())
        throw std::logic_error ("block larger than the audio buffers");

    std::copy (left, left + numSamples, audioIn[0].begin());
    std::copy (right, right + numSamples, audioIn[1].begin());

    // An empty input sequence; an output sequence holding the capacity the plug-in may fill.
    auto* input = reinterpret_cast<LV2_Atom_Sequence*> (sequenceIn.data());
    // The atom size counts only the body, so a size equal to the body header means a sequence with
    // no events.
    input->atom = { static_cast<uint32_t> (sizeof (LV2_Atom_Sequence_Body)), sequenceType };
    input->body = { 0, 0 };

    auto* output = reinterpret_cast<LV2_Atom_Sequence*> (sequenceOut.data());
    // For an output atom port the host writes type 0 and the capacity, here 65536 - 8 = 65528
    // bytes. The plug-in overwrites both with what it wrote.
    output->atom.type = 0;
    output->atom.size = static_cast<uint32_t> (sequenceBytes - sizeof (LV2_Atom));

    descriptor->run (handle, numSamples);
}

std::pair<std::string, uint32_t> Lv2Instance::atomOutput() const
{
    const auto* output = reinterpret_cast<const LV2_Atom_Sequence*> (sequenceOut.data());
    // A type the plug-in left at 0 unmaps to an empty string.
    return { unmap (output->atom.type), output->atom.size };
}

void Lv2Instance::storeInto (StoredEntries& entries)
{
    const auto storeFn = [] (LV2_State_Handle storeHandle, uint32_t key, const void* value, size_t size,
                             uint32_t type, uint32_t) -> LV2_State_Status {
        auto& s = *static_cast<StoredEntries*> (storeHandle);
        const auto* bytes = static_cast<const char*> (value);
        // The stored bytes are copied into a vector while the callback runs, and the last argument
        // (flags) is ignored.
        s.entries[key] = StoredValue { { bytes, bytes + size }, s.instance.unmap (type) };
        return LV2_STATE_SUCCESS;
    };

    stateInterface->save (handle, storeFn, &entries, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
}

std::optional<Lv2Instance::StoredValue> Lv2Instance::saveState()
{
    if (stateInterface == nullptr)
        return std::nullopt;

    StoredEntries stored { *this, {} };
    storeInto (stored);

    // map adds a URID if the key was never mapped before, and the lookup then finds nothing.
    const auto it = stored.entries.find (map (lv2StateKey()));
    if (it == stored.entries.end())
        return std::nullopt;

    return it->second;
}

std::map<std::string, float> Lv2Instance::heldValues()
{
    std::map<std::string, float> values;

    if (stateInterface == nullptr)
        return values;

    StoredEntries stored { *this, {} };
    storeInto (stored);

    for (const auto& [key, value] : stored.entries)
        if (value.type == LV2_ATOM__Float && value.bytes.size() == sizeof (float))
        {
            float plain = 0.0f;
            std::memcpy (&plain, value.bytes.data(), sizeof (float));
            values[unmap (key)] = plain;
        }

    return values;
}

LV2_State_Status Lv2Instance::restoreState (const std::vector<char>& bytes, const std::string& type)
{
    if (stateInterface == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    StateSource source { map (lv2StateKey()), map (type), bytes };

    const auto retrieveFn = [] (LV2_State_Handle sourceHandle, uint32_t key, size_t* size, uint32_t* valueType,
                                uint32_t* flags) -> const void* {
        const auto& s = *static_cast<const StateSource*> (sourceHandle);
        // Only the state key yields data; each other key gets null, so the plug-in sees a single
        // entry.
        if (key != s.key)
            return nullptr;

        *size = s.bytes.size();
        *valueType = s.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return s.bytes.data();
    };

    return stateInterface->restore (handle, retrieveFn, &source, 0, features.data());
}
