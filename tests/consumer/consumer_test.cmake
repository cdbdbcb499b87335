# Run by ctest as `cmake -D... -P consumer_test.cmake`; see CMakeLists.txt next to it.
# Installs zemexp from ZEMEXP_BUILD_DIR into WORK_DIR/prefix, configures and builds
# CONSUMER_SOURCE_DIR against that prefix only, then runs the result.
cmake_minimum_required(VERSION 3.21)

foreach(var ZEMEXP_BUILD_DIR CONSUMER_SOURCE_DIR WORK_DIR GENERATOR CXX_COMPILER EXPECTED_VERSION)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "consumer_test.cmake: -D${var}=... is required")
  endif()
endforeach()

set(prefix "${WORK_DIR}/prefix")
set(build "${WORK_DIR}/build")

# Start from nothing, so files left by an earlier install cannot hide a missing one.
file(REMOVE_RECURSE "${prefix}" "${build}")

function(run step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${step} failed (${rc}):\n${ARGN}\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# (a) Install.
set(config_args)
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
run("install" "${CMAKE_COMMAND}" --install "${ZEMEXP_BUILD_DIR}" --prefix "${prefix}" ${config_args})

# GNUInstallDirs may pick lib, lib64 or lib/<multiarch>.
file(GLOB_RECURSE installed_libs LIST_DIRECTORIES false "${prefix}/libzemexp.so*")
if(NOT installed_libs)
  message(FATAL_ERROR "no libzemexp.so anywhere under ${prefix}")
endif()
set(libdirs)
foreach(lib IN LISTS installed_libs)
  get_filename_component(dir "${lib}" DIRECTORY)
  list(APPEND libdirs "${dir}")
endforeach()
list(REMOVE_DUPLICATES libdirs)
foreach(header zemexp_export.h library/zemexp.h controller/n_explorer.h)
  if(NOT EXISTS "${prefix}/include/zemexp/${header}")
    message(FATAL_ERROR "install did not put ${header} into ${prefix}/include/zemexp")
  endif()
endforeach()

# (b) Configure against the prefix alone: no package registry, same generator and compiler.
set(configure_args
  -S "${CONSUMER_SOURCE_DIR}" -B "${build}" -G "${GENERATOR}"
  "-DCMAKE_PREFIX_PATH=${prefix}"
  "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
  "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}"
  "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF"
  "-DZEMEXP_EXPECTED_VERSION=${EXPECTED_VERSION}")
if(MAKE_PROGRAM)
  list(APPEND configure_args "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
if(Qt6_DIR)
  list(APPEND configure_args "-DQt6_DIR=${Qt6_DIR}")
endif()
if(CONFIG)
  list(APPEND configure_args "-DCMAKE_BUILD_TYPE=${CONFIG}")
endif()
run("configure" "${CMAKE_COMMAND}" ${configure_args})

file(STRINGS "${build}/CMakeCache.txt" found_dir REGEX "^zemexp_DIR:")
string(REGEX REPLACE "^[^=]*=" "" found_dir "${found_dir}")
file(REAL_PATH "${found_dir}" found_dir)
file(REAL_PATH "${prefix}" real_prefix)
string(FIND "${found_dir}/" "${real_prefix}/" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "the consumer found zemexp at ${found_dir}, not in ${prefix}")
endif()

# (c) Build.
run("build" "${CMAKE_COMMAND}" --build "${build}" ${config_args})

# (d) Run, against the installed library rather than the one in the build tree.
find_program(consumer zemexp_consumer PATHS "${build}" "${build}/${CONFIG}" NO_DEFAULT_PATH)
if(NOT consumer)
  message(FATAL_ERROR "no zemexp_consumer executable in ${build}")
endif()
set(ld_path ${libdirs})
if(DEFINED ENV{LD_LIBRARY_PATH} AND NOT "$ENV{LD_LIBRARY_PATH}" STREQUAL "")
  list(APPEND ld_path "$ENV{LD_LIBRARY_PATH}")
endif()
string(JOIN ":" ld_path ${ld_path})
run("run" "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "LD_LIBRARY_PATH=${ld_path}" "${consumer}")
string(STRIP "${run_output}" run_output)
message(STATUS "consumer: ${run_output}")
string(FIND "${run_output}" "zemexp ${EXPECTED_VERSION}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the consumer did not report version ${EXPECTED_VERSION}")
endif()

# (e) The demo builds on its own against the same prefix, as a host's project would.
if(DEMO_SOURCE_DIR)
  set(demo_build "${WORK_DIR}/demo-build")
  file(REMOVE_RECURSE "${demo_build}")
  list(TRANSFORM configure_args REPLACE "^${CONSUMER_SOURCE_DIR}$" "${DEMO_SOURCE_DIR}")
  list(TRANSFORM configure_args REPLACE "^${build}$" "${demo_build}")
  run("demo configure" "${CMAKE_COMMAND}" ${configure_args})
  run("demo build" "${CMAKE_COMMAND}" --build "${demo_build}" --parallel 2 ${config_args})
  find_program(demo zemexp-demo PATHS "${demo_build}" "${demo_build}/${CONFIG}" NO_DEFAULT_PATH)
  if(NOT demo)
    message(FATAL_ERROR "no zemexp-demo executable in ${demo_build}")
  endif()
  run("demo run" "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "LD_LIBRARY_PATH=${ld_path}" "${demo}" --version)
  string(FIND "${run_output}" "${EXPECTED_VERSION}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the demo built on its own did not report version ${EXPECTED_VERSION}: ${run_output}")
  endif()
  message(STATUS "demo on its own: ${run_output}")
endif()
