/*
 * Measures how many audio frames a file really contains. For WAV/RF64 and AIFF/AIFC it walks the
 * chunk list from byte 12, reading 8-byte headers (little-endian sizes for WAV, big-endian for
 * AIFF), until the data chunk is found. The declared byte count is then capped by the bytes the
 * stream actually has after that chunk's start. For FLAC it drives libFLAC through the FlacScan
 * callbacks: the metadata gives the declared total, a seek to the last sample tests whether the
 * file is whole, and otherwise a full decode records where the last decoded frame ends.
 */
#include "platform/AudioDataExtent.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace zivu
{
namespace
{
// Chunk ids are four raw bytes with no terminator, so exactly four bytes are compared.
bool isId(const char* id, const char* expected)
{
    return std::memcmp(id, expected, 4) == 0;
}

struct ChunkHeader
{
    char id[4] {};
    uint32_t size = 0;
    int64_t body = 0; // where its content starts
};

bool readChunkHeader(juce::InputStream& stream, int64_t position, bool bigEndian, ChunkHeader& chunk)
{
    if (! stream.setPosition(position) || stream.read(chunk.id, 4) != 4)
        return false;
    // The size is read as a signed int and cast back, so sizes of 2^31 and above keep their
    // unsigned value.
    chunk.size = (uint32_t) (bigEndian ? stream.readIntBigEndian() : stream.readInt());
    chunk.body = position + 8;
    return true;
}

int64_t nextChunk(const ChunkHeader& chunk)
{
    // Chunk bodies are padded to an even length. For example, a chunk whose 5-byte body starts at
    // 20 is followed by the next header at 26.
    return chunk.body + (int64_t) chunk.size + (chunk.size & 1);
}

// Frames of the data from dataStart on: what is declared, within what the stream holds.
int64_t framesWithin(int64_t length, int64_t dataStart, uint64_t declaredBytes, int bytesPerFrame)
{
    // If dataStart lies past the end, the bytes present count as zero. Example: a declared
    // 0xFFFFFFFF bytes, length 1,000,044, dataStart 44 and 4 bytes per frame give 250,000 frames.
    // Bytes of a partial final frame are dropped.
    const auto present = (uint64_t) std::max<int64_t>(0, length - dataStart);
    return (int64_t) (std::min(declaredBytes, present) / (uint64_t) bytesPerFrame);
}

std::optional<int64_t> waveFramesHeld(juce::InputStream& stream, int64_t length, bool rf64, int bytesPerFrame)
{
    std::optional<uint64_t> ds64DataBytes;
    ChunkHeader chunk;
    // Each step moves on at least 8 bytes, so the loop always ends. It stops once fewer than 8
    // bytes remain for a header.
    for (int64_t position = 12; position + 8 <= length; position = nextChunk(chunk))
    {
        if (! readChunkHeader(stream, position, false, chunk))
            return std::nullopt;
        // In the RF64 ds64 body the 64-bit data size follows the 64-bit RIFF size, hence the skip
        // of 8 bytes. The 28-byte minimum covers the three 64-bit sizes and the table count. The
        // value is used only if ds64 comes before the data chunk.
        if (isId(chunk.id, "ds64") && chunk.size >= 28 && stream.setPosition(chunk.body + 8))
            ds64DataBytes = (uint64_t) stream.readInt64();
        if (isId(chunk.id, "data"))
        {
            // An RF64 file declares its data's size in its ds64 chunk, not in the data chunk.
            const uint64_t declared = rf64 && ds64DataBytes.has_value() ? *ds64DataBytes : chunk.size;
            // This returns at the first data chunk found. Any chunks after it are never read.
            return framesWithin(length, chunk.body, declared, bytesPerFrame);
        }
    }
    // With no data chunk found, the answer is nullopt and the reader's own length stands.
    return std::nullopt;
}

std::optional<int64_t> aiffFramesHeld(juce::InputStream& stream, int64_t length, int bytesPerFrame)
{
    std::optional<uint32_t> declaredFrames;
    std::optional<int64_t> frames;
    ChunkHeader chunk;
    // The walk stops early once both the COMM and SSND chunks have been seen.
    for (int64_t position = 12; position + 8 <= length && ! (frames && declaredFrames); position = nextChunk(chunk))
    {
        if (! readChunkHeader(stream, position, true, chunk))
            return std::nullopt;
        // COMM begins with a 2-byte channel count, then the 32-bit frame count.
        if (isId(chunk.id, "COMM") && chunk.size >= 6 && stream.setPosition(chunk.body + 2))
            declaredFrames = (uint32_t) stream.readIntBigEndian();
        if (isId(chunk.id, "SSND") && chunk.size >= 8 && stream.setPosition(chunk.body))
        {
            // The SSND body begins with a 4-byte offset and a 4-byte block size, and the samples
            // start offset bytes after those. For example, a size of 1008 with offset 0 declares
            // 1000 bytes. If the offset is larger than the chunk, that gives zero bytes.
            const auto offset = (uint32_t) stream.readIntBigEndian();
            const uint64_t declaredBytes = chunk.size >= 8 + (uint64_t) offset ? chunk.size - 8 - (uint64_t) offset : 0;
            frames = framesWithin(length, chunk.body + 8 + offset, declaredBytes, bytesPerFrame);
        }
    }
    // Without a sound data chunk nothing in the file is audio.
    if (! frames)
        return 0;
    // The result is the smaller of COMM's count and what SSND holds. If there is no COMM chunk,
    // SSND alone decides.
    return declaredFrames ? std::min<int64_t>(*frames, *declaredFrames) : *frames;
}

// libFLAC's decoder over a framework stream, noting the declared total and where the last
// decoded frame ends.
struct FlacScan
{
    juce::InputStream& stream;
    uint64_t declared = 0;
    // decodedEnd is one past the last sample of any frame that has reached write. A declared value
    // of 0 means no STREAMINFO total was seen.
    uint64_t decodedEnd = 0;

    static FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* self)
    {
        auto& scan = *static_cast<FlacScan*>(self);
        // InputStream::read takes an int, so a request is limited to INT_MAX bytes. Reading
        // nothing is reported as the end of the stream.
        const int got = *bytes > 0 ? scan.stream.read(buffer, (int) std::min<size_t>(*bytes, INT_MAX)) : 0;
        *bytes = (size_t) std::max(got, 0);
        return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__StreamDecoderSeekStatus seek(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* self)
    {
        return static_cast<FlacScan*>(self)->stream.setPosition((juce::int64) offset) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                                                                                      : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* self)
    {
        *offset = (FLAC__uint64) static_cast<FlacScan*>(self)->stream.getPosition();
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    // A negative total means the stream's length is unknown, which libFLAC is told is unsupported.
    static FLAC__StreamDecoderLengthStatus length(const FLAC__StreamDecoder*, FLAC__uint64* bytes, void* self)
    {
        const auto total = static_cast<FlacScan*>(self)->stream.getTotalLength();
        if (total < 0)
            return FLAC__STREAM_DECODER_LENGTH_STATUS_UNSUPPORTED;
        *bytes = (FLAC__uint64) total;
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool eof(const FLAC__StreamDecoder*, void* self)
    {
        return static_cast<FlacScan*>(self)->stream.isExhausted();
    }

    static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                const FLAC__int32* const[], void* self)
    {
        const auto& header = frame->header;
        // A variable-blocksize frame gives its first sample directly, while a fixed-blocksize
        // frame gives its index. For example, frame 10 with a blocksize of 4096 starts at 40960
        // and ends at 45056. Taking the max keeps decodedEnd from falling when frames arrive after
        // a seek.
        const uint64_t first = header.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
                                   ? header.number.sample_number
                                   : (uint64_t) header.number.frame_number * header.blocksize;
        auto& scan = *static_cast<FlacScan*>(self);
        scan.decodedEnd = std::max(scan.decodedEnd, first + header.blocksize);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* self)
    {
        if (block->type == FLAC__METADATA_TYPE_STREAMINFO)
            static_cast<FlacScan*>(self)->declared = block->data.stream_info.total_samples;
    }

    // Decoder errors are not recorded. The result rests only on which frames reach write.
    static void error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}
};
} // namespace

std::optional<int64_t> pcmFramesHeld(juce::InputStream& stream, int bytesPerFrame)
{
    const int64_t length = stream.getTotalLength();
    char form[4] {}, kind[4] {};
    // At least 12 bytes are needed: the form id at 0, its size at 4 and the kind at 8. A
    // bytesPerFrame of 0 or less is refused before framesWithin could divide by it.
    if (bytesPerFrame <= 0 || length < 12 || ! stream.setPosition(0) || stream.read(form, 4) != 4
        || ! stream.setPosition(8) || stream.read(kind, 4) != 4)
        return std::nullopt;

    if ((isId(form, "RIFF") || isId(form, "RF64")) && isId(kind, "WAVE"))
        return waveFramesHeld(stream, length, isId(form, "RF64"), bytesPerFrame);
    if (isId(form, "FORM") && (isId(kind, "AIFF") || isId(kind, "AIFC")))
        return aiffFramesHeld(stream, length, bytesPerFrame);
    return std::nullopt;
}

std::optional<int64_t> flacFramesHeld(juce::InputStream& stream)
{
    if (! stream.setPosition(0))
        return std::nullopt;
    // The deleter frees the decoder on every return path below.
    const std::unique_ptr<FLAC__StreamDecoder, decltype(&FLAC__stream_decoder_delete)> decoder(
        FLAC__stream_decoder_new(), FLAC__stream_decoder_delete);
    FlacScan scan { stream };
    if (decoder == nullptr
        || FLAC__stream_decoder_init_stream(decoder.get(), FlacScan::read, FlacScan::seek, FlacScan::tell, FlacScan::length,
                                            FlacScan::eof, FlacScan::write, FlacScan::metadata, FlacScan::error, &scan)
               != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return std::nullopt;

    // This reads up to the audio so that the metadata callback can set declared. If the metadata
    // cannot be read, declared stays 0 and the next test returns nullopt.
    FLAC__stream_decoder_process_until_end_of_metadata(decoder.get());
    // A STREAMINFO total of 0 means the total is unknown.
    if (scan.declared == 0)
        return std::nullopt;

    // A whole file answers at once: its last sample decodes.
    if (FLAC__stream_decoder_seek_absolute(decoder.get(), scan.declared - 1))
        return (int64_t) scan.declared;

    // Otherwise count what decodes, from the start.
    scan.decodedEnd = 0;
    // The reset puts the decoder back at the start of the stream, so the count begins again from
    // the first frame.
    if (! FLAC__stream_decoder_reset(decoder.get()))
        return std::nullopt;
    FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
    // The count is capped at the declared total, and a stream of headers only gives 0.
    return (int64_t) std::min(scan.decodedEnd, scan.declared);
}
} // namespace zivu
