# The Windows zip, made by CPack from the same install rules, holds the runtime,
# the plug-in and the kit to build more plug-ins.   -DBUILD_DIR= -DWORK_DIR=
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
