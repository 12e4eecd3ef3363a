# simdjson::simdjson, from the package's CMake configuration when there is one.
# Debian's simdjson development package exists for one architecture at a time, so
# a 32-bit build on a 64-bit host takes the header from it and the library from
# the i386 run-time package.
if(TARGET simdjson::simdjson)
  return()
endif()
find_package(simdjson CONFIG QUIET)
if(NOT simdjson_FOUND)
  find_package(Threads REQUIRED)
  find_path(SIMDJSON_INCLUDE_DIR simdjson.h REQUIRED)
  find_library(SIMDJSON_LIBRARY NAMES simdjson libsimdjson.so.14 REQUIRED)
  add_library(simdjson::simdjson UNKNOWN IMPORTED)
  set_target_properties(simdjson::simdjson PROPERTIES
    IMPORTED_LOCATION ${SIMDJSON_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${SIMDJSON_INCLUDE_DIR}
    INTERFACE_COMPILE_DEFINITIONS SIMDJSON_THREADS_ENABLED=1
    INTERFACE_LINK_LIBRARIES Threads::Threads)
endif()
