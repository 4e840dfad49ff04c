#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The built VST3 module, loaded with dlopen and driven through the SDK's own interfaces as a host
// drives it: the audio component and its edit controller, connected to each other. No part of the
// framework's host layer is involved, so the component receives exactly the bytes a host stored,
// the framework's "JUCEPrivateData" trailer included.
class BundleComponent final
{
public:
    // bundlePath: the ".vst3" folder. Throws std::runtime_error when the module can't be loaded
    // or doesn't offer an audio component.
    explicit BundleComponent (const std::string& bundlePath);
    ~BundleComponent();

    // IComponent::setState with the bytes, then IEditController::setComponentState, as hosts do
    // when they restore a project. Returns the component's result (true for kResultTrue).
    bool setState (const uint8_t* data, size_t size);

    // IComponent::getState: the processor's bytes followed by the framework's trailer.
    std::vector<uint8_t> getState();

    // The controller's normalised value of every parameter the host sees, in index order.
    std::vector<double> getNormalisedParameterValues();

    // An empty string when every parameter the host sees is finite and in 0..1, else the problem.
    std::string checkParameters();

    BundleComponent (const BundleComponent&) = delete;
    BundleComponent& operator= (const BundleComponent&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The bundle path passed in by the build, or overridden with the environment variable
// QRV_VST3_BUNDLE.
std::string builtBundlePath();
