# Run by ctest as `cmake -D... -P consumer_test.cmake`; see CMakeLists.txt next to it.
# Installs zemexp from ZEMEXP_BUILD_DIR into WORK_DIR/prefix, configures and builds
# CONSUMER_SOURCE_DIR against that prefix only, then runs the result.
cmake_minimum_required(VERSION 3.21)

foreach(var ZEMEXP_BUILD_DIR CONSUMER_SOURCE_DIR WORK_DIR GENERATOR CXX_COMPILER EXPECTED_VERSION SOVERSION README)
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
foreach(header zemexp_export.h library/zemexp.h controller/n_explorer.h testing/moduletester.h)
  if(NOT EXISTS "${prefix}/include/zemexp/${header}")
    message(FATAL_ERROR "install did not put ${header} into ${prefix}/include/zemexp")
  endif()
endforeach()

set(soname_found FALSE)
foreach(dir IN LISTS libdirs)
  if(EXISTS "${dir}/libzemexp.so.${SOVERSION}")
    set(soname_found TRUE)
  endif()
endforeach()
if(NOT soname_found)
  message(FATAL_ERROR "no libzemexp.so.${SOVERSION} (the ABI version) under ${prefix}")
endif()

# The README's host example and its module table, exactly as the README shows them. A block is
# the first fenced block after its marker comment.
file(READ "${README}" readme)
function(extract marker fence out)
  string(FIND "${readme}" "<!-- consumer test: ${marker} -->" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md has no block marked \"consumer test: ${marker}\"")
  endif()
  string(SUBSTRING "${readme}" ${at} -1 rest)
  string(FIND "${rest}" "```${fence}\n" open)
  if(open EQUAL -1)
    message(FATAL_ERROR "README.md: no ```${fence} block after the marker for ${marker}")
  endif()
  string(LENGTH "```${fence}\n" skip)
  math(EXPR open "${open} + ${skip}")
  string(SUBSTRING "${rest}" ${open} -1 rest)
  string(FIND "${rest}" "\n```" close)
  string(SUBSTRING "${rest}" 0 ${close} body)
  file(WRITE "${out}" "${body}\n")
endfunction()
set(readme_dir "${WORK_DIR}/readme")
file(REMOVE_RECURSE "${readme_dir}")
extract("main.cpp" "cpp" "${readme_dir}/main.cpp")
extract("modules.json" "json" "${readme_dir}/modules.json")
extract("test_mymodules.cpp" "cpp" "${readme_dir}/test_mymodules.cpp")

# (b) Configure against the prefix alone: no package registry, same generator and compiler.
set(configure_args
  -S "${CONSUMER_SOURCE_DIR}" -B "${build}" -G "${GENERATOR}"
  "-DCMAKE_PREFIX_PATH=${prefix}"
  "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
  "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}"
  "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF"
  "-DZEMEXP_EXPECTED_VERSION=${EXPECTED_VERSION}"
  "-DZEMEXP_README_MAIN=${readme_dir}/main.cpp"
  "-DZEMEXP_README_TEST=${readme_dir}/test_mymodules.cpp")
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

# (b2) Every installed header compiles on its own, twice in a row (so a missing include guard
# shows), with nothing but the installed package: a header that leans on an include its users
# happen to make first, or on a private header, fails here by name. Then all of them in one unit,
# in path order and in reverse, so that each header also follows every other one: a name one header
# declares must not change what another means (the version class `zemexp` hid the namespace).
function(check_headers)
  set(dir "${WORK_DIR}/headers")
  file(REMOVE_RECURSE "${dir}")
  file(GLOB_RECURSE headers RELATIVE "${prefix}/include" "${prefix}/include/zemexp/*.h")
  list(SORT headers)
  if(NOT headers)
    message(FATAL_ERROR "no headers under ${prefix}/include/zemexp")
  endif()
  set(sources)
  foreach(header IN LISTS headers)
    string(REPLACE "/" "__" name "${header}")
    file(WRITE "${dir}/src/${name}.cpp" "#include <${header}>\n#include <${header}>\n")
    list(APPEND sources "${name}.cpp")
  endforeach()
  set(orders forward reverse)
  set(forward ${headers})
  set(reverse ${headers})
  list(REVERSE reverse)
  foreach(order IN LISTS orders)
    list(TRANSFORM ${order} PREPEND "#include <" OUTPUT_VARIABLE lines)
    list(TRANSFORM lines APPEND ">\n")
    string(JOIN "" lines ${lines})
    file(WRITE "${dir}/src/all_${order}.cpp" "${lines}")
    list(APPEND sources "all_${order}.cpp")
  endforeach()
  file(WRITE "${dir}/src/CMakeLists.txt"
    "cmake_minimum_required(VERSION 3.21)\n"
    "project(zemexp_headers LANGUAGES CXX)\n"
    "find_package(zemexp REQUIRED)\n"
    "add_library(zemexp_headers OBJECT ${sources})\n"
    "target_link_libraries(zemexp_headers PRIVATE zemexp::zemexp)\n")
  set(args ${configure_args})
  list(TRANSFORM args REPLACE "^${CONSUMER_SOURCE_DIR}$" "${dir}/src")
  list(TRANSFORM args REPLACE "^${build}$" "${dir}/build")
  run("headers configure" "${CMAKE_COMMAND}" ${args})
  # Keep going after a failure, so that every header that does not compile is named at once.
  set(keepgoing)
  if(GENERATOR MATCHES "Ninja")
    set(keepgoing -- -k 0)
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${dir}/build" --parallel 4 ${config_args} ${keepgoing}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    set(failed)
    foreach(header IN LISTS headers)
      string(REPLACE "/" "__" name "${header}")
      file(GLOB_RECURSE object "${dir}/build/*/${name}.cpp.o")
      if(NOT object)
        list(APPEND failed "${header}")
      endif()
    endforeach()
    set(failedorders)
    foreach(order IN LISTS orders)
      file(GLOB_RECURSE object "${dir}/build/*/all_${order}.cpp.o")
      if(NOT object)
        list(APPEND failedorders "${order}")
      endif()
    endforeach()
    list(LENGTH failed count)
    string(REPLACE ";" "\n  " failed "${failed}")
    string(REPLACE ";" " and " failedorders "${failedorders}")
    # An error that lets the steps below run too: a header a host cannot include is its own fault.
    message(SEND_ERROR "${count} installed headers do not compile on their own:\n  ${failed}\n"
                       "all of them in one unit fail in this order: ${failedorders}\n\n${out}")
    return()
  endif()
  list(LENGTH headers count)
  message(STATUS "all ${count} installed headers compile on their own and all together in either order")
