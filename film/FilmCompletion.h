#pragma once

namespace zivu
{
struct FilmWriterImpl;

// The end of a film, on its writer thread once it has stopped writing: the rate converter's
// last frames, the picture and the sound made to end together, the statistics, the file
// completed (or thrown away: abandoned, or a film that had to be whole and had a sample or
// room refused) and the outcome left for the handle (finishError, placedPath, earlyEnd);
// then the queues' storage goes back. Writer thread.
void completeFilm(FilmWriterImpl& writer);

// The film's picture and sound end together: a sound that ends before the picture goes on
// in silence to the picture's end; a picture that ends more than a frame before the sound
// holds its last frame to the sound's end. Each is logged. Writer thread.
void endPictureAndSoundTogether(FilmWriterImpl& writer);
} // namespace zivu
