#pragma once

#include <cstdint>
#include <string>

namespace zivu
{
struct FilmWriterImpl;
struct VideoFrame;

// The body of a film's writer thread: creates the layer and its streams, answers the start
// handshake, drains the queues (all waiting audio, then at most one frame per pass, holding
// video back while the encoder lags by 7 frames or more, at most 5 s in total once stopping),
// logs statistics every 10 s and completes the file (FilmCompletion) when `running` is false
// and both queues are empty. A film ends at its first refused sample, or when the disk
// refuses room for more, instead: one that must be whole is not kept, another is kept with
// what came before where the file can still be completed. A failed completion leaves its
// text in finishError.
void writerThreadMain(FilmWriterImpl& writer);

// Makes the layer and sets up its file and streams; false with the step's text otherwise.
// Writer thread.
bool configureSink(FilmWriterImpl& writer, std::string& error);

// Writes the oldest waiting frame unless it must wait: while recording, until the film's
// first audio has come (so that the film starts with its sound), and while the encoder lags
// (as writerThreadMain says). Whether it wrote one. Writer thread.
bool writeOneFrame(FilmWriterImpl& writer);

// Writes one frame with its own time stamp and a duration of one frame. Writer thread.
void writeVideoFrame(FilmWriterImpl& writer, const VideoFrame& frame);

// Video frames the layer has received and its encoder not yet taken; 0 when unknown.
uint64_t encoderBacklog(FilmWriterImpl& writer);

// The statistics line: every 10 s by the log's clock, or at once with "END " when `end`.
void logStats(FilmWriterImpl& writer, bool end);

// The stretches in which no sound came (the film's time stood still): the first five as
// they are seen, and with `end` all of them together. Writer thread.
void logSoundPauses(FilmWriterImpl& writer, bool end);
} // namespace zivu
