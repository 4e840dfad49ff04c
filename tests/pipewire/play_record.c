/* Plays a file into a PipeWire graph and records what comes back, exactly.
 *
 *     qrv_play_record <input> <output> [tail frames [quantum]]
 *
 * Two streams of its own, "qrv-test-player" (stereo out) and "qrv-test-recorder" (stereo in),
 * both with DSP ports configured by themselves, so that no session manager is needed. Whoever
 * runs it links them with pw-link, then sends it SIGUSR1; it starts once the links have made the
 * player the group's driver and both streams run. The player starts a cycle only when the
 * recorder has received the previous one, so a busy machine slows the run down but never loses
 * or repeats a block, as a timer-driven graph does when a cycle overruns. After the input it
 * plays silence for the tail (default 8192 frames), then writes everything recorded (32-bit
 * float WAV) and ends with status 0. Both streams ask for cycles of `quantum` frames (default 1024),
 * which the graph then runs at.
 * Status 1: it could not start, or the graph stopped delivering; 2: bad arguments or files. */

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <spa/utils/result.h>
#include <sndfile.h>

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define CHANNELS 2
#define FALLBACK_QUANTUM 1024
#define STALL_SECONDS 20
#define START_CHECKS 200 /* every 100 ms */

struct samples
{
    float* data; /* interleaved */
    size_t frames, capacity;
};

struct run
{
    struct pw_main_loop* loop;
    struct pw_stream *player, *recorder;
    struct spa_hook playerListener, recorderListener;
    struct spa_source *stallTimer, *startSignal, *startTimer;

    struct samples input, recording;
    size_t played, target;
    int startRequested, started, finished, status, startChecks;
    enum pw_stream_state playerState, recorderState;
    size_t recordedAtLastCheck, secondsWithoutProgress;
};

static int appendFrames (struct samples* s, const float* frames, size_t count)
{
    if (s->frames + count > s->capacity)
    {
        size_t capacity = s->capacity ? s->capacity * 2 : 1 << 16;
        while (capacity < s->frames + count)
            capacity *= 2;
        float* grown = realloc (s->data, capacity * CHANNELS * sizeof (float));
        if (grown == NULL)
            return -ENOMEM;
        s->data = grown;
        s->capacity = capacity;
    }
    memcpy (s->data + s->frames * CHANNELS, frames, count * CHANNELS * sizeof (float));
    s->frames += count;
    return 0;
}

static void finish (struct run* r, int status)
{
    if (r->finished)
        return;
    r->finished = 1;
    r->status = status;
    pw_main_loop_quit (r->loop);
}

static void triggerNextCycle (struct run* r)
{
    int res = pw_stream_trigger_process (r->player);
    if (res < 0)
    {
        fprintf (stderr, "qrv_play_record: could not start a cycle: %s\n", spa_strerror (res));
        finish (r, 1);
    }
}

static void onPlayerProcess (void* data)
{
    struct run* r = data;
    struct pw_buffer* b = pw_stream_dequeue_buffer (r->player);
    if (b == NULL)
        return;

    struct spa_data* d = &b->buffer->datas[0];
    const size_t stride = CHANNELS * sizeof (float);
    size_t frames = b->requested ? b->requested : FALLBACK_QUANTUM;
    if (frames > d->maxsize / stride)
        frames = d->maxsize / stride;

    float* out = d->data;
    size_t fromInput = r->played < r->input.frames ? r->input.frames - r->played : 0;
    if (fromInput > frames)
        fromInput = frames;
    memcpy (out, r->input.data + r->played * CHANNELS, fromInput * stride);
    memset (out + fromInput * CHANNELS, 0, (frames - fromInput) * stride);
    r->played += frames;

    d->chunk->offset = 0;
    d->chunk->stride = (int32_t) stride;
    d->chunk->size = (uint32_t) (frames * stride);
    b->size = frames;
    pw_stream_queue_buffer (r->player, b);
}

static void onRecorderProcess (void* data)
{
    struct run* r = data;
    struct pw_buffer* b;
    int received = 0;

    while ((b = pw_stream_dequeue_buffer (r->recorder)) != NULL)
    {
        struct spa_data* d = &b->buffer->datas[0];
        if (r->started && d->data != NULL)
        {
            const uint32_t offset = SPA_MIN (d->chunk->offset, d->maxsize);
            const uint32_t size = SPA_MIN (d->chunk->size, d->maxsize - offset);
            if (appendFrames (&r->recording, SPA_PTROFF (d->data, offset, float), size / (CHANNELS * sizeof (float))) < 0)
                finish (r, 2);
            received = 1;
        }
        pw_stream_queue_buffer (r->recorder, b);
    }

    if (! received || r->finished)
        return;
    if (r->recording.frames >= r->target)
        finish (r, 0);
    else if (r->recording.frames >= r->played)
        triggerNextCycle (r);
}

