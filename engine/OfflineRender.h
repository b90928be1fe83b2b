#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace zivu
{
// Whether the process was started for an offline render (ZIVU_OFFLINE set, even to empty
// text). Such a run films a file without a user and leaves the user's saved settings and
// preferences exactly as it found them. Any thread.
bool offlineRenderRequested();

// What an offline film (OfflineFilm) films: a stretch of an audio file, and the film's
// settings. Set up once in the processor's constructor, before any other thread sees it;
// afterwards only the render thread reads it (and moves readPosition and reads the file),
// the audio thread reads active.
//
// The stretch is read from the file as the render goes, so memory does not grow with its
// length: samples [first, first + count) of the (stereo) reader, pre-roll included.
struct OfflineRender
{
    bool active = false;
    std::unique_ptr<juce::AudioFormatReader> reader;
    int64_t first = 0;
    int64_t count = 0;
    double fileRate = 48000.0;
    double bpm = 0.0;
    double beatOffset = 0.0;
    int32_t fps = 30;
    int32_t preRoll = 0;
    int32_t frameCount = 0;
    int32_t requestedFrames = 0; // what ZIVU_DUR asks for; more than frameCount where the file ends first
    double seconds = 0.0;        // the film's length: ZIVU_DUR, or less where the file ends first
    int32_t width = 0, height = 0;
    int64_t readPosition = 0; // samples of the stretch handed out so far
    juce::String audioPath;
    juce::String outputPath;
    // Why the render cannot run; empty when it can. A failed set-up is active and done at
    // once, so the editor reports it and the standalone application quits with status 1.
    juce::String setupError;
    // The render has taken over the signals that end the process (standalone application).
    bool catchesStopSignals = false;
};

// The sample rates a film can be made from, in Hz: every frame gets audio, and the engine
// and the film's audio work at them.
constexpr double lowestOfflineRate = 8000.0;
constexpr double highestOfflineRate = 768000.0;

// The report of a render stopped by `signal`: "stopped by SIGINT before the film was
// complete; nothing was written to <outputPath>".
juce::String offlineStoppedText(int signal, const juce::String& outputPath);

// The report of a render whose audio file changed under it: "<audioPath> changed while it
// was being filmed; nothing was written to <outputPath>".
juce::String offlineSourceChangedText(const juce::String& audioPath, const juce::String& outputPath);

// The report of a render whose display went away: "stopped before the film was complete
// (the connection to the display was lost); nothing was written to <outputPath>", without
// the part after the semicolon when there is no output path.
juce::String offlineDisplayLostText(const juce::String& outputPath);

// The report of a complete film: "wrote <outputPath>", and when the file held less audio
// than was asked for, " (2.50 s of audio: the file ends there)" with the film's length.
juce::String offlineWrittenText(const juce::String& outputPath, bool fileEndedFirst, double seconds);

// The settings of an offline render as the environment gives them, before the file is read.
struct OfflineOptions
{
    double start = 0.0;
    double duration = 15.0;
    int32_t fps = 30;
    double bpm = 0.0;
    double beatOffset = 0.0;
    int32_t format = 1; // 1 vertical, 2 square, 3 landscape
    int32_t width = 1080, height = 1920;
};

// Reads the options through getenv (a function so tests can supply their own variables):
// ZIVU_START, ZIVU_DUR, ZIVU_FPS (10..60), ZIVU_BPM, ZIVU_BEAT0, ZIVU_FILM (1..3),
// ZIVU_SCALE (0.25..1), ZIVU_W and ZIVU_H (both or neither; 64..4096, even).
OfflineOptions readOfflineOptions(const std::function<const char*(const char*)>& getenv);

// The stretch of a file to read, in samples: it starts one second before the requested
// start (or at the file's start), preRoll samples before the film's first frame, and ends
// at start + duration or at the end of the file, whichever comes first. seconds is the
// film's length: the duration, or less where the file ends first. A start at or past the
// end of the file gives no stretch (count 0).
struct OfflineStretch
{
    int64_t first = 0;
    int32_t preRoll = 0;
    int64_t count = 0;
    double seconds = 0.0;
};
OfflineStretch offlineStretch(double start, double duration, double rate, int64_t fileLength);

// Samples that frame i of a film at fps takes from audio at rate: N(i + 1) - N(i) with
// N(k) = k * rate / fps rounded, so a second's frames add up to the rate exactly.
int32_t samplesForFrame(int64_t frame, double rate, int32_t fps);
} // namespace zivu
