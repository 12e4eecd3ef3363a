# The Windows zip, made by CPack from the same install rules, holds the runtime,
# the plug-in and the kit to build more plug-ins: the example plug-in it ships
# builds against it with the same cross toolchain (which searches only its own
# root for packages, so the package is named by its folder).
#   -DBUILD_DIR= -DWORK_DIR= -DTOOLCHAIN= -DGENERATOR=
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
                OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE failed)
file(GLOB zips ${WORK_DIR}/*.zip)
if(failed OR NOT zips)
  message(FATAL_ERROR "cpack -G ZIP made no zip: ${log}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zips} OUTPUT_VARIABLE listing)
foreach(expected bin/libqelruntime.dll bin/libcdma_listeners.dll lib/libqelruntime.dll.a include/qelhost/QelHost.h
                 lib/cmake/qelhost/qelhostConfig.cmake share/doc/cdma-listeners/examples/plugin/SipMethodCount.cpp)
  string(FIND "${listing}" "/${expected}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${zips} lacks ${expected}:\n${listing}")
  endif()
endforeach()

file(ARCHIVE_EXTRACT INPUT ${zips} DESTINATION ${WORK_DIR}/unpacked)
file(GLOB prefix ${WORK_DIR}/unpacked/*)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${prefix}/share/doc/cdma-listeners/examples/plugin -B ${WORK_DIR}/plugin
                        -G ${GENERATOR} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -Dqelhost_DIR=${prefix}/lib/cmake/qelhost
                        "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Wpedantic -Werror"
                OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE failed)
if(NOT failed)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/plugin
                  OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE failed)
endif()
if(failed OR NOT EXISTS ${WORK_DIR}/plugin/libsip_method_count.dll)
  message(FATAL_ERROR "the example plug-in does not build against the zip's kit:\n${log}")
endif()
