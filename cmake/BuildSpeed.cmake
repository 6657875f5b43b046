# What keeps a first build short on a small machine.
#
# Unity batches: each target compiles its sources in batches of eight, one
# compiler run per batch, so the templates (Qt's containers, GoogleTest's
# assertions) every file instantiates are compiled once per batch rather than
# once per file. Names in anonymous namespaces must therefore be unique within
# a target. LMT_UNITY_BUILD=OFF compiles file by file, which is quicker when
# editing a single file.
#
# The batches are made here rather than by CMAKE_UNITY_BUILD: CMake's own
# batch files include their sources by absolute path, so a clone in another
# folder would compile every batch anew instead of taking it from ccache.
# These include them by a path relative to the batch file.
option(LMT_UNITY_BUILD "Compile each target's sources in batches" ON)
set(LMT_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")
if(LMT_UNITY_BUILD)
  # A batch includes its sources, so GCC takes their anonymous namespaces for
  # a header's and warns about test fixtures built on them.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endif()

# Whether a source of `target` can share a batch: a plain .cpp of the source
# tree, with no options of its own, that does not include its own moc file.
function(lmt_batchable target source result)
  set(${result} FALSE PARENT_SCOPE)
  get_target_property(dir ${target} SOURCE_DIR)
  if(NOT source MATCHES "\\.cpp$")
    return()
  endif()
  cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE path)
  foreach(property GENERATED HEADER_FILE_ONLY SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS
                   COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
    get_source_file_property(value ${path} DIRECTORY ${dir} ${property})
    if(value)
      return()
    endif()
  endforeach()
  if(NOT EXISTS ${path})
    return()
  endif()
  file(STRINGS ${path} moc REGEX "^#include \"[^\"]*\\.moc\"")
  if(moc)
    return()
  endif()
  set(${result} TRUE PARENT_SCOPE)
endfunction()

# Writes a file only when its text changes, so configuring again rebuilds nothing.
function(lmt_write_if_changed file text)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()

# `shared`: the sources more than one target compiles. They stay out of every
# batch: a source compiled only in its batch is so in its whole folder.
function(lmt_unity_batches target shared)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(bin ${target} BINARY_DIR)
  get_target_property(sources ${target} SOURCES)
  set(batchable "")
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE path)
    if(path IN_LIST shared)
      continue()
    endif()
    lmt_batchable(${target} ${source} ok)
    if(ok)
      list(APPEND batchable ${source})
    endif()
  endforeach()
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  set(unity_dir ${bin}/${target}_unity)
  set(batch 0)
  set(text "")
  set(in_batch 0)
  set(taken "")
  foreach(source IN LISTS batchable)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE path)
    file(RELATIVE_PATH relative ${unity_dir} ${path})
    string(APPEND text "#include \"${relative}\"\n")
    list(APPEND taken ${path})
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL LMT_UNITY_BATCH_SIZE)
      lmt_write_if_changed(${unity_dir}/batch_${batch}.cpp "${text}")
      target_sources(${target} PRIVATE ${unity_dir}/batch_${batch}.cpp)
      math(EXPR batch "${batch} + 1")
      set(text "")
      set(in_batch 0)
    endif()
  endforeach()
  if(in_batch GREATER 0)
    lmt_write_if_changed(${unity_dir}/batch_${batch}.cpp "${text}")
    target_sources(${target} PRIVATE ${unity_dir}/batch_${batch}.cpp)
  endif()
  # The sources stay in the target (IDEs, AUTOMOC see them) but compile only
  # inside their batch.
  set_source_files_properties(${taken} DIRECTORY ${dir} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

# Call once every target is known.
function(lmt_unity_build)
  if(NOT LMT_UNITY_BUILD)
    return()
  endif()
  lmt_compiled_targets(targets)
  set(seen "")
  set(shared "")
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE path)
      if(path IN_LIST seen)
        list(APPEND shared ${path})
      else()
        list(APPEND seen ${path})
      endif()
    endforeach()
  endforeach()
  foreach(target IN LISTS targets)
    lmt_unity_batches(${target} "${shared}")
  endforeach()
endfunction()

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
  lmt_compiled_targets(targets)
  foreach(target IN LISTS targets)
    lmt_links_transitively(${target} GTest::gtest tests)
    if(tests)
      target_compile_options(${target} PRIVATE ${flag})
    endif()
  endforeach()
endfunction()

# moc follows every #include it can find in the directories it is given, and
# CMake gives it the compiler's own ones too: reading the C++ library's
# headers is most of moc's time (about 0.5 s a header instead of 0.15 s) and
# changes nothing it writes (the same output for all of this tree's headers
# when it was checked). A small wrapper drops those directories before moc
# runs. LMT_QUICK_MOC=OFF runs moc as CMake calls it. Call once every target
# is known.
option(LMT_QUICK_MOC "Run moc without the compiler's own include directories" ON)
function(lmt_quick_moc)
  if(NOT LMT_QUICK_MOC OR NOT UNIX OR NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(LMT_MOC_REAL Qt6::moc IMPORTED_LOCATION)
  if(NOT LMT_MOC_REAL)
    return()
  endif()
  set(LMT_MOC_SKIPPED "")
  foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    if(NOT dir MATCHES "[ '\"]")
      string(APPEND LMT_MOC_SKIPPED " ${dir}")
    endif()
  endforeach()
  set(wrapper ${CMAKE_BINARY_DIR}/moc-wrapper.sh)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc-wrapper.sh.in ${wrapper} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  lmt_compiled_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
endfunction()
