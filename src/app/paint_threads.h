#pragma once
// How many threads the toolkit's own painting may wake.

namespace tessary {

// Qt's raster engine hands every fill of about a hundred rows or more to the
// global thread pool in pieces of 64 rows and waits for them. A window's
// tall scroll bars alone make hundreds of such pieces per repaint, far too
// little work each to pay for waking a thread: a resize step of a 4K window
// spent more CPU on the wake-ups of a dozen pool threads than on its texts.
// One pool thread takes the pieces one after another (the same pixels) with
// a fraction of the wake-ups. The viewer runs no work of its own on that
// pool.
void limitPaintThreads();

}  // namespace tessary
