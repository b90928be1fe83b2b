#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace zivu
{
// How much audio a file really holds, where its header may claim more: a file cut short (a
// copy or a download that stopped), or a header written before the recording ended (a huge
// or an unsigned frame count that a reader takes for negative). The file ends where its
// audio does, not where its header says.
//
// Both read the stream from its start and leave its position anywhere; neither decodes
// more than it must. nullopt when the stream is not of the kind or its layout cannot be
// read, and then the reader's own length stands. Any thread, one stream at a time.

// The sample frames of uncompressed audio in a WAV (RIFF or RF64) or AIFF/AIFC stream: its
// declared frames (AIFF's frame count, the data chunk's size), but no more than its data
// chunk carries within the stream's length. bytesPerFrame: channels x bits per sample / 8,
// as the file's reader reads it.
std::optional<int64_t> pcmFramesHeld(juce::InputStream& stream, int bytesPerFrame);

// The samples per channel of a FLAC stream: its declared total when its last sample
// decodes, otherwise those of the frames that do decode (0 for a stream of headers only).
// nullopt when the stream declares no total (its reader then counts them itself).
std::optional<int64_t> flacFramesHeld(juce::InputStream& stream);
} // namespace zivu
