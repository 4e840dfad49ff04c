/*
 * Helpers shared by the editor tests. A listener logs each parameter change that the processor
 * reports. Other functions look up a parameter by ID and set it either the way host automation
 * does or the way an editor gesture does, and send synthetic mouse events straight to a
 * component's handlers. Pixel utilities snapshot a component, then compare two images or locate
 * drawn pixels. Tests open an editor, drive it through these calls, then read the log or the
 * images; the spy keeps a reference to the processor, so it must be destroyed before the
 * processor.
 */
#pragma once

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "PluginEditor.h"
#include "PluginProcessor.h"

namespace EditorTestSupport
{
// Stands in for the host: records every parameter change the processor reports to it.
struct HostSpy final : juce::AudioProcessorListener
{
    // Registering in the constructor and unregistering in the destructor ties the spy's life to
    // the processor's; the processor must outlive it, which holds for a member declared after the
    // processor.
    explicit HostSpy (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostSpy() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        // Every notification is appended in arrival order, repeats of the same value included, so
        // a count is the number of reports, not of distinct values.
        changes.push_back ({ index, newValue });
    }

    // Non-parameter processor changes are ignored; only parameter reports are logged.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int count (int index) const
    {
        // Counts entries with this index; with changes {3,0.5}, {1,0.2}, {3,1.0}, count (3) is 2.
        return (int) std::count_if (changes.begin(), changes.end(), [index] (auto& c) { return c.index == index; });
    }

    float last (int index) const
    {
        // Walks from the newest entry backward, so the most recent report for the index wins.
        for (auto it = changes.rbegin(); it != changes.rend(); ++it)
            if (it->index == index)
                return it->value;
        // -1 marks an index that was never reported; reported values are normalised to 0..1, so it
        // cannot be mistaken for one.
        return -1.0f;
    }

    struct Change
    {
        int index;
        float value;
    };

    juce::AudioProcessor& processor;
    std::vector<Change> changes;
};

inline juce::RangedAudioParameter& parameter (PreampAudioProcessor& p, const char* id)
{
    auto* result = p.apvts.getParameter (id);
    // Throwing instead of dereferencing null makes a misspelt ID fail the test with the ID in the
    // message.
    if (result == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);
    return *result;
}

inline float plainValue (PreampAudioProcessor& p, const char* id)
{
    // Reads the atomic plain (unnormalised) value; this path does not check that the ID exists.
    return p.apvts.getRawParameterValue (id)->load();
}

// What a VST3 host's automation does through the framework's wrapper: set the value and tell the
// listeners, without the notification that goes back to the host.
inline void automateFromHost (PreampAudioProcessor& p, const char* id, float plain)
{
    auto& param = parameter (p, id);
    // setValue and the listener call both take normalised values, so the plain value is converted
    // first.
    const float normalised = param.convertTo0to1 (plain);
    param.setValue (normalised);
    // setValue alone does not tell parameter listeners such as attachments; this call does, while
    // no report goes to the processor's listeners, so HostSpy records nothing.
    param.sendValueChangedMessageToListeners (normalised);
}

inline void setFromEditor (PreampAudioProcessor& p, const char* id, float plain)
{
    auto& param = parameter (p, id);
    // The editor path reports to the processor's listeners as well as the parameter's, so HostSpy
    // records exactly this change.
    param.setValueNotifyingHost (param.convertTo0to1 (plain));
}

inline juce::MouseEvent mouseEventFor (juce::Component& c, int clicks)
{
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // The event and originating component are both c, and the mouse-down position and time equal
    // the event's, so the event shows no drag; clicks becomes the event's click count.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, centre, now, clicks, false);
}

// A press and release over the component's centre, as the mouse would deliver them.
inline void click (juce::Component& c)
{
    // Handlers are called directly with no hit testing or desktop dispatch, so the component need
    // not be on screen.
    c.mouseDown (mouseEventFor (c, 1));
    c.mouseUp (mouseEventFor (c, 1));
}

inline void doubleClick (juce::Component& c)
{
    // Mirrors the sequence a real double click produces: a one-click press and release, then a
    // press counting two clicks, the double-click callback, and the release.
    c.mouseDown (mouseEventFor (c, 1));
    c.mouseUp (mouseEventFor (c, 1));
    c.mouseDown (mouseEventFor (c, 2));
    c.mouseDoubleClick (mouseEventFor (c, 2));
    c.mouseUp (mouseEventFor (c, 2));
}

inline juce::Image snapshot (juce::Component& c)
{
    // Includes children at scale 1, so the image is exactly the component's size in pixels.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// Largest difference of any channel over a rectangle of two images of the same size.
inline int maxDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Starts at 0, so identical images or an empty area give 0; the largest possible result is
    // 255.
    int worst = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            worst = juce::jmax (worst, std::abs ((int) p.getRed() - (int) q.getRed()),
                                std::abs ((int) p.getGreen() - (int) q.getGreen()),
                                std::abs ((int) p.getBlue() - (int) q.getBlue()));
            // Alpha is compared on its own so that transparency differences count even when
            // colours match.
            worst = juce::jmax (worst, std::abs ((int) p.getAlpha() - (int) q.getAlpha()));
        }
    return worst;
}

// Bounding box of the pixels that pass a test.
template <typename Predicate>
juce::Rectangle<int> boundsOfPixels (const juce::Image& image, juce::Rectangle<int> area, Predicate&& test)
{
    // Starting from the extremes lets the first passing pixel set all four edges.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    // left can exceed right only when no pixel passed, which yields an empty rectangle.
    if (left > right)
        return {};
    // Edges are inclusive, hence the +1; a single passing pixel at (5, 7) gives { 5, 7, 1, 1 }.
    return { left, top, right - left + 1, bottom - top + 1 };
}
} // namespace EditorTestSupport
