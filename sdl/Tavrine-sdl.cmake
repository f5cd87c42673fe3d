# The package's component "sdl": find_package(Tavrine COMPONENTS sdl) defines Tavrine::sdl, the
# window library with tavrine_sdl.h. SDL2 is linked inside the shared library, so an application
# needs nothing of SDL2 to build against it.
include("${CMAKE_CURRENT_LIST_DIR}/TavrineSdlTargets.cmake")
