#pragma once

#include "Knobs.h"
#include "Options.h"
#include "Plan.h"
#include "Progress.h"
#include "RenderJob.h"

#include <juce_core/juce_core.h>

#include <functional>

struct BatchSettings
{
    juce::String bundle;
    KnobSettings knobs;
    JobSettings job;
    int jobs = 1;
    // Told of every file as it ends (rendered, already done or failed), on this thread.
    std::function<void (const RenderTask&, const RenderResult&, double wallSeconds)> onResult;
};

struct BatchOutcome
{
    int rendered = 0;
    int skipped = 0; // already done
    int failed = 0;
    int notStarted = 0; // left when a stop was asked for
};

// Renders the planned files, up to settings.jobs at once, each with a fresh instance of the plug-in
// (so that no file inherits another's filter memory, and the bytes do not depend on which worker
// took it). Instances are made, prepared and destroyed on this (the message) thread, as the host
// layer requires; the audio streams on the workers.
BatchOutcome renderBatch (const std::vector<PlannedTask>& tasks, const BatchSettings& settings, Progress& progress);
