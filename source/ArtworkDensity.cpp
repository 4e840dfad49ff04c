/*
 * Draws an image button from the dense twin registered for its picture when the context's pixel
 * scale times the interface scale exceeds 1; otherwise it draws the way the framework does.
 */
#include "ArtworkDensity.h"

DensePictureButtonLook::~DensePictureButtonLook() = default;

void DensePictureButtonLook::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY,
                                              int imageW, int imageH, const juce::Colour& overlayColour,
                                              float imageOpacity, juce::ImageButton& button)
{
    if (image != nullptr && ArtworkDensity::wantsDensePictures (g, interfaceScale))
        for (auto& twin : denseTwins)
            if (twin.standard == *image && twin.dense.get().isValid())
            {
                auto dense = twin.dense.get();
                juce::Graphics::ScopedSaveState state (g);
                // High-quality resampling keeps the reduced dense picture smooth; the saved state
                // restores the previous quality on return.
                g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
                juce::LookAndFeel_V4::drawImageButton (g, &dense, imageX, imageY, imageW, imageH, overlayColour,
                                                       imageOpacity, button);
                return;
            }

    juce::LookAndFeel_V4::drawImageButton (g, image, imageX, imageY, imageW, imageH, overlayColour, imageOpacity, button);
}

void DensePictureButtonLook::addDenseTwin (const juce::Image& standard, const char* densePngData, int densePngSize)
{
    // A standard picture that failed to decode gets no twin.
    if (standard.isValid())
        denseTwins.push_back ({ standard, ArtworkDensity::LazyPicture (densePngData, densePngSize) });
}
