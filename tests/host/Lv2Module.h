#pragma once

// Loads the built LV2 module through the LV2 C interfaces alone, as a lilv-based host does: dlopen,
// lv2_descriptor, instantiate with the features a host chooses to offer (by default urid:map,
// options with a maximum block length, bounded block length). No framework code sits between the
// test and the module. The knobs are control ports; state goes through the plug-in's state
// interface.

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The plug-in's URI and the key under which it stores its state.
std::string lv2PluginUri();
std::string lv2StateKey();

// The state key under which the plug-in stores the value of the parameter with the given ID.
std::string lv2ParameterUri (const std::string& parameterID);

// The control ports, in their order: their symbols are the parameter IDs.
inline constexpr std::array<const char*, 5> lv2ControlSymbols { "preampEnabled", "mix", "input", "output", "scale" };
inline constexpr std::array<float, 5> lv2ControlDefaults { 1.0f, 0.0f, 0.0f, 0.0f, 0.65f };

class Lv2Module
{
public:
    explicit Lv2Module (const std::string& bundlePath);

    Lv2Module (const Lv2Module&) = delete;
    Lv2Module& operator= (const Lv2Module&) = delete;

    const LV2_Descriptor& descriptor() const { return *plugin; }
    const std::string& bundlePath() const { return bundle; }

private:
    std::string bundle;
    void* handle = nullptr;
    const LV2_Descriptor* plugin = nullptr;
};

// What the host offers the plug-in and which of its optional ports it connects.
struct Lv2HostSetup
{
    bool featureArray = true; // false: instantiate gets no feature array at all (a null pointer)
    bool uridMap = true, options = true, boundedBlockLength = true;
    std::optional<int32_t> announcedMaxBlockLength; // in the options; none: the option is left out
    bool atomIn = true, atomOut = true, controls = true;

    static Lv2HostSetup full (int32_t maxBlockLength);
    static Lv2HostSetup bare(); // no features at all, as lv2file offers
};

// urid:map alone (state needs it), no block length, the atom ports left unconnected.
Lv2HostSetup lv2SparseHostSetup();

// One instance of the plug-in, activated, its ports connected to buffers of its own: stereo audio
// in and out, the atom ports, the enabled and free-wheeling controls and the five knobs.
class Lv2Instance
{
public:
    Lv2Instance (const Lv2Module& module, double sampleRate, uint32_t maxBlockLength);
    Lv2Instance (const Lv2Module& module, double sampleRate, uint32_t audioBufferLength, const Lv2HostSetup& setup);
    ~Lv2Instance();

    Lv2Instance (const Lv2Instance&) = delete;
    Lv2Instance& operator= (const Lv2Instance&) = delete;

    bool isInstantiated() const { return handle != nullptr; }

    // Runs one block of `numSamples` (at most the audio buffers' length), with `left`/`right` as
    // input. The output lands in outputLeft()/outputRight().
    void run (const float* left, const float* right, uint32_t numSamples);

    // Sets the value that the control port with this symbol holds from the next run on.
    void setControl (const std::string& symbol, float value);

    // The value the control port with this symbol holds, or null for a port that is not a knob.
    const float* control (const std::string& symbol) const;

    void setEnabled (bool enabled) { enabledPort = enabled ? 1.0f : 0.0f; }

    // What the plug-in stores through the state interface under its state key (value and type URI),
    // or nothing if it stored nothing there.
    struct StoredValue
    {
        std::vector<char> bytes;
        std::string type;
    };
    std::optional<StoredValue> saveState();

    // The parameter values the plug-in holds, as it stores them beside its state (atom:Float under
    // each parameter's key), by key.
    std::map<std::string, float> heldValues();

    // Hands `bytes` back as the value of the state key, of the given type, as a host restoring a
    // session does.
    LV2_State_Status restoreState (const std::vector<char>& bytes, const std::string& type);

    const std::vector<float>& outputLeft() const { return audioOut[0]; }
    const std::vector<float>& outputRight() const { return audioOut[1]; }

    // The atom output as the plug-in left it: the sequence's type and body size.
    std::pair<std::string, uint32_t> atomOutput() const;

    // Resizes the audio buffers, for a host that sends blocks beyond what it announced.
    void resizeAudioBuffers (uint32_t numSamples);

    std::string unmap (LV2_URID urid) const;
    LV2_URID map (const std::string& uri);

    // What a host library needs to drive this same instance (lilv's state functions): the
    // descriptor and handle, the URID features and the features it was instantiated with.
    const LV2_Descriptor* lv2Descriptor() const { return descriptor; }
    LV2_Handle lv2Handle() const { return handle; }
    LV2_URID_Map* uridMap() { return &mapFeature; }
    LV2_URID_Unmap* uridUnmap() { return &unmapFeature; }
    const LV2_Feature* const* lv2Features() const { return features.data(); }

private:
    void connectPorts();

    struct StoredEntries;
    void storeInto (StoredEntries& entries);

    Lv2HostSetup setup;
    std::vector<std::string> uris;
    LV2_URID sequenceType = 0;
    LV2_URID_Map mapFeature {};
    LV2_URID_Unmap unmapFeature {};
    int32_t minBlock = 0, maxBlock = 0;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureStore;
    std::vector<const LV2_Feature*> features;

    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    const LV2_State_Interface* stateInterface = nullptr;

    std::vector<float> audioIn[2], audioOut[2];
    std::vector<uint64_t> sequenceIn, sequenceOut; // 64-bit words keep the atoms aligned
    float latencyPort = 0.0f, freeWheelingPort = 0.0f, enabledPort = 1.0f;
    std::array<float, 5> controlPorts = lv2ControlDefaults;
};
