# Installation, laid out the way Linux distributions expect (GNUInstallDirs), so a packager moves
# things with the usual CMAKE_INSTALL_<dir> variables:
#
#   cmake --install build --prefix /opt/tavrine      # or: DESTDIR=/stage cmake --install build
#
#   lib/libtavrine.so.0.35.0, libtavrine.so.0 (SONAME), libtavrine.so (link-time name);
#     libtavrine.a instead with -DBUILD_SHARED_LIBS=OFF
#   include/tavrine.h, include/tavrine_host.h
#   lib/cmake/Tavrine/   find_package(Tavrine) -> Tavrine::tavrine, with a version file
#   lib/pkgconfig/tavrine.pc
#   share/doc/Tavrine/   licence, changelog, readme and guides
#
# `lib` is CMAKE_INSTALL_LIBDIR as configured: GNUInstallDirs makes it lib/<multiarch> on Debian
# only when the build is configured with -DCMAKE_INSTALL_PREFIX=/usr; a --prefix given when
# installing moves the prefix, not the library directory under it.
#
# Components: Runtime (the shared object and its SONAME link), Development (headers, the
# libtavrine.so link or libtavrine.a, the CMake package, tavrine.pc), Documentation, and Tools
# for executables, their data and their manual pages.
#
# Executables and companion libraries install themselves from their own CMakeLists.txt:
#
#   install(TARGETS tavrine-show RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
#   install(FILES tavrine-show.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Tools)
#
# Installed executables get a run path to the library directory from the top CMakeLists.txt;
# a library sets INSTALL_RPATH to "" to keep none.
#
# A companion library such as tavrine-sdl joins the CMake package as a component: it exports its
# targets under the Tavrine:: namespace into the package directory, next to a file
# Tavrine-<component>.cmake that finds what the component depends on (find_dependency) and
# includes those targets; find_package(Tavrine COMPONENTS <component>) then loads it. Its own
# pkg-config file goes beside tavrine.pc.
#
#   install(TARGETS tavrine-sdl EXPORT TavrineSdlTargets
#     LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
#     ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
#   install(EXPORT TavrineSdlTargets NAMESPACE Tavrine:: DESTINATION ${TAVRINE_INSTALL_CMAKEDIR}
#     COMPONENT Development)
#   install(FILES Tavrine-sdl.cmake DESTINATION ${TAVRINE_INSTALL_CMAKEDIR} COMPONENT Development)

include(CMakePackageConfigHelpers)

install(TARGETS tavrine EXPORT TavrineTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
install(FILES ${TAVRINE_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)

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
  set(pc_libs_private "@TAVRINE_PC_LIBS_PRIVATE@")
  configure_file("@CMAKE_CURRENT_LIST_DIR@/tavrine.pc.in" "@PROJECT_BINARY_DIR@/tavrine.pc" @ONLY)
]=])
# What a static link adds for the library's C++ (pkg-config --static), as the CMake package does.
list(TRANSFORM TAVRINE_CXX_RUNTIME PREPEND "-l" OUTPUT_VARIABLE pc_cxx_runtime)
list(JOIN pc_cxx_runtime " " TAVRINE_PC_LIBS_PRIVATE)
string(CONFIGURE "${pc_code}" pc_code @ONLY)
install(CODE "${pc_code}" COMPONENT Development)
install(FILES ${PROJECT_BINARY_DIR}/tavrine.pc
  DESTINATION ${TAVRINE_INSTALL_PKGCONFIGDIR} COMPONENT Development)

# The guides with the pictures they show (performance.md shows performance.png).
file(GLOB TAVRINE_GUIDES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES
  ${PROJECT_SOURCE_DIR}/LICENSE
  ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${TAVRINE_GUIDES}
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Documentation)
