#pragma once

namespace zivu
{
class ZivuProcessor;

// How the standalone application ends when its display goes away (the ending given to
// whenDisplayConnectionIsLost): one line on the standard error stream naming the cause, and
// the status returned, 1 but for an offline film that was complete already.
//   - An offline film ends as OfflineFilm::outcomeAfterDisplayLoss says: its unfinished film
//     is thrown away.
//   - A live film being written is finished as far as it got and kept: "ZIVU: the
//     connection to the display was lost; the film so far is kept in <path>".
//   - Otherwise "ZIVU: the connection to the display was lost", or for an offline render
//     whose processor is not made yet "ZIVU offline: " and the display as the cause.
// processor is null while none is made. Any thread; it does not use the display.
int endAfterDisplayLoss(ZivuProcessor* processor);
} // namespace zivu
