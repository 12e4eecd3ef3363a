# cmake/QelBuildInfo.cmake run on the checkout gives its commit (when git and a
# checkout are there), and on sources unpacked inside a checkout gives none.
#   -DSOURCE_DIR= -DWORK_DIR= -DTEMPLATE=
function(commit_of source out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${source} -DTEMPLATE=${TEMPLATE} -DOUTPUT=${WORK_DIR}/header.h
                          -DQEL_VERSION=0 -DQEL_PCAP_VERSION=0 -DQEL_SANITIZERS=none
                          -P ${SOURCE_DIR}/cmake/QelBuildInfo.cmake
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "QelBuildInfo.cmake failed on ${source}")
  endif()
  file(STRINGS ${WORK_DIR}/header.h line REGEX "define QEL_GIT_COMMIT")
  string(REGEX REPLACE ".*QEL_GIT_COMMIT \"([^\"]*)\".*" "\\1" commit "${line}")
  set(${out} "${commit}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
commit_of(${WORK_DIR}/unpacked unpacked)
if(NOT unpacked STREQUAL "")
  message(FATAL_ERROR "sources outside a checkout of their own got the commit '${unpacked}'")
endif()

find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE head RESULT_VARIABLE no_checkout OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT no_checkout)
    commit_of(${SOURCE_DIR} checkout)
    if(NOT checkout MATCHES "^${head}(, modified)?$")
      message(FATAL_ERROR "the checkout at ${head} got the commit '${checkout}'")
    endif()
  endif()
endif()
