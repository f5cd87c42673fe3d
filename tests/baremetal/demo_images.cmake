# tavrine_demo_image_data(OUT SIZE...): a C++ source (in the build tree) holding the demo's two
# pictures in each SIZE ("96x64", of examples/demo/demo_images.h), BMP and PCX, as byte arrays
# (embedded_files.h), for the programs that draw the demo's scene where there are no files. The
# pictures are made at build time by the demo's own program, built for the build machine: in the
# freestanding build by the build machine's C++ compiler (TAVRINE_HOST_CXX), which must then be
# found; OUT is left empty when it is not.
function(tavrine_demo_image_data out)
  set(demo ${PROJECT_SOURCE_DIR}/examples/demo)
  set(${out} "" PARENT_SCOPE)
  if(CMAKE_SYSTEM_NAME STREQUAL "Generic")
    find_program(TAVRINE_HOST_CXX NAMES c++ g++ clang++
      DOC "The build machine's C++ compiler, which makes the demo's pictures for the boards")
    if(NOT TAVRINE_HOST_CXX)
      message(STATUS "No C++ compiler for the build machine: the demo's scene is left out of "
        "the board programs")
      return()
    endif()
    set(maker ${CMAKE_CURRENT_BINARY_DIR}/make-demo-images)
    add_custom_command(OUTPUT ${maker}
      COMMAND ${TAVRINE_HOST_CXX} -std=c++20 -O2 -o ${maker} ${demo}/make_demo_images.cpp
      DEPENDS ${demo}/make_demo_images.cpp ${demo}/demo_images.h ${demo}/short_text.h
      COMMENT "Building the demo's picture maker for the build machine" VERBATIM)
  else()
    # Also where the demo itself is not built; a cross build runs it in the emulator.
    if(NOT TARGET tavrine-make-demo-images)
      add_executable(tavrine-make-demo-images ${demo}/make_demo_images.cpp)
      target_compile_options(tavrine-make-demo-images PRIVATE ${TAVRINE_WARNINGS})
    endif()
    set(maker tavrine-make-demo-images)
  endif()
  set(names "")
  foreach(size IN LISTS ARGN)
    list(APPEND names demo-${size}.bmp demo-${size}.pcx)
  endforeach()
  list(JOIN names "|" joined)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/demo-images)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/embedded_demo_images.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${maker} ${dir}
    COMMAND ${CMAKE_COMMAND} -DOUT=${source} -DBASE=${dir} "-DFILES=${joined}"
      -P ${PROJECT_SOURCE_DIR}/tests/baremetal/embed_files.cmake
    DEPENDS ${maker} ${PROJECT_SOURCE_DIR}/tests/baremetal/embed_files.cmake
    COMMENT "Embedding the demo's pictures" VERBATIM)
  set(${out} ${source} PARENT_SCOPE)
endfunction()
