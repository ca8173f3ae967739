# Shared helpers for the project's targets.

# Warnings apply to the project's own code only.
function(penlark_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# Adds every listed subdirectory that exists, so each subsystem can land on its own.
function(penlark_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# penlark_test(NAME name SOURCES ... LIBS ... [QT] [OWN_MAIN])
# QT tests run with the offscreen platform and a QApplication made by the shared main;
# OWN_MAIN tests bring a main of their own (for another application class).
function(penlark_test)
  cmake_parse_arguments(T "QT;OWN_MAIN" "NAME" "SOURCES;LIBS" ${ARGN})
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
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;ASAN_OPTIONS=detect_leaks=1")
endfunction()

function(penlark_bench name)
  add_executable(${name} ${ARGN})
  penlark_warnings(${name})
  target_link_libraries(${name} PRIVATE benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support)
endfunction()
