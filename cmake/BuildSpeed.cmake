# What keeps a first build short on a small machine.
#
# Unity builds: each target compiles its sources in batches of eight, one
# compiler run per batch, so the templates (Qt's containers, GoogleTest's
# assertions) every file instantiates are compiled once per batch rather than
# once per file. A source that cannot share a batch gets
# SKIP_UNITY_BUILD_INCLUSION; names in anonymous namespaces must therefore be
# unique within a target. LMT_UNITY_BUILD=OFF compiles file by file, which is
# quicker when editing a single file.
option(LMT_UNITY_BUILD "Compile each target's sources in batches" ON)
if(LMT_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  # A batch includes its sources, so GCC takes their anonymous namespaces for
  # a header's and warns about test fixtures built on them.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endif()

# The test programs' own code is compiled with -Og: about a third less
# compiling than -O2 for code that runs for milliseconds, and what a debugger
# wants anyway. What the tests test (the libraries and programs) keeps the
# build's own optimisation. Call once every target is known.
function(lmt_test_code_optimisation)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR LMT_FUZZ)
    return()
  endif()
  set(flag $<$<NOT:$<CONFIG:Debug>>:-Og>)
  if(TARGET lmt_pch_test)
    # The precompiled header must be made with the options of its users.
    target_compile_options(lmt_pch_test PRIVATE ${flag})
  endif()
  lmt_all_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR target MATCHES "^lmt_pch_")
      continue()
    endif()
    lmt_links_transitively(${target} GTest::gtest tests)
    if(tests)
      target_compile_options(${target} PRIVATE ${flag})
    endif()
  endforeach()
endfunction()
