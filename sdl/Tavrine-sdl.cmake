# The package's component "sdl": find_package(Tavrine COMPONENTS sdl) defines Tavrine::sdl, the
# window library with tavrine_sdl.h. SDL2 is linked inside the shared library, so an application
# needs nothing of SDL2 to build against it; a static libtavrine-sdl.a leaves SDL2 to the
# application's link, through the same pkg-config module it was built with.
include("${CMAKE_CURRENT_LIST_DIR}/TavrineSdlTargets.cmake")

get_target_property(_tavrine_sdl_type Tavrine::sdl TYPE)
if(_tavrine_sdl_type STREQUAL "STATIC_LIBRARY" AND NOT TARGET PkgConfig::SDL2)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(SDL2 QUIET IMPORTED_TARGET sdl2)
  endif()
  if(NOT TARGET PkgConfig::SDL2)
    set(Tavrine_sdl_FOUND FALSE)
    set(Tavrine_NOT_FOUND_MESSAGE
      "the static Tavrine::sdl needs SDL2 through pkg-config (Debian: libsdl2-dev)")
  endif()
endif()
unset(_tavrine_sdl_type)