endfunction()

check_headers()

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

# (e) The README's example, run where its modules.json is: it must open the table's first module.
find_program(readme_example zemexp_readme PATHS "${build}" "${build}/${CONFIG}" NO_DEFAULT_PATH)
if(NOT readme_example)
  message(FATAL_ERROR "no zemexp_readme executable in ${build}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "LD_LIBRARY_PATH=${ld_path}"
                        "${readme_example}"
                WORKING_DIRECTORY "${readme_dir}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "readme example opened zemexp::u_explorer_folders, 3 menus, 1 tabs")
  message(FATAL_ERROR "the README example failed (${rc}):\n${out}\n${err}")
endif()
message(STATUS "${out}")
# Started again it restores its session: both tabs, the second node's placeholder in front.
if(NOT EXISTS "${readme_dir}/session.json")
  message(FATAL_ERROR "the README example wrote no session.json:\n${err}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "LD_LIBRARY_PATH=${ld_path}"
                        ZEMEXP_README_RESTART=1 "${readme_example}"
                WORKING_DIRECTORY "${readme_dir}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "readme example opened zemexp::u_explorer_invalid, 3 menus, 2 tabs")
  message(FATAL_ERROR "the README example did not restore its session (${rc}):\n${out}\n${err}")
endif()
message(STATUS "restarted: ${out}")

# (e2) The README's module tester example: the module keeps the contract, so the test passes.
find_program(readme_test test_mymodules PATHS "${build}" "${build}/${CONFIG}" NO_DEFAULT_PATH)
if(NOT readme_test)
  message(FATAL_ERROR "no test_mymodules executable in ${build}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "LD_LIBRARY_PATH=${ld_path}" "${readme_test}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "PASS   : test_mymodules::orders\\(\\)")
  message(FATAL_ERROR "the README's tester example failed (${rc}):\n${out}\n${err}")
endif()
message(STATUS "README tester example: test_mymodules::orders passed")

# (f) pkg-config, beside the CMake package: its flags alone build and link the version check.
find_program(pkgconfig NAMES pkg-config pkgconf)
if(NOT pkgconfig)
  message(FATAL_ERROR "pkg-config not found (scripts/bootstrap installs pkgconf)")
endif()
set(pcpath)
foreach(dir IN LISTS libdirs)
  list(APPEND pcpath "${dir}/pkgconfig")
endforeach()
string(JOIN ":" pcpath ${pcpath})
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${pcpath}" "${pkgconfig}" --cflags --libs zemexp
                RESULT_VARIABLE rc OUTPUT_VARIABLE pcflags ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config --cflags --libs zemexp failed (${rc}): ${err}")
endif()
separate_arguments(pcflags UNIX_COMMAND "${pcflags}")
separate_arguments(extra_cxx UNIX_COMMAND "${CXX_FLAGS} ${LINK_FLAGS}")
run("pkg-config build" "${CXX_COMPILER}" -std=c++20 -fPIC ${extra_cxx}
    "-DZEMEXP_EXPECTED_VERSION=\"${EXPECTED_VERSION}\"" "${CONSUMER_SOURCE_DIR}/main.cpp" ${pcflags}
    -o "${WORK_DIR}/pkgconfig_consumer")
run("pkg-config run" "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "LD_LIBRARY_PATH=${ld_path}"
    "${WORK_DIR}/pkgconfig_consumer")

# (g) The demo as an optional example component: not in the plain install, there with the component.
file(GLOB_RECURSE plain_demo "${prefix}/*zemexp-demo")
if(plain_demo)
  message(FATAL_ERROR "the plain install put the demo in: ${plain_demo}")
endif()
if(EXISTS "${ZEMEXP_BUILD_DIR}/demo")
  run("install examples" "${CMAKE_COMMAND}" --install "${ZEMEXP_BUILD_DIR}" --prefix "${prefix}" --component examples
      ${config_args})
  file(GLOB_RECURSE demo "${prefix}/share/zemexp/examples/zemexp-demo")
  if(NOT demo OR NOT EXISTS "${prefix}/share/zemexp/examples/modules.json")
    message(FATAL_ERROR "the examples component did not install the demo and its module table")
  endif()
  run("installed demo" "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "${demo}" --version)
endif()

# (h) The demo builds on its own against the same prefix, as a host's project would.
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
