#pragma once

// Loads the built VST3 module with the SDK's own interfaces, as a host does: dlopen, ModuleEntry,
// GetPluginFactory. No framework code sits between the test and the module.

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <string>
#include <vector>

class Vst3Module
{
public:
    explicit Vst3Module (const std::string& bundlePath);
    ~Vst3Module();

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    Steinberg::IPluginFactory* factory() const { return pluginFactory; }
    void* symbol (const char* name) const;

    // A new object of the class with the given index (0 component, 1 controller), or null.
    template <typename Interface>
    Steinberg::IPtr<Interface> create (int classIndex) const
    {
        Steinberg::PClassInfo info {};
        if (pluginFactory->getClassInfo (classIndex, &info) != Steinberg::kResultOk)
            return nullptr;

        Interface* object = nullptr;
        if (pluginFactory->createInstance (info.cid, Interface::iid, reinterpret_cast<void**> (&object)) != Steinberg::kResultOk)
            return nullptr;

        return Steinberg::owned (object);
    }

private:
    void* handle = nullptr;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
};

// A component and its controller, initialised and connected as a host does.
struct PluginInstance
{
    explicit PluginInstance (const Vst3Module& module);
    ~PluginInstance();

    std::vector<char> saveComponentState() const;
    bool loadComponentState (const std::vector<char>& bytes);

    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentConnection, controllerConnection;
};

std::string bundleBinaryPath (const std::string& bundlePath);
