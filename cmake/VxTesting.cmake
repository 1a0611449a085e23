# vx_add_test(NAME name LABELS label... SOURCES file... LIBS lib... [TIMEOUT seconds])
# One GoogleTest program; each of its cases becomes a ctest test carrying the labels, ended after
# TIMEOUT seconds (300 unless given). Its main() (tests/support/test_main.cpp) sets
# QT_QPA_PLATFORM=offscreen, VX_BIN_DIR and VX_SOURCE_DIR.
function(vx_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "LABELS;SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES} $<TARGET_OBJECTS:vx_test_main>)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
endfunction()

# vx_add_fuzzer(NAME name SOURCES file... LIBS lib... [RUNS n])
# A libFuzzer target that ctest runs for RUNS inputs (label "fuzz"), starting from the seed corpus in
# corpus/<name>/ beside its first source. What ctest's run finds stays in the build tree; scripts/fuzz
# runs every target longer and keeps its findings in the seed corpus (build/fuzzers.txt lists them).
function(vx_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT VX_FUZZ)
    return()
  endif()
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  list(GET F_SOURCES 0 first_source)
  get_filename_component(first_source ${first_source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(source_dir ${first_source} DIRECTORY)
  set(seeds ${source_dir}/corpus/${F_NAME})
  if(NOT IS_DIRECTORY ${seeds})
    message(FATAL_ERROR "${F_NAME}: no seed corpus in ${seeds}")
  endif()
  set(found ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}.corpus)
  file(MAKE_DIRECTORY ${found})

  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  # New inputs go to the first folder, so the run leaves the seeds as they are.
  add_test(NAME ${F_NAME}
    COMMAND ${F_NAME} -runs=${F_RUNS} -rss_limit_mb=2048 -artifact_prefix=${found}/ ${found} ${seeds})
  set_tests_properties(${F_NAME} PROPERTIES LABELS fuzz TIMEOUT 300)
  set_property(GLOBAL APPEND PROPERTY VX_FUZZERS "$<TARGET_FILE:${F_NAME}> ${seeds}")
endfunction()

function(vx_write_fuzzer_list)
  get_property(fuzzers GLOBAL PROPERTY VX_FUZZERS)
  list(JOIN fuzzers "\n" lines)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${lines}\n")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vx_write_fuzzer_list)
