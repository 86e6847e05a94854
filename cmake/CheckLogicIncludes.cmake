cmake_minimum_required(VERSION 3.25)
# Refuses the headers of Qt's screen modules in logic sources, at build time:
#   cmake -DLIST=forbidden-headers.txt -DSTAMP=stamp -DSOURCES="a.cpp;b.h" -P CheckLogicIncludes.cmake
# A logic folder includes neither <QtWidgets/...>, <QtPrintSupport/...>,
# <QtCharts/...>, <QtOpenGLWidgets/...> nor the bare headers of those modules
# (<QWidget>, <QPrinter>...), whose names LIST holds one a line.
file(STRINGS "${LIST}" forbidden)
set(problems)
foreach(source IN LISTS SOURCES)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*<[^>]+>")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>.*$" "\\1" header "${line}")
    if(header MATCHES "^(QtWidgets|QtPrintSupport|QtCharts|QtOpenGLWidgets)/" OR header IN_LIST forbidden)
      list(APPEND problems "${source}: <${header}>")
    endif()
  endforeach()
endforeach()
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "A logic folder includes a screen header (Qt Widgets, PrintSupport, Charts); "
    "move the code into the folder's screens/:\n  ${text}")
endif()
file(TOUCH "${STAMP}")
