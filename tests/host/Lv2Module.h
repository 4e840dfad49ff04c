#pragma once

// Loads the built LV2 module through the LV2 C interfaces alone, as a lilv-based host does: dlopen,
// lv2_descriptor, instantiate with the features the framework requires (urid:map, options with a
// maximum block length, bounded block length). No framework code sits between the test and the
// module. State goes through the plug-in's state interface; parameters travel as patch messages
// on its atom ports.

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The plug-in's URI and the key under which it stores its state.
std::string lv2PluginUri();
std::string lv2StateKey();

// The URI of the parameter with the given ID, as patch messages and the manifest name it.
std::string lv2ParameterUri (const std::string& parameterID);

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

// One instance of the plug-in, activated, its ports connected to buffers of its own: stereo audio
// in and out, the atom ports, and the enabled and free-wheeling controls.
class Lv2Instance
{
public:
    Lv2Instance (const Lv2Module& module, double sampleRate, uint32_t maxBlockLength);
    ~Lv2Instance();

    Lv2Instance (const Lv2Instance&) = delete;
    Lv2Instance& operator= (const Lv2Instance&) = delete;

    // Runs one block of `numSamples` (at most the audio buffers' length), with `left`/`right` as
    // input, after sending any queued patch messages. The output lands in
    // outputLeft()/outputRight(); the parameter values the plug-in reported are returned, by URI.
    std::map<std::string, float> run (const float* left, const float* right, uint32_t numSamples);

    // Queues patch:Set for a parameter (plain value) or a patch:Get for all of them.
    void queueSet (const std::string& parameterUri, float value);
    void queueGet();

    // Asks for every parameter's value and runs one silent block to get the answer.
    std::map<std::string, float> reportedValues();

    void setEnabled (bool enabled) { enabledPort = enabled ? 1.0f : 0.0f; }

    // What the plug-in stores through the state interface under its state key (value and type URI),
    // or nothing if it stored nothing there.
    struct StoredValue
    {
        std::vector<char> bytes;
        std::string type;
    };
    std::optional<StoredValue> saveState();

    // Hands `bytes` back as the value of the state key, of the given type, as a host restoring a
    // session does.
    LV2_State_Status restoreState (const std::vector<char>& bytes, const std::string& type);

    const std::vector<float>& outputLeft() const { return audioOut[0]; }
    const std::vector<float>& outputRight() const { return audioOut[1]; }

    // Resizes the audio buffers, for a host that sends blocks beyond what it announced.
    void resizeAudioBuffers (uint32_t numSamples);

    std::string unmap (LV2_URID urid) const;
    LV2_URID map (const std::string& uri);

private:
    void connectPorts();

    std::vector<std::string> uris;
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

    struct Message
    {
        bool isGet;
        LV2_URID property;
        float value;
    };
    std::vector<Message> queuedMessages;
};
