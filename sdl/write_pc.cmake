# Runs at install time: writes pc_out from pc_in for the prefix being installed to, with pc_libdir
# and pc_includedir made relative to it unless they are absolute.
set(pc_prefix "${CMAKE_INSTALL_PREFIX}")
if(NOT IS_ABSOLUTE "${pc_libdir}")
  set(pc_libdir "\${exec_prefix}/${pc_libdir}")
endif()
if(NOT IS_ABSOLUTE "${pc_includedir}")
  set(pc_includedir "\${prefix}/${pc_includedir}")
endif()
configure_file("${pc_in}" "${pc_out}" @ONLY)
