/*
 * Loads a VST3 bundle's Linux module with dlopen, calls its ModuleEntry and GetPluginFactory, and
 * creates the first audio component and the first edit controller the factory lists. Both are
 * initialized with no host context and connected to each other through IConnectionPoint when both
 * offer it. Impl owns every handle, and its destructor undoes these steps in reverse order.
 * setState passes one stream to the component and then to the controller, while getState and the
 * parameter reads query the component or controller directly.
 */
#include "BundleComponent.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/common/memorystream.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

using namespace Steinberg;

namespace
{
// Returns null for a null object or for any result other than kResultOk; on success the pointer
// carries a reference that the caller releases, as the destructor does for the connection points.
template <typename Interface>
Interface* queryInterfaceOf (FUnknown* object)
{
    void* result = nullptr;

    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;

    return static_cast<Interface*> (result);
}

// Takes the first ".so" in directory-iteration order, which is unspecified, so a folder with
// several modules may yield any of them; throws when the folder is missing or holds none.
std::string moduleFileIn (const std::string& bundlePath)
{
    namespace fs = std::filesystem;
    const auto folder = fs::path (bundlePath) / "Contents" / "x86_64-linux";

    if (fs::is_directory (folder))
        for (const auto& entry : fs::directory_iterator (folder))
            if (entry.path().extension() == ".so")
                return entry.path().string();

    throw std::runtime_error ("no module in " + folder.string());
}
} // namespace

// Every handle starts null, so a constructor that throws partway still runs this destructor, which
// releases only what was set.
struct BundleComponent::Impl
{
    void* library = nullptr;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;

    ~Impl()
    {
        // Disconnection mirrors the constructor, which connects only when both points exist.
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        // The points are extra references obtained by queryInterface and are dropped before
        // terminate, which ends the objects' use.
        for (FUnknown* object : { static_cast<FUnknown*> (componentPoint), static_cast<FUnknown*> (controllerPoint) })
            if (object != nullptr)
                object->release();

        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }

        if (factory != nullptr)
            factory->release();

        if (library != nullptr)
        {
            // ModuleExit is optional and runs only after every object from the module has been
            // released, and before dlclose unloads their code.
            if (auto* moduleExit = reinterpret_cast<bool (*)()> (dlsym (library, "ModuleExit")))
                moduleExit();

            dlclose (library);
        }
    }

    template <typename Interface>
    Interface* create (const char* category)
    {
        // Classes that fail getClassInfo or createInstance are skipped, so a later class of the
        // same category can still be returned; the result is null when none succeeds.
        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info {};

            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, category) == 0)
            {
                void* object = nullptr;

                if (factory->createInstance (info.cid, Interface::iid, &object) == kResultOk)
                    return static_cast<Interface*> (object);
            }
        }

        return nullptr;
    }
};

BundleComponent::BundleComponent (const std::string& bundlePath)
    : impl (std::make_unique<Impl>())
{
    const auto moduleFile = moduleFileIn (bundlePath);
    impl->library = dlopen (moduleFile.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (impl->library == nullptr)
        throw std::runtime_error (std::string ("dlopen failed: ") + dlerror());

    auto* moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (impl->library, "ModuleEntry"));
    auto* getFactory = reinterpret_cast<IPluginFactory* (*)()> (dlsym (impl->library, "GetPluginFactory"));

    // The short-circuit means ModuleEntry is only called once both symbols have been found.
    if (moduleEntry == nullptr || getFactory == nullptr || ! moduleEntry (impl->library))
        throw std::runtime_error ("the module's entry points failed");

    impl->factory = getFactory();
    // A null factory leaves both pointers null, which the check below turns into an exception.
    impl->component = impl->factory != nullptr ? impl->create<Vst::IComponent> (kVstAudioEffectClass) : nullptr;
    impl->controller = impl->factory != nullptr ? impl->create<Vst::IEditController> (kVstComponentControllerClass) : nullptr;

    if (impl->component == nullptr || impl->controller == nullptr)
        throw std::runtime_error ("the factory offers no audio component and controller");

    // The return values of initialize are not checked.
    impl->component->initialize (nullptr);
    impl->controller->initialize (nullptr);

    impl->componentPoint = queryInterfaceOf<Vst::IConnectionPoint> (impl->component);
    impl->controllerPoint = queryInterfaceOf<Vst::IConnectionPoint> (impl->controller);

    if (impl->componentPoint != nullptr && impl->controllerPoint != nullptr)
    {
        impl->componentPoint->connect (impl->controllerPoint);
        impl->controllerPoint->connect (impl->componentPoint);
    }
}

BundleComponent::~BundleComponent() = default;

bool BundleComponent::setState (const uint8_t* data, size_t size)
{
    // MemoryStream only reads from the bytes; it takes a non-const pointer for its writable mode.
    MemoryStream stream (const_cast<uint8_t*> (data), static_cast<TSize> (size));
    const auto result = impl->component->setState (&stream);

    // The stream is rewound so the controller reads the same bytes from the start; only the
    // component's result is returned, and the controller's is ignored.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    impl->controller->setComponentState (&stream);
    return result == kResultTrue;
}

std::vector<uint8_t> BundleComponent::getState()
{
    MemoryStream stream;

    // A failure yields an empty vector, which looks the same as a component that wrote no bytes.
    if (impl->component->getState (&stream) != kResultTrue)
        return {};

    const auto* bytes = reinterpret_cast<const uint8_t*> (stream.getData());
    return { bytes, bytes + stream.getSize() };
}

std::vector<double> BundleComponent::getNormalisedParameterValues()
{
    std::vector<double> values;

    for (int32 i = 0; i < impl->controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        // Parameters whose info can't be read are left out, so the vector can be shorter than
        // getParameterCount and later values shift down.
        if (impl->controller->getParameterInfo (i, info) == kResultOk)
            values.push_back (impl->controller->getParamNormalized (info.id));
    }

    return values;
}

std::string BundleComponent::checkParameters()
{
    const auto values = getNormalisedParameterValues();

    // Exactly six parameters are expected, and only the first problem found is reported.
    if (values.size() != 6)
        return "the host sees " + std::to_string (values.size()) + " parameters, not 6";

    for (size_t i = 0; i < values.size(); ++i)
        if (! std::isfinite (values[i]) || values[i] < 0.0 || values[i] > 1.0)
            return "parameter " + std::to_string (i) + " has normalised value " + std::to_string (values[i]);

    return {};
}

std::string builtBundlePath()
{
    // A set but empty QRV_VST3_BUNDLE still takes precedence and returns an empty path.
    if (const auto* overridden = std::getenv ("QRV_VST3_BUNDLE"))
        return overridden;

    return QRV_VST3_BUNDLE_PATH;
}
