/*
 * Loads the built VST3 shared object with dlopen and reaches it only through SDK interfaces. The
 * Vst3Module constructor calls ModuleEntry and fetches the factory. PluginInstance creates the
 * component and controller from that factory, initialises both with no host context and connects
 * them. Its state methods move component state through SDK memory streams. The module's destructor
 * releases the factory and then calls ModuleExit.
 */
#include "Vst3Module.h"

#include <public.sdk/source/common/memorystream.h>

#include <dlfcn.h>
#include <stdexcept>

using namespace Steinberg;

std::string bundleBinaryPath (const std::string& bundlePath)
{
    // For "/build/QRV.vst3" the name becomes "QRV", giving
    // "/build/QRV.vst3/Contents/<architecture>-linux/QRV.so"; a name without ".vst3" is kept
    // whole.
    const auto slash = bundlePath.find_last_of ('/');
    auto name = bundlePath.substr (slash == std::string::npos ? 0 : slash + 1);
    name = name.substr (0, name.rfind (".vst3"));
    return bundlePath + "/Contents/" QRV_VST3_ARCHITECTURE "-linux/" + name + ".so";
}

Vst3Module::Vst3Module (const std::string& bundlePath)
{
    // RTLD_NOW resolves every symbol at load time, so an unresolved one fails here with dlerror's
    // text; RTLD_LOCAL keeps the module's symbols out of the global namespace.
    handle = dlopen (bundleBinaryPath (bundlePath).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw std::runtime_error (std::string ("dlopen failed: ") + dlerror());

    using EntryFn = bool (*) (void*);
    auto entry = reinterpret_cast<EntryFn> (symbol ("ModuleEntry"));
    // ModuleEntry receives the handle, and a false return ends construction with an exception.
    if (entry == nullptr || ! entry (handle))
        throw std::runtime_error ("ModuleEntry failed");

    using FactoryFn = IPluginFactory* (*) ();
    auto getFactory = reinterpret_cast<FactoryFn> (symbol ("GetPluginFactory"));
    pluginFactory = getFactory != nullptr ? getFactory() : nullptr;
    if (pluginFactory == nullptr)
        throw std::runtime_error ("GetPluginFactory failed");
}

Vst3Module::~Vst3Module()
{
    // The factory is released before ModuleExit runs, while the module's code behind it is still
    // initialised.
    if (pluginFactory != nullptr)
        pluginFactory->release();

    using ExitFn = bool (*) ();
    if (auto exit = reinterpret_cast<ExitFn> (symbol ("ModuleExit")))
        exit();

    // The module stays mapped: the framework inside may still have threads winding down.
}

void* Vst3Module::symbol (const char* name) const
{
    return dlsym (handle, name);
}

PluginInstance::PluginInstance (const Vst3Module& module)
{
    component = module.create<Vst::IComponent> (0);
    controller = module.create<Vst::IEditController> (1);
    if (! component || ! controller)
        throw std::runtime_error ("could not create component and controller");

    // Both objects are initialised with a null host context; a failure of either one throws.
    if (component->initialize (nullptr) != kResultOk || controller->initialize (nullptr) != kResultOk)
        throw std::runtime_error ("initialize failed");

    processor = FUnknownPtr<Vst::IAudioProcessor> (component);
    componentConnection = FUnknownPtr<Vst::IConnectionPoint> (component);
    controllerConnection = FUnknownPtr<Vst::IConnectionPoint> (controller);
    // The two sides are connected only when both support IConnectionPoint, and then in both
    // directions so that each can message the other.
    if (componentConnection && controllerConnection)
    {
        componentConnection->connect (controllerConnection);
        controllerConnection->connect (componentConnection);
    }
}

PluginInstance::~PluginInstance()
{
    if (componentConnection && controllerConnection)
    {
        componentConnection->disconnect (controllerConnection);
        controllerConnection->disconnect (componentConnection);
    }
    // The controller is terminated before the component, the reverse of the order they were
    // initialised in.
    controller->terminate();
    component->terminate();
}

std::vector<char> PluginInstance::saveComponentState() const
{
    auto stream = owned (new MemoryStream());
    // A failing getState returns an empty vector, which looks the same as an empty state.
    if (component->getState (stream) != kResultOk)
        return {};

    return { stream->getData(), stream->getData() + stream->getSize() };
}

bool PluginInstance::loadComponentState (const std::vector<char>& bytes)
{
    auto componentStream = owned (new MemoryStream());
    int32 written = 0;
    componentStream->write (const_cast<char*> (bytes.data()), (int32) bytes.size(), &written);
    // write leaves the position at the end, so the stream is rewound before setState reads it; the
    // same is done for the controller's stream below.
    componentStream->seek (0, IBStream::kIBSeekSet, nullptr);
    const auto ok = component->setState (componentStream) == kResultOk;

    // Hosts hand the same bytes to the controller so that it shows the restored values.
    auto controllerStream = owned (new MemoryStream());
    controllerStream->write (const_cast<char*> (bytes.data()), (int32) bytes.size(), &written);
    controllerStream->seek (0, IBStream::kIBSeekSet, nullptr);
    // The controller's result is ignored; the return value reflects only the component's setState.
    controller->setComponentState (controllerStream);
    return ok;
}
