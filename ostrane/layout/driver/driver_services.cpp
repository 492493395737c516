/*
 * Defines the process-wide table of services; each entry starts out null.
 */
#include "layout/driver/driver_services.h"

namespace ostrane {

RecognitionServices recognitionServices;

}  // namespace ostrane
