# Helpers shared by the CMake files of the project.

# Sources are taken by folder: a src/ folder's own files (and its subfolders
# other than screens/) are its logic library, the files under its screens/
# folder its screens library. A new file is a screen exactly when it is put
# into screens/.

# tesmarin_folder_sources(LOGIC_VAR SCREENS_VAR)
# The .cpp and .h files of the current source folder: screens/ (all levels)
# into SCREENS_VAR, the rest into LOGIC_VAR.
function(tesmarin_folder_sources logic_var screens_var)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(logic)
  set(screens)
  foreach(file IN LISTS all)
    file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${file})
    if(relative MATCHES "^screens/")
      list(APPEND screens ${file})
    else()
      list(APPEND logic ${file})
    endif()
  endforeach()
  set(${logic_var} ${logic} PARENT_SCOPE)
  set(${screens_var} ${screens} PARENT_SCOPE)
endfunction()

# The bare header names of Qt's screen modules (<QWidget>, <QPrinter>,
# <QChart>...) that no module a logic library may use also has, written once
# per configuration for the include check.
function(_tesmarin_forbidden_headers out_var)
  set(file ${CMAKE_BINARY_DIR}/tesmarin-screen-headers.txt)
  get_target_property(widgets_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  set(forbidden)
  set(allowed)
  foreach(dir IN LISTS widgets_dirs)
    if(dir MATCHES "/QtWidgets$")
      get_filename_component(qt_root ${dir} DIRECTORY)
      foreach(module QtWidgets QtPrintSupport QtCharts QtOpenGLWidgets)
        file(GLOB names RELATIVE ${qt_root}/${module} ${qt_root}/${module}/Q*)
        list(APPEND forbidden ${names})
      endforeach()
      foreach(module QtCore QtGui QtSql QtNetwork QtConcurrent QtTest)
        file(GLOB names RELATIVE ${qt_root}/${module} ${qt_root}/${module}/Q*)
        list(APPEND allowed ${names})
      endforeach()
    endif()
  endforeach()
  list(FILTER forbidden EXCLUDE REGEX "\\.h$")
  list(REMOVE_DUPLICATES forbidden)
  if(allowed)
    list(REMOVE_ITEM forbidden ${allowed})
  endif()
  list(JOIN forbidden "\n" text)
  file(WRITE ${file} "${text}\n")
  set(${out_var} ${file} PARENT_SCOPE)
endfunction()

# tesmarin_add_library(NAME SOURCES... [DEPS targets...])
# The logic library of a src/ folder (the folder's parent is its public
# include root). A logic library must not reach Qt Widgets, Charts or
# PrintSupport, directly or through its dependencies:
# tesmarin_check_logic_libraries fails the configuration when one does, and
# the build fails when one of its sources includes a header of those modules
# (<QtWidgets/QDialog>, <QPrinter>...).
function(tesmarin_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  get_property(list GLOBAL PROPERTY _TESMARIN_SCREEN_HEADERS)
  if(NOT list)
    _tesmarin_forbidden_headers(list)
    set_property(GLOBAL PROPERTY _TESMARIN_SCREEN_HEADERS ${list})
  endif()
  set(checked)
  foreach(source IN LISTS ARG_SOURCES)
    if(source MATCHES "\\.(cpp|h)$")
      get_filename_component(absolute ${source} ABSOLUTE)
      list(APPEND checked ${absolute})
    endif()
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_logic_includes.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list} -DSTAMP=${stamp} "-DSOURCES=${checked}"
      -P ${PROJECT_SOURCE_DIR}/cmake/CheckLogicIncludes.cmake
    DEPENDS ${checked} ${PROJECT_SOURCE_DIR}/cmake/CheckLogicIncludes.cmake
    COMMENT "Checking that ${name} includes no screen headers" VERBATIM)
  add_library(${name} STATIC ${ARG_SOURCES} ${stamp})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_link_libraries(${name} PUBLIC tesmarin_flags ${ARG_DEPS})
  tesmarin_mark_logic_library(${name})
endfunction()

# tesmarin_add_screens_library(NAME SOURCES... [DEPS targets...])
# The screens of a src/ folder, on top of the folder's logic library.
function(tesmarin_add_screens_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_link_libraries(${name} PUBLIC tesmarin_flags ${ARG_DEPS})
  set_property(TARGET ${name} PROPERTY TESMARIN_SCREENS ON)
endfunction()

# Registers a target (library or executable) whose link closure must stay
# free of the screen libraries.
function(tesmarin_mark_logic_library name)
  set_property(GLOBAL APPEND PROPERTY TESMARIN_LOGIC_TARGETS ${name})
endfunction()

# Follows every link dependency of a target (its own, private ones included,
# and the link interfaces of what it links) and appends to OUT_VAR the
# forbidden ones found, each with the path that reached it.
function(_tesmarin_forbidden_links target path out_var)
  get_property(seen GLOBAL PROPERTY _TESMARIN_SEEN)
  if(target IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _TESMARIN_SEEN ${target})
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    set(target ${aliased})
  endif()
  set(found ${${out_var}})
  get_target_property(screens ${target} TESMARIN_SCREENS)
  if(target MATCHES "^Qt6?::(Widgets|Charts|PrintSupport|OpenGLWidgets)(Private)?$" OR screens)
    list(APPEND found "${path}")
    set(${out_var} ${found} PARENT_SCOPE)
    return()
  endif()
  set(deps)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(own ${target} LINK_LIBRARIES)
    if(own)
      list(APPEND deps ${own})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND deps ${interface})
  endif()
  foreach(dep IN LISTS deps)
    # $<LINK_ONLY:x> and $<BUILD_INTERFACE:x> still link x.
    string(REGEX REPLACE "^\\$<(LINK_ONLY|BUILD_INTERFACE):(.*)>$" "\\2" dep "${dep}")
    if(TARGET "${dep}")
      _tesmarin_forbidden_links("${dep}" "${path} -> ${dep}" found)
    endif()
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# Fails the configuration when a target registered as logic reaches Qt
# Widgets, Charts, PrintSupport or a screens library. Called once every
# folder has been added.
function(tesmarin_check_logic_libraries)
  get_property(targets GLOBAL PROPERTY TESMARIN_LOGIC_TARGETS)
  set(problems)
  foreach(target IN LISTS targets)
    set_property(GLOBAL PROPERTY _TESMARIN_SEEN "")
    set(found)
    _tesmarin_forbidden_links(${target} ${target} found)
    list(APPEND problems ${found})
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Logic targets link screen libraries (Qt Widgets, Charts, PrintSupport or a "
      "screens library); move the screen code into the folder's screens library:\n  ${text}")
  endif()
endfunction()

# Embeds the version mark read back by readVersionMark into an executable.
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
  # The embedded engine's shared lock files in a folder of this build's own
  # (every test and every program a test starts use it, so they still see each
  # other's locks): a process a test kills while it holds one of the engine's
  # shared-memory locks cannot stall other programs of the machine, and
  # nothing left in the machine's default folder can stall the tests.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-firebird-lock)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;TESMARIN_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp;FIREBIRD_LOCK=${CMAKE_BINARY_DIR}/test-firebird-lock"
    TIMEOUT 600)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(ARG_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
endfunction()
