#pragma once

namespace zivu
{
// How many threads and GL contexts a film takes: the offline film's encoder threads and frame
// players, and the live film's frame players, all decided from the renderer and the cores.

// Whether the GL renderer named `rendererName` (glGetString(GL_RENDERER)) draws on the CPU:
// Mesa's llvmpipe, softpipe and classic swrast.
bool isSoftwareRenderer(const char* rendererName);

// The encoder threads of an offline film. The render and the encoder share the cores. When
// one software-rendered context draws every frame, its threads draw every pass, and x264's
// frame threads only take cores from them: two gave the fastest films at 540 x 960,
// 1080 x 1920 and 2160 x 3840 on eight cores (15-20 % faster than four, and less memory).
// Otherwise (a graphics card, or frames drawn side by side on several contexts) the
// encoder must keep up with frames that come several at a time: half the cores, at least
// two. The automatic choice (one and a half threads a core) costs more CPU time and holds a
// set of full-size frames per thread, for no faster film.
int offlineEncoderThreads(bool oneSoftwareContext, unsigned cores);

// How many contexts of our own draw an offline film's frames side by side (0: the canvas
// draws them itself), and how many threads the software renderer gives each (0: none, the
// player's own thread draws). A software renderer keeps a frame's passes waiting for each
// other, and its threads spend more on waking and waiting the more there are per context:
// three quarters of the cores as contexts of one thread each (at most six contexts, for
// memory: each holds several film-size pictures) drew 1080 x 1920 films 15-20 % faster on
// eight cores, on less CPU time, than four contexts of eight threads, and drawing on the
// player's own thread, with no renderer thread to hand each pass to, a few per cent faster
// again. The rest of the cores are the encoder's and the frames' recording. A graphics card
// draws one frame at a time anyway.
int offlineFramePlayers(bool softwareRenderer, unsigned cores);
int offlinePlayerRasterThreads(unsigned cores, int players);

// How many contexts of our own draw a live film's frames (0: the window's context draws
// them itself, as it does on a graphics card), each on its player's own thread. A live film
// asks for 60 pictures a second at the pace of the window, which records each frame and
// shows the latest finished picture: half the cores draw them, the rest are the window's,
// the audio's and the encoder's. Under four cores players bring nothing.
int liveFramePlayers(bool softwareRenderer, unsigned cores);
} // namespace zivu
