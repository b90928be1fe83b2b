#pragma once

#include <cstdint>

namespace zivu
{
struct FilmWriterImpl;
struct AudioChunk;

// Fills a gap before the chunk with silence (the whole gap, written 5 s at a time), converts
// it to the AAC rate where needed (band-limited, by the layer's rate converter, which
// carries its look-ahead to the next chunk), converts to 16 bits and writes it, time-stamped
// by the AAC frames written so far, so the audio stream is gapless from 0 and every input
// frame keeps its place in time. Without a layer the chunk is discarded. Writer thread.
void writeAudioChunk(FilmWriterImpl& writer, const AudioChunk& chunk);

// Writes `frames` frames of silence at the AAC rate after everything written (the end of
// the film). Writer thread.
void writeSilentFrames(FilmWriterImpl& writer, int64_t frames);

// Writes what the rate converter still holds, once, at the end of the film. Writer thread.
void writeAudioTail(FilmWriterImpl& writer);

// A sample as 16 bits: clamped to -1..1, scaled by 32767 and rounded, so never -32768;
// not-a-number is silence.
int16_t toPcm16(float x) noexcept;
} // namespace zivu
