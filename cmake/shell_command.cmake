# tavrine_shell_command(<variable> <target>): the command line that starts the program <target>
# from a shell, for tests that run a built program as a user does. In a cross build that is the
# emulator (CMAKE_CROSSCOMPILING_EMULATOR) and then the program: ctest puts the emulator in front
# of the test programs it starts itself, but not of the programs those tests start in turn.
function(tavrine_shell_command variable target)
  set(command "$<TARGET_FILE:${target}>")
  if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    set(command "${emulator} ${command}")
  endif()
  set(${variable} "${command}" PARENT_SCOPE)
endfunction()
