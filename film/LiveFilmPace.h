#pragma once

namespace zivu
{
// The pace of a live film, one for every part that films from the window: its pictures a
// second, the time from one picture to the next, and the shortest time after a picture at
// which the next is taken (a frame that comes a little early at the window's own pace still
// counts, so a window that draws 60 frames a second films each of them).
struct LiveFilmPace
{
    static constexpr int picturesPerSecond = 60;
    static constexpr double pictureSeconds = 1.0 / picturesPerSecond;
    static constexpr double captureLimitSeconds = 0.88 * pictureSeconds;
};
} // namespace zivu
