# Helpers shared by the CMake files of the project.

# tesmarin_add_library(NAME SOURCES... [DEPS targets...])
# One static library per src/ folder; the folder is its public include root.
function(tesmarin_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_link_libraries(${name} PUBLIC tesmarin_flags ${ARG_DEPS})
endfunction()

# Embeds the version mark read back by GetEXEDLLVersionInfo into an executable.
function(tesmarin_add_version_mark target description)
  set(TESMARIN_MARK_DESCRIPTION "${description}")
  set(TESMARIN_MARK_FILENAME "${target}")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_version_mark.cpp")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version_mark.cpp.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()

# tesmarin_add_test(NAME SOURCES... [DEPS targets...] [LABELS ...] [FIXTURES ...])
function(tesmarin_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS;FIXTURES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tesmarin_flags ${ARG_DEPS} GTest::gtest GTest::gmock
    tesmarin_testsupport)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TESMARIN_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
    TIMEOUT 600)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(ARG_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
endfunction()
