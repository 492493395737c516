// The engines' Tesseract is the project's own build of 5.3.0 (see
// scripts/build-tesseract); its archive makes up this library. Built against
// other headers, the engines would call into a library whose objects they
// do not know.
#include <tesseract/version.h>

static_assert(TESSERACT_MAJOR_VERSION == 5 && TESSERACT_MINOR_VERSION == 3 && TESSERACT_MICRO_VERSION == 0,
              "the engines are built against the project's Tesseract 5.3.0");
