# The build enforces the layers.
# 1. A wrong-way include fails to build: the planted source builds against the documents
#    library and fails against the core library, for want of that header alone.
# 2. Every quoted include in src/ is spelt from src/, so the compiler's lookup next to the
#    including file cannot reach a sibling library's header around the include roots
#    (ai/ naming "openai/protocol.h", say).

function(build_probe target rc_var out_var)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${rc_var} ${rc} PARENT_SCOPE)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

build_probe(penlark_layer_probe_documents rc out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the probe does not build even where its include is allowed:\n${out}")
endif()
build_probe(penlark_layer_probe_core rc out)
if(rc EQUAL 0)
  message(FATAL_ERROR "an include from core/ into documents/ built:\n${out}")
endif()
if(NOT out MATCHES "documents/document\\.h[^\n]*(No such file|not found)")
  message(FATAL_ERROR "the wrong-way probe failed, but not for the header it includes:\n${out}")
endif()

file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(count 0)
set(offenders "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" path "${line}")
    math(EXPR count "${count} + 1")
    if(NOT EXISTS ${SOURCE_DIR}/src/${path})
      file(RELATIVE_PATH where ${SOURCE_DIR} ${source})
      string(APPEND offenders "\n  ${where}: \"${path}\"")
    endif()
  endforeach()
endforeach()
if(count LESS 100)
  message(FATAL_ERROR "only ${count} quoted includes found under ${SOURCE_DIR}/src")
endif()
if(offenders)
  message(FATAL_ERROR "includes not spelt from src/:${offenders}")
endif()
