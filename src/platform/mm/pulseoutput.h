#pragma once
// The sound engine's own stream to a PulseAudio server (PipeWire serves it as well). The engine
// renders in the server's requests for more, on the client library's event thread, one period of
// TSoundEngine::KPeriodFrames at a time; the stream asks the server to hold one period. No thread of
// ours hands the audio on to the library's: each period costs one wake-up on the client side.
// The library is opened at the first stream (pulseloader.cpp), as FluidSynth is.
#include <cstddef>
#include <memory>
#include <vector>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_buffer_attr;
class TSoundEngine;

class TPulseOutput {
public:
    // A stream playing what `engine` renders, or null when there is no server to play to (or no
    // client library). Waits until the server has taken the stream.
    static std::unique_ptr<TPulseOutput> Open(TSoundEngine& engine);
    // Stops the stream; the engine is not called again once this returns.
    ~TPulseOutput();
    TPulseOutput(const TPulseOutput&) = delete;
    TPulseOutput& operator=(const TPulseOutput&) = delete;

    // The buffering the stream asks for: one period of stereo floats in the server's buffer, the
    // rest of the attributes the server's choice.
    static pa_buffer_attr BufferAttributes();

private:
    explicit TPulseOutput(TSoundEngine& engine);
    bool Connect();
    // On the library's thread: `bytes` more wanted.
    static void Requested(pa_stream* stream, size_t bytes, void* data);

    TSoundEngine& FEngine;
    pa_threaded_mainloop* FLoop = nullptr;
    pa_context* FContext = nullptr;
    pa_stream* FStream = nullptr;
    std::vector<float> FLeft, FRight, FFrames; // the period rendered and its interleaved frames
    size_t FSent = 0;                          // bytes of FFrames written so far
};
