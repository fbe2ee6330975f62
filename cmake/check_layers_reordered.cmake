# The layer check on the program's own install list put out of order: a tree made under WORK_DIR
# holds the real layer order and app/installall.h with invoicing installed first and the shell
# last, and the check must name both.
# cmake -DSOURCE_DIR=<source tree> -DWORK_DIR=<scratch folder> -P check_layers_reordered.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR OR NOT WORK_DIR)
  message(FATAL_ERROR "SOURCE_DIR and WORK_DIR not given")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/cmake ${WORK_DIR}/app)
file(COPY ${SOURCE_DIR}/cmake/layers.cmake DESTINATION ${WORK_DIR}/cmake)
file(READ ${SOURCE_DIR}/app/installall.h text)
foreach(moved shell invoicing)
  if(NOT text MATCHES "\n([ \t]*${moved}::Install\\([^\n]*\n)")
    message(FATAL_ERROR "app/installall.h does not install ${moved}")
  endif()
endforeach()
string(REGEX MATCH "\n[ \t]*shell::Install\\([^\n]*\n" shell_line "${text}")
string(REGEX MATCH "\n[ \t]*invoicing::Install\\([^\n]*\n" invoicing_line "${text}")
string(REPLACE "${shell_line}" "\n" text "${text}")
string(REPLACE "${invoicing_line}" "\n" text "${text}")
# Invoicing first: after the line that takes the registry. The shell last: before the closing brace.
string(REGEX REPLACE "(Subsystems\\(\\);\n)" "\\1${invoicing_line}" text "${text}")
string(REGEX REPLACE "\n}[ \t\n]*$" "${shell_line}}\n" text "${text}")
file(WRITE ${WORK_DIR}/app/installall.h "${text}")
message(STATUS "Installs as given to the check:\n${text}")
set(SOURCE_DIR ${WORK_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