static void onStateChanged (struct run* r, const char* name, enum pw_stream_state state, const char* error)
{
    if (state == PW_STREAM_STATE_ERROR)
    {
        fprintf (stderr, "qrv_play_record: %s: %s\n", name, error ? error : "error");
        finish (r, 1);
    }
}

static void onPlayerState (void* data, enum pw_stream_state old, enum pw_stream_state state, const char* error)
{
    struct run* r = data;
    (void) old;
    r->playerState = state;
    onStateChanged (r, "player", state, error);
}

static void onRecorderState (void* data, enum pw_stream_state old, enum pw_stream_state state, const char* error)
{
    struct run* r = data;
    (void) old;
    r->recorderState = state;
    onStateChanged (r, "recorder", state, error);
}

static const struct pw_stream_events playerEvents = {
    PW_VERSION_STREAM_EVENTS,
    .state_changed = onPlayerState,
    .process = onPlayerProcess,
};

static const struct pw_stream_events recorderEvents = {
    PW_VERSION_STREAM_EVENTS,
    .state_changed = onRecorderState,
    .process = onRecorderProcess,
};

static void onStartSignal (void* data, int signalNumber)
{
    struct run* r = data;
    (void) signalNumber;
    r->startRequested = 1;
}

/* The links are made outside; once they are, the player becomes the group's driver and both
 * streams start, which can take a moment on a busy machine. */
static void onStartCheck (void* data, uint64_t expirations)
{
    struct run* r = data;
    (void) expirations;
    if (! r->startRequested || r->started || r->finished)
        return;
    if (pw_stream_is_driving (r->player) && r->playerState == PW_STREAM_STATE_STREAMING
        && r->recorderState == PW_STREAM_STATE_STREAMING)
    {
        r->started = 1;
        triggerNextCycle (r);
    }
    else if (++r->startChecks > START_CHECKS)
    {
        fprintf (stderr, "qrv_play_record: not started after %d s: the player is %sdriving, player %s, recorder %s\n",
                 START_CHECKS / 10, pw_stream_is_driving (r->player) ? "" : "not ",
                 pw_stream_state_as_string (r->playerState), pw_stream_state_as_string (r->recorderState));
        finish (r, 1);
    }
}

static void onStallCheck (void* data, uint64_t expirations)
{
    struct run* r = data;
    (void) expirations;
    if (! r->started)
        return;
    if (r->recording.frames != r->recordedAtLastCheck)
    {
        r->recordedAtLastCheck = r->recording.frames;
        r->secondsWithoutProgress = 0;
    }
    else if (++r->secondsWithoutProgress >= STALL_SECONDS)
    {
        fprintf (stderr, "qrv_play_record: no data for %d s: %zu of %zu frames played, %zu recorded\n",
                 STALL_SECONDS, r->played, r->target, r->recording.frames);
        finish (r, 1);
    }
}

static struct pw_stream* makeStream (struct pw_core* core, const char* name, enum spa_direction direction,
                                     uint32_t rate, const char* latency, enum pw_stream_flags flags)
{
    struct pw_properties* props = pw_properties_new (
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_NODE_NAME, name, PW_KEY_NODE_LATENCY, latency,
        /* Ports for every channel without a session manager to ask for them. */
        "adapter.auto-port-config", "{ mode = dsp monitor = false control = false position = preserve }",
        /* Above the daemon's own timer driver, so that the player drives the linked group. */
        PW_KEY_PRIORITY_DRIVER, "100000",
        NULL);
    struct pw_stream* stream = pw_stream_new (core, name, props);
    if (stream == NULL)
        return NULL;

    uint8_t buffer[1024];
    struct spa_pod_builder builder = SPA_POD_BUILDER_INIT (buffer, sizeof (buffer));
    struct spa_audio_info_raw info = { .format = SPA_AUDIO_FORMAT_F32, .rate = rate, .channels = CHANNELS,
                                       .position = { SPA_AUDIO_CHANNEL_FL, SPA_AUDIO_CHANNEL_FR } };
    const struct spa_pod* params[] = { spa_format_audio_raw_build (&builder, SPA_PARAM_EnumFormat, &info) };

    if (pw_stream_connect (stream, direction, PW_ID_ANY, flags | PW_STREAM_FLAG_MAP_BUFFERS, params, 1) < 0)
    {
        pw_stream_destroy (stream);
        return NULL;
    }
    return stream;
}

