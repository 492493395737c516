# The project's own Tesseract, built once by scripts/build-tesseract into the
# user's cache: a static archive of one link-time-optimised object, and
# its headers. Defines the imported target pinned_tesseract.
if(DEFINED ENV{VARNEL_TESSERACT_PREFIX})
  set(pinned_tesseract_default "$ENV{VARNEL_TESSERACT_PREFIX}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(pinned_tesseract_default "$ENV{XDG_CACHE_HOME}/varnel/tesseract-5.3.0-2")
else()
  set(pinned_tesseract_default "$ENV{HOME}/.cache/varnel/tesseract-5.3.0-2")
endif()
set(VARNEL_TESSERACT_PREFIX "${pinned_tesseract_default}" CACHE PATH "Where scripts/build-tesseract put the project's Tesseract")

# Not a cached find_library result: that would keep the archive of a prefix
# the build was configured with before.
set(PINNED_TESSERACT_ARCHIVE "${VARNEL_TESSERACT_PREFIX}/lib/libtesseract_pinned.a")
if(NOT EXISTS "${PINNED_TESSERACT_ARCHIVE}" OR NOT EXISTS "${VARNEL_TESSERACT_PREFIX}/include/tesseract/baseapi.h")
  message(FATAL_ERROR "The project's Tesseract is not built in ${VARNEL_TESSERACT_PREFIX}: run scripts/install-deps "
                      "(or scripts/build-tesseract).")
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(LEPTONICA REQUIRED IMPORTED_TARGET lept)
add_library(pinned_tesseract STATIC IMPORTED GLOBAL)
set_target_properties(pinned_tesseract PROPERTIES
  IMPORTED_LOCATION "${PINNED_TESSERACT_ARCHIVE}"
  INTERFACE_INCLUDE_DIRECTORIES "${VARNEL_TESSERACT_PREFIX}/include"
  INTERFACE_LINK_LIBRARIES PkgConfig::LEPTONICA)
