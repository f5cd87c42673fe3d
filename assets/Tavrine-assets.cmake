# The package's component "assets": find_package(Tavrine COMPONENTS assets) defines
# Tavrine::assets, the image and font library with tavrine_assets.h. libpng, TurboJPEG, FreeType
# and zlib are linked inside the shared library, so an application needs none of them to build
# against it; a static libtavrine-assets.a leaves them to the application's link, through the
# pkg-config modules it was built with.
include("${CMAKE_CURRENT_LIST_DIR}/TavrineAssetsTargets.cmake")

get_target_property(_tavrine_assets_type Tavrine::assets TYPE)
if(_tavrine_assets_type STREQUAL "STATIC_LIBRARY")
  find_package(PkgConfig QUIET)
  foreach(_tavrine_module IN ITEMS PNG:libpng TURBOJPEG:libturbojpeg FREETYPE:freetype2 ZLIB:zlib)
    string(REPLACE ":" ";" _tavrine_module "${_tavrine_module}")
    list(GET _tavrine_module 0 _tavrine_name)
    list(GET _tavrine_module 1 _tavrine_pc)
    if(PKG_CONFIG_FOUND AND NOT TARGET PkgConfig::${_tavrine_name})
      pkg_check_modules(${_tavrine_name} QUIET IMPORTED_TARGET ${_tavrine_pc})
    endif()
    if(NOT TARGET PkgConfig::${_tavrine_name})
      set(Tavrine_assets_FOUND FALSE)
      set(Tavrine_NOT_FOUND_MESSAGE
        "the static Tavrine::assets needs ${_tavrine_pc} through pkg-config")
    endif()
  endforeach()
endif()
unset(_tavrine_assets_type)
unset(_tavrine_module)
unset(_tavrine_name)
unset(_tavrine_pc)
