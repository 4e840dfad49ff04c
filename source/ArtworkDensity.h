#pragma once

#include <JuceHeader.h>

#include <vector>

// Every picture of the editor exists twice: the standard set at the panel's own size, and a set
// drawn at twice that density (the "@2x" resources) for screens that show more than one physical
// pixel per unit of the panel. Both are decoded through the image cache, once per process; the
// dense set only when a screen first asks for it, so that a standard screen never pays for it.
namespace ArtworkDensity
{
// A dense picture, decoded from the embedded PNG the first time it is drawn. Message thread only.
class LazyPicture
{
public:
    LazyPicture (const char* pngData, int pngSize) noexcept : data (pngData), size (pngSize) {}

    const juce::Image& get()
    {
        if (! decoded)
        {
            image = juce::ImageCache::getFromMemory (data, size);
            decoded = true;
        }

        return image;
    }

private:
    const char* data;
    int size;
    juce::Image image;
    bool decoded = false;
};

// Physical pixels per unit of the artwork: the host's display scale (the transform of the context
// being painted) times the editor's interface scale. Above 1 the standard pictures would be
// enlarged, so the dense ones are drawn instead, reduced (or at 2, shown one to one).
inline bool wantsDensePictures (juce::Graphics& g, float interfaceScale)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor() * interfaceScale > 1.0f;
}

// The picture to draw: the dense twin where it is wanted and decodes, else the standard one.
inline const juce::Image& choose (const juce::Image& standard, LazyPicture& dense, bool wantDense)
{
    if (! wantDense)
        return standard;

    const auto& picture = dense.get();
    return picture.isValid() ? picture : standard;
}

// The transform that brings a picture of the chosen set into the standard picture's pixel units,
// in which the editor lays everything out (identity for the standard picture itself).
inline juce::AffineTransform toStandardUnits (const juce::Image& picture, const juce::Image& standard)
{
    if (picture == standard)
        return {};

    return juce::AffineTransform::scale ((float) standard.getWidth() / (float) picture.getWidth(),
                                         (float) standard.getHeight() / (float) picture.getHeight());
}
} // namespace ArtworkDensity

// The look of the editor's image buttons: the framework's, except that a picture with a registered
// dense twin is drawn from the twin where the dense set is wanted. The button keeps the standard
// picture, which sets its proportions; the framework fits whatever it draws into the button's image
// area, so a twin of the same proportions lands exactly where the standard picture would.
class DensePictureButtonLook final : public juce::LookAndFeel_V4
{
public:
    DensePictureButtonLook() = default;
    ~DensePictureButtonLook() override;

    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

    void setInterfaceScale (float scale) noexcept { interfaceScale = scale; }
    void addDenseTwin (const juce::Image& standard, const char* densePngData, int densePngSize);

private:
    struct DenseTwin
    {
        juce::Image standard;
        ArtworkDensity::LazyPicture dense;
    };

    std::vector<DenseTwin> denseTwins;
    float interfaceScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DensePictureButtonLook)
};
