# Run at every build (cmake -P): writes the header that --version reports from,
# touching it only when something changed. The git commit is taken only when
# SOURCE_DIR is itself the top of a checkout, so sources unpacked from a
# tarball (even inside another repository) build without one.
#   -DSOURCE_DIR= -DTEMPLATE= -DOUTPUT= -DQEL_VERSION= -DQEL_PCAP_VERSION= -DQEL_SANITIZERS=
set(QEL_GIT_COMMIT "")
find_program(QEL_GIT git)
if(QEL_GIT)
  execute_process(COMMAND ${QEL_GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(NOT failed AND top STREQUAL source)
    execute_process(COMMAND ${QEL_GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE QEL_GIT_COMMIT RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(failed)
      set(QEL_GIT_COMMIT "")
    else()
      # Tracked files changed since that commit; a build running beside git takes no index lock.
      execute_process(COMMAND ${QEL_GIT} --no-optional-locks -C ${SOURCE_DIR}
                              status --porcelain --untracked-files=no
                      OUTPUT_VARIABLE changes ERROR_QUIET)
      if(NOT changes STREQUAL "")
        string(APPEND QEL_GIT_COMMIT ", modified")
      endif()
    endif()
  endif()
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