static int readInput (const char* path, struct samples* s, int* rate)
{
    SF_INFO info = { 0 };
    SNDFILE* file = sf_open (path, SFM_READ, &info);
    if (file == NULL || info.channels != CHANNELS)
    {
        fprintf (stderr, "qrv_play_record: %s: %s\n", path, file ? "not stereo" : sf_strerror (NULL));
        if (file)
            sf_close (file);
        return -1;
    }
    *rate = info.samplerate;
    s->frames = s->capacity = (size_t) info.frames;
    s->data = calloc (s->capacity * CHANNELS + 1, sizeof (float));
    const sf_count_t read = s->data ? sf_readf_float (file, s->data, info.frames) : -1;
    sf_close (file);
    return read == info.frames ? 0 : -1;
}

static int writeRecording (const char* path, const struct samples* s, int rate)
{
    SF_INFO info = { .samplerate = rate, .channels = CHANNELS, .format = SF_FORMAT_WAV | SF_FORMAT_FLOAT };
    SNDFILE* file = sf_open (path, SFM_WRITE, &info);
    if (file == NULL)
        return -1;
    const sf_count_t written = sf_writef_float (file, s->data, (sf_count_t) s->frames);
    return sf_close (file) == 0 && written == (sf_count_t) s->frames ? 0 : -1;
}

int main (int argc, char* argv[])
{
    if (argc < 3 || argc > 5)
    {
        fprintf (stderr, "usage: qrv_play_record <input> <output> [tail frames [quantum]]\n");
        return 2;
    }

    struct run r = { 0 };
    int rate = 0;
    if (readInput (argv[1], &r.input, &rate) < 0)
        return 2;
    r.target = r.input.frames + (argc > 3 ? strtoul (argv[3], NULL, 10) : 8192);

    /* Blocked in every thread, so that only the loop's signal source takes it. */
    sigset_t startSignal;
    sigemptyset (&startSignal);
    sigaddset (&startSignal, SIGUSR1);
    pthread_sigmask (SIG_BLOCK, &startSignal, NULL);

    pw_init (&argc, &argv);
    r.loop = pw_main_loop_new (NULL);
    struct pw_loop* loop = pw_main_loop_get_loop (r.loop);
    struct pw_context* context = pw_context_new (loop, NULL, 0);
    struct pw_core* core = context ? pw_context_connect (context, NULL, 0) : NULL;
    if (core == NULL)
    {
        fprintf (stderr, "qrv_play_record: cannot connect to PipeWire: %s\n", strerror (errno));
        return 1;
    }

    char latency[64];
    snprintf (latency, sizeof latency, "%lu/%d", argc > 4 ? strtoul (argv[4], NULL, 10) : 1024ul, rate);
    r.player = makeStream (core, "qrv-test-player", SPA_DIRECTION_OUTPUT, (uint32_t) rate, latency, PW_STREAM_FLAG_DRIVER);
    r.recorder = makeStream (core, "qrv-test-recorder", SPA_DIRECTION_INPUT, (uint32_t) rate, latency, 0);
    if (r.player == NULL || r.recorder == NULL)
    {
        fprintf (stderr, "qrv_play_record: cannot create the streams\n");
        return 1;
    }
    pw_stream_add_listener (r.player, &r.playerListener, &playerEvents, &r);
    pw_stream_add_listener (r.recorder, &r.recorderListener, &recorderEvents, &r);

    r.startSignal = pw_loop_add_signal (loop, SIGUSR1, onStartSignal, &r);
    r.startTimer = pw_loop_add_timer (loop, onStartCheck, &r);
    struct timespec tenth = { 0, 100000000 };
    pw_loop_update_timer (loop, r.startTimer, &tenth, &tenth, false);
    r.stallTimer = pw_loop_add_timer (loop, onStallCheck, &r);
    struct timespec second = { 1, 0 };
    pw_loop_update_timer (loop, r.stallTimer, &second, &second, false);

    pw_main_loop_run (r.loop);

    if (r.status == 0 && writeRecording (argv[2], &r.recording, rate) < 0)
    {
        fprintf (stderr, "qrv_play_record: cannot write %s\n", argv[2]);
        r.status = 2;
    }

    pw_stream_destroy (r.player);
    pw_stream_destroy (r.recorder);
    pw_core_disconnect (core);
    pw_context_destroy (context);
    pw_main_loop_destroy (r.loop);
    pw_deinit();
    free (r.input.data);
    free (r.recording.data);
    return r.status;
}
