/*
 * Plays the engine through a PulseAudio stream. Open builds the object, and Connect makes the
 * loop, the context and the stream in turn, waiting until the last two are ready. The server's
 * requests then reach Requested on the loop's thread, which renders and writes. Connect leaves
 * what it has made in the members, so the destructor clears up after a failed opening as after a
 * finished one.
 */
#include "platform/mm/pulseoutput.h"

#include "platform/mm/soundengine.h"

#include <algorithm>
#include <pulse/pulseaudio.h>

namespace {
// The waits below end when the state changes.
void ContextChanged(pa_context*, void* loop) {
    // Wakes the wait in Connect; 0 means that the event thread goes on without waiting for an
    // acknowledgement.
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}
void StreamChanged(pa_stream*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}
} // namespace

TPulseOutput::TPulseOutput(TSoundEngine& engine)
    : FEngine(engine), FLeft(TSoundEngine::KPeriodFrames), FRight(TSoundEngine::KPeriodFrames),
      FFrames(2 * TSoundEngine::KPeriodFrames) {
    // A full count marks the period as used up, so the first request renders one.
    FSent = FFrames.size() * sizeof(float); // nothing rendered yet
}

pa_buffer_attr TPulseOutput::BufferAttributes() {
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    // 256 frames of two 4-byte floats are 2048 bytes.
    attr.tlength = uint32_t(TSoundEngine::KPeriodFrames * 2 * sizeof(float));
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);
    return attr;
}

std::unique_ptr<TPulseOutput> TPulseOutput::Open(TSoundEngine& engine) {
    std::unique_ptr<TPulseOutput> output(new TPulseOutput(engine));
    if (!output->Connect()) return nullptr;
    return output;
}

bool TPulseOutput::Connect() {
    FLoop = pa_threaded_mainloop_new();
    if (!FLoop) return false;
    FContext = pa_context_new(pa_threaded_mainloop_get_api(FLoop), "Kestrova");
    if (!FContext) return false;
    pa_context_set_state_callback(FContext, ContextChanged, FLoop);
    if (pa_context_connect(FContext, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) return false;
    // Held before the event thread starts, so no change of state falls between reading it and
    // waiting; the wait gives the lock up and takes it back.
    pa_threaded_mainloop_lock(FLoop);
    bool ok = pa_threaded_mainloop_start(FLoop) >= 0;
    pa_context_state_t context = PA_CONTEXT_UNCONNECTED;
    // A signal tells only that something changed, so the state is read again each time. A context
    // that failed or ended leaves the loop, as no further change would wake it.
    while (ok && (context = pa_context_get_state(FContext)) != PA_CONTEXT_READY) {
        if (!PA_CONTEXT_IS_GOOD(context))
            ok = false;
        else
            pa_threaded_mainloop_wait(FLoop);
    }
    if (ok) {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, uint32_t(FEngine.SampleRate()), 2};
        FStream = pa_stream_new(FContext, "Kestrova", &spec, nullptr);
        ok = FStream != nullptr;
    }
    if (ok) {
        pa_stream_set_state_callback(FStream, StreamChanged, FLoop);
        pa_stream_set_write_callback(FStream, Requested, this);
        const pa_buffer_attr attr = BufferAttributes();
        // The latency asked for is the whole of it, the sink's included; no timing updates are
        // needed, since the engine keeps its own time.
        ok = pa_stream_connect_playback(FStream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                        nullptr) >= 0;
    }
    pa_stream_state_t stream = PA_STREAM_UNCONNECTED;
    while (ok && (stream = pa_stream_get_state(FStream)) != PA_STREAM_READY) {
        if (!PA_STREAM_IS_GOOD(stream))
            ok = false;
        else
            pa_threaded_mainloop_wait(FLoop);
    }
    // Failures after locking pass here too: the destructor stops the loop, which must not be done
    // with the lock held.
    pa_threaded_mainloop_unlock(FLoop);
    return ok;
}

TPulseOutput::~TPulseOutput() {
    if (!FLoop) return;
    // Once the event thread has stopped nothing calls the engine; the rest is freed without it.
    pa_threaded_mainloop_stop(FLoop);
    if (FStream) {
        pa_stream_set_write_callback(FStream, nullptr, nullptr);
        pa_stream_set_state_callback(FStream, nullptr, nullptr);
        pa_stream_disconnect(FStream);
        pa_stream_unref(FStream);
    }
    if (FContext) {
        pa_context_set_state_callback(FContext, nullptr, nullptr);
        pa_context_disconnect(FContext);
        pa_context_unref(FContext);
    }
    pa_threaded_mainloop_free(FLoop);
}

// A request need not match a period. With nothing left over, 3000 bytes take all 2048 of one
// period and 952 of the next, whose other 1096 wait for the next request.
void TPulseOutput::Requested(pa_stream* stream, size_t bytes, void* data) {
    auto* self = static_cast<TPulseOutput*>(data);
    const size_t period = self->FFrames.size() * sizeof(float);
    while (bytes > 0) {
        if (self->FSent == period) {
            self->FEngine.Render(TSoundEngine::KPeriodFrames, self->FLeft.data(), self->FRight.data());
            for (int i = 0; i < TSoundEngine::KPeriodFrames; ++i) {
                self->FFrames[2 * i] = self->FLeft[i];
                self->FFrames[2 * i + 1] = self->FRight[i];
            }
            self->FSent = 0;
        }
        const size_t n = std::min(bytes, period - self->FSent);
        // With no free callback the library copies the data, so FFrames can be overwritten by the
        // next period.
        if (pa_stream_write(stream, reinterpret_cast<const char*>(self->FFrames.data()) + self->FSent, n,
                            nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        self->FSent += n;
        bytes -= n;
    }
}
