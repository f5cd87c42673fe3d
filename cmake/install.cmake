# Installation, laid out the way Linux distributions expect (GNUInstallDirs), so a packager moves
# things with the usual CMAKE_INSTALL_<dir> variables:
#
#   cmake --install build --prefix /opt/tavrine      # or: DESTDIR=/stage cmake --install build
#
#   lib/libtavrine.so.0.35.0, libtavrine.so.0 (SONAME), libtavrine.so (link-time name)
#   include/tavrine.h, include/tavrine_host.h
#   lib/cmake/Tavrine/   find_package(Tavrine) -> Tavrine::tavrine, with a version file
#   lib/pkgconfig/tavrine.pc
#   share/doc/Tavrine/   licence, changelog, readme and guides
#
# Components: Runtime (the shared object and its SONAME link), Development (headers, the
# libtavrine.so link, the CMake package, tavrine.pc), Documentation, and Tools for executables.
#
# Executables and companion libraries install themselves from their own CMakeLists.txt. Those are
# read before this file, so they include GNUInstallDirs themselves (including it twice is fine):
#
#   include(GNUInstallDirs)
#   install(TARGETS tavrine-show RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
#
# A companion library such as tavrine-sdl joins the CMake package as a component: it exports its
# targets under the Tavrine:: namespace into the package directory, next to a file
# Tavrine-<component>.cmake that finds what the component depends on (find_dependency) and
# includes those targets; find_package(Tavrine COMPONENTS <component>) then loads it. Its own
# pkg-config file goes beside tavrine.pc.
#
#   set(dir ${CMAKE_INSTALL_LIBDIR}/cmake/Tavrine)
#   install(TARGETS tavrine-sdl EXPORT TavrineSdlTargets
#     LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
#     FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)
#   install(EXPORT TavrineSdlTargets NAMESPACE Tavrine:: DESTINATION ${dir} COMPONENT Development)
#   install(FILES Tavrine-sdl.cmake DESTINATION ${dir} COMPONENT Development)

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TAVRINE_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tavrine
  CACHE STRING "Where the CMake package files are installed, relative to the prefix")
set(TAVRINE_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  CACHE STRING "Where tavrine.pc is installed, relative to the prefix")

# The header set's destination is the exported target's include directory; INCLUDES says so
# again for applications whose CMake predates header sets (3.23).
install(TARGETS tavrine EXPORT TavrineTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT TavrineTargets NAMESPACE Tavrine::
  DESTINATION ${TAVRINE_INSTALL_CMAKEDIR} COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TavrineConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TavrineConfig.cmake
  INSTALL_DESTINATION ${TAVRINE_INSTALL_CMAKEDIR}
  NO_SET_AND_CHECK_MACRO)
# The SONAME carries only the major version, so the package promises what the SONAME promises:
# any 0.x asks for what every libtavrine.so.0 provides.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TavrineConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/TavrineConfig.cmake
  ${PROJECT_BINARY_DIR}/TavrineConfigVersion.cmake
  DESTINATION ${TAVRINE_INSTALL_CMAKEDIR} COMPONENT Development)

# tavrine.pc names absolute directories, and `cmake --install --prefix` changes the prefix after
# configuring, so the file is written when installing, from the prefix in force then. DESTDIR is
# a staging area and stays out of it.
set(pc_code [=[
  set(pc_prefix "${CMAKE_INSTALL_PREFIX}")
  foreach(pc_kind libdir includedir)
    if(pc_kind STREQUAL "libdir")
      set(pc_dir "@CMAKE_INSTALL_LIBDIR@")
      set(pc_base "\${exec_prefix}")
    else()
      set(pc_dir "@CMAKE_INSTALL_INCLUDEDIR@")
      set(pc_base "\${prefix}")
    endif()
    if(IS_ABSOLUTE "${pc_dir}")
      set(pc_${pc_kind} "${pc_dir}")
    else()
      set(pc_${pc_kind} "${pc_base}/${pc_dir}")
    endif()
  endforeach()
  set(PROJECT_VERSION "@PROJECT_VERSION@")
  configure_file("@CMAKE_CURRENT_LIST_DIR@/tavrine.pc.in" "@PROJECT_BINARY_DIR@/tavrine.pc" @ONLY)
]=])
string(CONFIGURE "${pc_code}" pc_code @ONLY)
install(CODE "${pc_code}" COMPONENT Development)
install(FILES ${PROJECT_BINARY_DIR}/tavrine.pc
  DESTINATION ${TAVRINE_INSTALL_PKGCONFIGDIR} COMPONENT Development)

file(GLOB TAVRINE_GUIDES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES
  ${PROJECT_SOURCE_DIR}/LICENSE
  ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${TAVRINE_GUIDES}
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Documentation)
