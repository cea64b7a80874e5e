/*
 * Caps Qt's global thread pool at one thread, process-wide.
 */
#include "app/paint_threads.h"

#include <QThreadPool>

namespace tessary {

void limitPaintThreads() { QThreadPool::globalInstance()->setMaxThreadCount(1); }

}  // namespace tessary
