# Configures the fixture with several folder lists and checks which ones are accepted.
function(configure_fixture dirs expect_ok expect_text)
  file(REMOVE_RECURSE ${WORK})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${WORK} -DHELPERS=${HELPERS} -DDIRS=${dirs}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "list '${dirs}' was refused:\n${out}\n${err}")
  endif()
  if(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "list '${dirs}' was accepted:\n${out}")
  endif()
  # CMake wraps long messages: compare with runs of white space made one blank.
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out}${err}")
  string(FIND "${said}" "${expect_text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "list '${dirs}': no '${expect_text}' in\n${out}\n${err}")
  endif()
endfunction()

configure_fixture("first,second" TRUE "added second")
# A misspelt folder stops the configuration instead of vanishing from the build.
configure_fixture("first,second,thrid" FALSE "thrid has no CMakeLists.txt")
# So does a folder with a CMakeLists.txt that the list leaves out.
configure_fixture("first" FALSE "second has a CMakeLists.txt but is not listed")
file(REMOVE_RECURSE ${WORK})
