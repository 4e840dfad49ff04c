#include "Lv2Module.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/patch/patch.h>

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <stdexcept>

std::string lv2PluginUri() { return QRV_LV2_URI; }
std::string lv2StateKey() { return lv2PluginUri() + ":StateString"; }
std::string lv2ParameterUri (const std::string& parameterID) { return lv2PluginUri() + ":" + parameterID; }

namespace
{
// The framework's port order for a stereo effect, as its dsp.ttl lists them (and the lv2info
// test checks): audio in 0-1, audio out 2-3, atom in, atom out, latency, free-wheeling, enabled.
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
    enabled
};

constexpr size_t sequenceBytes = 65536;

std::string findBinary (const std::string& bundlePath)
{
    for (const auto& entry : std::filesystem::directory_iterator (bundlePath))
        if (entry.path().extension() == ".so")
            return entry.path().string();

    throw std::runtime_error ("no shared library in " + bundlePath);
}

struct StateStore
{
    Lv2Instance& instance;
    LV2_URID key;
    std::optional<Lv2Instance::StoredValue> stored;
};

struct StateSource
{
    LV2_URID key, type;
    const std::vector<char>& bytes;
};
} // namespace

Lv2Module::Lv2Module (const std::string& bundlePath) : bundle (bundlePath)
{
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

Lv2Instance::Lv2Instance (const Lv2Module& module, double sampleRate, uint32_t maxBlockLength)
    : maxBlock (static_cast<int32_t> (maxBlockLength)), descriptor (&module.descriptor())
{
    mapFeature = { this, [] (LV2_URID_Map_Handle self, const char* uri) {
                       return static_cast<Lv2Instance*> (self)->map (uri);
                   } };
    unmapFeature = { this, [] (LV2_URID_Unmap_Handle self, LV2_URID urid) {
                         const auto& all = static_cast<Lv2Instance*> (self)->uris;
                         return urid >= 1 && urid <= all.size() ? all[urid - 1].c_str() : nullptr;
                     } };

    const auto intType = map (LV2_ATOM__Int);
    options = { { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlock },
                { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };

    featureStore = { { LV2_URID__map, &mapFeature },
                     { LV2_URID__unmap, &unmapFeature },
                     { LV2_OPTIONS__options, options.data() },
                     { LV2_BUF_SIZE__boundedBlockLength, nullptr } };
    for (const auto& feature : featureStore)
        features.push_back (&feature);
    features.push_back (nullptr);

    handle = descriptor->instantiate (descriptor, sampleRate, module.bundlePath().c_str(), features.data());
    if (handle == nullptr)
        throw std::runtime_error ("instantiate failed");

    if (descriptor->extension_data != nullptr)
        stateInterface = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));

    resizeAudioBuffers (maxBlockLength);
    sequenceIn.resize (sequenceBytes / sizeof (uint64_t));
    sequenceOut.resize (sequenceBytes / sizeof (uint64_t));
    connectPorts();

    if (descriptor->activate != nullptr)
        descriptor->activate (handle);
}

Lv2Instance::~Lv2Instance()
{
    if (descriptor->deactivate != nullptr)
        descriptor->deactivate (handle);

    descriptor->cleanup (handle);
}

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
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1] : std::string();
}

void Lv2Instance::resizeAudioBuffers (uint32_t numSamples)
{
    for (auto* buffers : { audioIn, audioOut })
        for (int channel = 0; channel < 2; ++channel)
            buffers[channel].assign (numSamples, 0.0f);

    connectPorts();
}

void Lv2Instance::connectPorts()
{
    if (handle == nullptr)
        return;

    void* const locations[] { audioIn[0].data(),  audioIn[1].data(),  audioOut[0].data(),
                              audioOut[1].data(), sequenceIn.data(),  sequenceOut.data(),
                              &latencyPort,       &freeWheelingPort,  &enabledPort };

    for (uint32_t port = audioInLeft; port <= enabled; ++port)
        descriptor->connect_port (handle, port, locations[port]);
}

void Lv2Instance::queueSet (const std::string& parameterUri, float value)
{
    queuedMessages.push_back ({ false, map (parameterUri), value });
}

void Lv2Instance::queueGet()
{
    queuedMessages.push_back ({ true, 0, 0.0f });
}

