# Shared helpers for the project's targets.

# Warnings apply to the project's own code only.
function(penlark_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# Adds the listed subdirectories in order. A listed folder without a CMakeLists.txt (a
# misspelt or not yet landed subsystem) and a folder with one that is neither listed nor
# added otherwise both stop the configuration, so no subsystem silently drops out of the build.
function(penlark_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "penlark_add_subdirectories: ${CMAKE_CURRENT_SOURCE_DIR}/${dir} "
                          "has no CMakeLists.txt; list only folders that exist")
    endif()
    add_subdirectory(${dir})
  endforeach()
  get_directory_property(added SUBDIRECTORIES)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt
       AND NOT ${CMAKE_CURRENT_SOURCE_DIR}/${child} IN_LIST added)
      message(FATAL_ERROR "penlark_add_subdirectories: ${CMAKE_CURRENT_SOURCE_DIR}/${child} "
                          "has a CMakeLists.txt but is not listed")
    endif()
  endforeach()
endfunction()

# penlark_test(NAME name SOURCES ... LIBS ... [QT] [OWN_MAIN] [TEST_PREFIX prefix])
# QT tests run with the offscreen platform and a QApplication made by the shared main;
# OWN_MAIN tests bring a main of their own (for another application class); TEST_PREFIX sets
# the tests apart from the same sources built into another target.
function(penlark_test)
  cmake_parse_arguments(T "QT;OWN_MAIN" "NAME;TEST_PREFIX" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  penlark_warnings(${T_NAME})
  if(T_OWN_MAIN)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  elseif(T_QT)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} penlark_test_main_qt GTest::gmock)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${T_TEST_PREFIX}"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;ASAN_OPTIONS=detect_leaks=1")
endfunction()

function(penlark_bench name)
  add_executable(${name} ${ARGN})
  penlark_warnings(${name})
  target_link_libraries(${name} PRIVATE benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support)
endfunction()
