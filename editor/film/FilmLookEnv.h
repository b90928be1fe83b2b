#pragma once

#include "engine/FilmControl.h"

namespace zivu
{
// Applies a ZIVU_FILM_LOOK value ("template|title|artist|artwork|mark|opacity") to the
// title-card settings: the first five are always replaced (missing fields give empty or
// 0), the opacity only when a non-empty sixth field is given. Nothing for a null value.
void applyFilmLook(OverlaySettings& settings, const char* value);

// The film format of a ZIVU_FILM value for the timed film: its leading integer within 0..3.
int timedFilmFormat(const char* value);
} // namespace zivu
