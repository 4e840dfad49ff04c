/*
 * Runs a batch of render tasks, at most settings.jobs at a time, each on its own worker thread
 * with its own plug-in instance. The calling thread opens each file, loads and prepares the
 * instance and starts the worker. It then waits on a condition variable, shared with the workers
 * through one mutex, until some worker marks itself finished, and it joins, reports and destroys
 * the finished ones. Progress slots are handed out and reclaimed here, and each task ends up
 * counted as rendered, skipped, failed or not started.
 */
#include "Batch.h"

#include "HostedProcessor.h"
#include "Report.h"
#include "SafeOutput.h"

#include <PluginHost.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <list>
#include <thread>

namespace
{
struct Running
{
    RenderTask task;
    int slot = 0;
    std::unique_ptr<RenderJob> job;
    std::unique_ptr<HostedProcessor> processor;
    RenderResult result;
    std::chrono::steady_clock::time_point began;
    // Set by the worker under the batch mutex and read by the waiting thread; a thread is joined
    // only after this is true.
    std::atomic<bool> finished { false };
    std::thread thread;
};

// Opens the file and makes and prepares a plug-in instance for it; nothing on failure.
std::unique_ptr<Running> begin (const RenderTask& task, const BatchSettings& settings, Opening& opening)
{
    auto& error = opening.error;
    auto running = std::make_unique<Running>();
    running->task = task;
    running->began = std::chrono::steady_clock::now();
    // On null, opening holds what settle reports: the error, or that the file is already done.
    running->job = RenderJob::open (task, settings.job, opening);
    if (running->job == nullptr)
        return nullptr;

    juce::String loadError;
    // The instance is made for the job's sample rate. On any failure the partly built Running is
    // destroyed on return, on this thread.
    auto instance = PluginHost::load (settings.bundle, running->job->sampleRate(), renderBlockSize, loadError);
    if (instance == nullptr)
    {
        error = "cannot load the plug-in: " + loadError.toStdString();
        return nullptr;
    }
    running->processor = std::make_unique<HostedProcessor> (std::move (instance), settings.knobs);
    if (! running->processor->prepare (running->job->sampleRate(), running->job->channels(), renderBlockSize, error))
        return nullptr;
    return running;
}
} // namespace

BatchOutcome renderBatch (const std::vector<PlannedTask>& tasks, const BatchSettings& settings, Progress& progress)
{
    BatchOutcome outcome;
    std::mutex lock;
    std::condition_variable changed;
    std::list<std::unique_ptr<Running>> active;
    // One flag per progress slot; slots are reused, so slot numbers stay below settings.jobs.
    std::vector<bool> slotUsed ((std::size_t) settings.jobs, false);
    std::size_t next = 0;

    auto report = [&] (const RenderTask& task, const RenderResult& r, double seconds)
    {
        if (settings.onResult)
            settings.onResult (task, r, seconds);
    };
    // A file that never started: refused, or already done.
    auto settle = [&] (const RenderTask& task, const Opening& opening)
    {
        RenderResult r;
        // ok and skipped are true only for a file already done; any other settled task is a
        // failure carrying the opening's reason.
        r.ok = r.skipped = opening.alreadyDone;
        r.reason = opening.error;
        r.encoding = opening.encoding;
        progress.settle (resultLine (task, r, 0.0));
        (r.ok ? outcome.skipped : outcome.failed) += 1;
        report (task, r, 0.0);
    };

    while (next < tasks.size() || ! active.empty())
    {
        // A stop request only halts launching; workers already running are still awaited by the
        // outer loop.
        while (next < tasks.size() && active.size() < (std::size_t) settings.jobs && ! stopRequested())
        {
            const auto& planned = tasks[next++];
            if (! planned.refusal.empty())
            {
                // A planned refusal never opens the file; it is settled as a failure with that
                // reason.
                settle (planned.task, { planned.refusal, false, {} });
                continue;
            }

            Opening opening;
            auto running = begin (planned.task, settings, opening);
            if (running == nullptr)
            {
                settle (planned.task, opening);
                continue;
            }

            // Fewer than settings.jobs tasks are active here, so at least one slot is free and
            // this iterator is never the end.
            const auto free = std::find (slotUsed.begin(), slotUsed.end(), false);
            *free = true;
            running->slot = (int) (free - slotUsed.begin());
            progress.start (running->slot, planned.task.input);

            // The worker keeps a raw pointer, which stays valid because the Running stays in its
            // list node until the thread is joined.
            auto* r = running.get();
            r->thread = std::thread ([r, &progress, &lock, &changed]
            {
                r->result = r->job->run (*r->processor, [r, &progress] (double f) { progress.update (r->slot, f); });
                {
                    // Setting the flag under the lock keeps the waiter from testing the predicate
                    // and going to sleep between the store and the notify.
                    std::lock_guard<std::mutex> guard (lock);
                    r->finished = true;
                }
                changed.notify_all();
            });
            active.push_back (std::move (running));
        }

        if (stopRequested())
        {
            // Every task not yet taken is counted as not started, and only once, because next
            // jumps to the end.
            outcome.notStarted += (int) (tasks.size() - next);
            next = tasks.size();
        }

        {
            std::unique_lock<std::mutex> guard (lock);
            // Wakes at least every 200 ms, so the progress display redraws even when no worker
            // finishes.
            changed.wait_for (guard, std::chrono::milliseconds (200), [&]
            {
                return std::any_of (active.begin(), active.end(), [] (const auto& r) { return r->finished.load(); });
            });
        }
        progress.redraw();

        for (auto it = active.begin(); it != active.end();)
        {
            auto& r = **it;
            if (! r.finished)
            {
                ++it;
                continue;
            }
            r.thread.join();
            const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - r.began).count();
            progress.finish (r.slot, resultLine (r.task, r.result, seconds));
            (r.result.ok ? outcome.rendered : outcome.failed) += 1;
            report (r.task, r.result, seconds);
            slotUsed[(std::size_t) r.slot] = false;
            it = active.erase (it); // the job and the instance go here, on this thread
        }
    }

    return outcome;
}
