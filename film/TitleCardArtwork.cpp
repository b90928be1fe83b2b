/*
 * Loads title-card artwork from an absolute path and returns an invalid image on any failure. The
 * descriptor is opened without blocking and checked to be a regular file before it is wrapped in a
 * FILE, and its first bytes pick the PNG or the JPEG path. The PNG path decodes straight-alpha
 * BGRA into the image and then premultiplies it. The JPEG path decodes RGB into a buffer under a
 * setjmp guard and copies it in as opaque pixels. Both refuse oversized pictures before
 * allocating, and loadTitleCardArtwork alone closes the file.
 */
#include "film/TitleCardArtwork.h"

#include <cstdint>
#include <cstdio>
#include <csetjmp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace zivu
{
namespace
{
// The framework's PNG and JPEG readers, in this build on top of the system's libpng and
// libjpeg, return from the libraries' fatal-error callbacks instead of jumping out, so a
// damaged or cut-off file crashes the process. The artwork is decoded here with the
// libraries' documented error handling instead.

constexpr uint64_t maxArtworkPixels = 64u * 1024u * 1024u;

// The operands are 64-bit, so two 32-bit sizes cannot overflow the product; 8192 x 8192 is exactly
// the limit, while 8193 x 8192 is refused.
bool acceptableSize(uint64_t width, uint64_t height)
{
    return width > 0 && height > 0 && width * height <= maxArtworkPixels;
}

juce::Image decodePng(FILE* file)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    // This reads only the header; a failure means the data is not a readable PNG.
    if (! png_image_begin_read_from_stdio(&png, file))
        return {};
    if (! acceptableSize(png.width, png.height))
    {
        // The successful begin call allocated state that has to be released on every later path.
        png_image_free(&png);
        return {};
    }

    // Straight-alpha B, G, R, A bytes: the framework's ARGB pixel layout before premultiplying.
    png.format = PNG_FORMAT_BGRA;
    juce::Image image(juce::Image::ARGB, (int) png.width, (int) png.height, false, juce::SoftwareImageType());
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readWrite);
    // The bitmap's own line stride is passed so each decoded row lands at the image's row spacing.
    const bool read = png_image_finish_read(&png, nullptr, pixels.data, pixels.lineStride, nullptr) != 0;
    png_image_free(&png);
    if (! read)
        return {};

    // The framework expects premultiplied pixels: alpha 128 with red 255 becomes red of about 128.
    for (int y = 0; y < pixels.height; ++y)
    {
        auto* line = reinterpret_cast<juce::PixelARGB*>(pixels.getLinePointer(y));
        for (int x = 0; x < pixels.width; ++x)
            line[x].premultiply();
    }
    return image;
}

// The manager is the first member, so info->err, which points at it, can be cast back to the whole
// struct.
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires error_exit not to return; this jumps back to the setjmp in readJpeg.
[[noreturn]] void leaveJpeg(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Warnings are dropped instead of being printed.
void ignoreJpegMessage(j_common_ptr) {}

struct JpegPicture
{
    unsigned width = 0, height = 0;
    std::vector<JSAMPLE> rgb;
};

// Everything with a destructor lives in the caller, so a jump out of the library skips none.
bool readJpeg(FILE* file, jpeg_decompress_struct& info, JpegErrors& errors, JpegPicture& picture)
{
    // A nonzero return means leaveJpeg jumped here after a library error; the caller then destroys
    // the decoder.
    if (setjmp(errors.jump) != 0)
        return false;

    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Any output that does not end up with three components is refused just below.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // This returns with decompression unfinished; jpeg_destroy_decompress in the caller releases
    // it.
    if (info.output_components != 3 || ! acceptableSize(info.output_width, info.output_height))
        return false;

    picture.width = info.output_width;
    picture.height = info.output_height;
    // Casting to size_t before multiplying keeps the size exact; the pixel limit caps the buffer
    // at 192 MiB.
    picture.rgb.resize((size_t) picture.width * picture.height * 3);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = picture.rgb.data() + (size_t) info.output_scanline * picture.width * 3;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

juce::Image decodeJpeg(FILE* file)
{
    jpeg_decompress_struct info {};
    JpegErrors errors {};
    // The handlers are installed before jpeg_create_decompress, because errors are reported
    // through info.err from then on.
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leaveJpeg;
    errors.manager.output_message = ignoreJpegMessage;

    JpegPicture picture;
    const bool read = readJpeg(file, info, errors, picture);
    // The decoder is destroyed on both the success and the failure path.
    jpeg_destroy_decompress(&info);
    if (! read)
        return {};

    // With alpha 255, premultiplied and straight values are equal, so no premultiply pass is
    // needed.
    juce::Image image(juce::Image::ARGB, (int) picture.width, (int) picture.height, false, juce::SoftwareImageType());
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    const JSAMPLE* rgb = picture.rgb.data();
    for (int y = 0; y < pixels.height; ++y)
    {
        auto* line = reinterpret_cast<juce::PixelARGB*>(pixels.getLinePointer(y));
        for (int x = 0; x < pixels.width; ++x, rgb += 3)
            line[x].setARGB(255, rgb[0], rgb[1], rgb[2]);
    }
    return image;
}
} // namespace

juce::Image loadTitleCardArtwork(const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath(path))
        return {};

    // O_NONBLOCK keeps the open from waiting on a FIFO; the mode is checked right after.
    const int fd = ::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};

    struct stat info {};
    FILE* file = nullptr;
    // Once fdopen succeeds the FILE owns fd and fclose below closes it; on any earlier failure fd
    // is closed directly.
    if (::fstat(fd, &info) != 0 || ! S_ISREG(info.st_mode) || (file = ::fdopen(fd, "rb")) == nullptr)
    {
        ::close(fd);
        return {};
    }

    unsigned char signature[8] = {};
    // A file shorter than eight bytes cannot match the PNG test but can still pass the three-byte
    // check.
    const size_t got = std::fread(signature, 1, sizeof signature, file);
    // Rewinding is needed because both decoders read the file's signature themselves from the
    // start.
    std::rewind(file);

    juce::Image image;
    if (got == sizeof signature && png_sig_cmp(signature, 0, sizeof signature) == 0)
        image = decodePng(file);
    else if (got >= 3 && signature[0] == 0xff && signature[1] == 0xd8 && signature[2] == 0xff)
        image = decodeJpeg(file);
    std::fclose(file);
    return image;
}
} // namespace zivu
