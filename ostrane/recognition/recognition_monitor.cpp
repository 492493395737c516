/*
 * Keeps one shared monitor pointer that is never null, because installing null falls back to the
 * silent monitor, so callers can use the reference unchecked.
 */
#include "recognition/recognition_monitor.h"

namespace ostrane {
namespace {

RecognitionMonitor silentMonitor;
RecognitionMonitor* installedMonitor = &silentMonitor;

}  // namespace

RecognitionMonitor& recognitionMonitor() { return *installedMonitor; }

RecognitionMonitor* setRecognitionMonitor(RecognitionMonitor* monitor) {
    RecognitionMonitor* previous = installedMonitor;
    installedMonitor = monitor != nullptr ? monitor : &silentMonitor;
    return previous;
}

}  // namespace ostrane
