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

# penlark_headers(target [HEADERS h...] [EXCLUDE h...] [SUBDIRS dir...])
# Gives a library an include root of its own: a folder in the build tree holding links to the
# library's headers alone, under their paths from src/. A target compiles against the roots of
# what it links and no others, so a header of a library it does not link is not found and a
# wrong-way include fails to build. The headers are the listed ones, or else every header of
# the current folder (and of SUBDIRS) but the EXCLUDEd ones, which another library there owns.
# Each header belongs to exactly one library; penlark_check_headers() holds the count.
function(penlark_headers target)
  cmake_parse_arguments(P "" "" "HEADERS;EXCLUDE;SUBDIRS" ${ARGN})
  set(headers ${P_HEADERS})
  if(NOT P_HEADERS)
    set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(dir IN LISTS P_SUBDIRS)
      list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    endforeach()
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${patterns})
    if(P_EXCLUDE)
      list(REMOVE_ITEM headers ${P_EXCLUDE})
    endif()
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  # Made afresh, so that a header moved or deleted since the last configuration is gone too.
  file(REMOVE_RECURSE ${root})
  foreach(header IN LISTS headers)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "penlark_headers(${target}): ${source} does not exist")
    endif()
    set(link ${root}/${folder}/${header})
    get_filename_component(link_dir ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${link_dir})
    file(CREATE_LINK ${source} ${link} SYMBOLIC)
    set_property(GLOBAL APPEND PROPERTY penlark_published_headers ${source})
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# Stops the configuration when a header under src/ belongs to no library (nothing could
# include it) or to two (two roots would offer it).
function(penlark_check_headers)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h)
  get_property(published GLOBAL PROPERTY penlark_published_headers)
  set(unique ${published})
  list(REMOVE_DUPLICATES unique)
  list(LENGTH published published_count)
  list(LENGTH unique unique_count)
  if(NOT published_count EQUAL unique_count)
    foreach(header IN LISTS unique)
      list(FIND published ${header} first)
      list(REMOVE_AT published ${first})
    endforeach()
    message(FATAL_ERROR "penlark_check_headers: headers given to two libraries: ${published}")
  endif()
  set(orphans ${all})
  list(REMOVE_ITEM orphans ${unique})
  if(orphans)
    message(FATAL_ERROR "penlark_check_headers: headers that belong to no library: ${orphans}")
  endif()
endfunction()