std::map<std::string, float> Lv2Instance::run (const float* left, const float* right, uint32_t numSamples)
{
    if (numSamples > audioIn[0].size())
        throw std::logic_error ("block larger than the audio buffers");

    std::copy (left, left + numSamples, audioIn[0].begin());
    std::copy (right, right + numSamples, audioIn[1].begin());

    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &mapFeature);
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (sequenceIn.data()), sequenceBytes);
    LV2_Atom_Forge_Frame sequenceFrame;
    lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);

    const auto patchSet = map (LV2_PATCH__Set), patchGet = map (LV2_PATCH__Get);
    const auto patchProperty = map (LV2_PATCH__property), patchValue = map (LV2_PATCH__value);

    for (const auto& message : queuedMessages)
    {
        LV2_Atom_Forge_Frame objectFrame;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &objectFrame, 0, message.isGet ? patchGet : patchSet);

        if (! message.isGet)
        {
            lv2_atom_forge_key (&forge, patchProperty);
            lv2_atom_forge_urid (&forge, message.property);
            lv2_atom_forge_key (&forge, patchValue);
            lv2_atom_forge_float (&forge, message.value);
        }

        lv2_atom_forge_pop (&forge, &objectFrame);
    }

    lv2_atom_forge_pop (&forge, &sequenceFrame);
    queuedMessages.clear();

    // An output sequence arrives holding the capacity the plug-in may fill.
    auto* output = reinterpret_cast<LV2_Atom_Sequence*> (sequenceOut.data());
    output->atom.type = 0;
    output->atom.size = static_cast<uint32_t> (sequenceBytes);

    descriptor->run (handle, numSamples);

    std::map<std::string, float> reported;

    if (output->atom.type != map (LV2_ATOM__Sequence))
        return reported;

    const auto objectType = map (LV2_ATOM__Object), floatType = map (LV2_ATOM__Float), boolType = map (LV2_ATOM__Bool);
    const auto uridType = map (LV2_ATOM__URID);

    LV2_ATOM_SEQUENCE_FOREACH (output, event)
    {
        if (event->body.type != objectType)
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object->body.otype != patchSet)
            continue;

        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, patchProperty, &property, patchValue, &value, 0);

        if (property == nullptr || value == nullptr || property->type != uridType)
            continue;

        const auto name = unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);

        if (value->type == floatType)
            reported[name] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        else if (value->type == boolType)
            reported[name] = reinterpret_cast<const LV2_Atom_Bool*> (value)->body != 0 ? 1.0f : 0.0f;
    }

    return reported;
}

std::map<std::string, float> Lv2Instance::reportedValues()
{
    queueGet();
    const std::vector<float> silence (1, 0.0f);
    return run (silence.data(), silence.data(), 1);
}

std::optional<Lv2Instance::StoredValue> Lv2Instance::saveState()
{
    if (stateInterface == nullptr)
        return std::nullopt;

    StateStore store { *this, map (lv2StateKey()), std::nullopt };

    const auto storeFn = [] (LV2_State_Handle storeHandle, uint32_t key, const void* value, size_t size,
                             uint32_t type, uint32_t) -> LV2_State_Status {
        auto& s = *static_cast<StateStore*> (storeHandle);
        if (key == s.key)
        {
            const auto* bytes = static_cast<const char*> (value);
            s.stored = StoredValue { { bytes, bytes + size }, s.instance.unmap (type) };
        }
        return LV2_STATE_SUCCESS;
    };

    stateInterface->save (handle, storeFn, &store, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    return store.stored;
}

LV2_State_Status Lv2Instance::restoreState (const std::vector<char>& bytes, const std::string& type)
{
    if (stateInterface == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    StateSource source { map (lv2StateKey()), map (type), bytes };

    const auto retrieveFn = [] (LV2_State_Handle sourceHandle, uint32_t key, size_t* size, uint32_t* valueType,
                                uint32_t* flags) -> const void* {
        const auto& s = *static_cast<const StateSource*> (sourceHandle);
        if (key != s.key)
            return nullptr;

        *size = s.bytes.size();
        *valueType = s.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return s.bytes.data();
    };

    return stateInterface->restore (handle, retrieveFn, &source, 0, features.data());
}
