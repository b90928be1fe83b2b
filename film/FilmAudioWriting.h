#pragma once

#include <cstdint>

namespace zivu
{
struct FilmWriterImpl;
struct AudioChunk;

// Fills a gap before the chunk with up to 5 s of silence, resamples to the AAC rate where
// needed (the leftover frames and the fractional position carried to the next chunk),
// converts to 16 bits and writes it, time-stamped by the AAC frames written so far, so the
// audio stream is gapless from 0. Without a layer the chunk is discarded. Writer thread.
void writeAudioChunk(FilmWriterImpl& writer, const AudioChunk& chunk);

// A sample as 16 bits: clamped to -1..1, scaled by 32767 and rounded, so never -32768;
// not-a-number is silence.
int16_t toPcm16(float x) noexcept;
} // namespace zivu
