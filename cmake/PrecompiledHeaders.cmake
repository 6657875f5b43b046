# Precompiled headers. Qt's headers (and GoogleTest's) are most of what every
# file of the suite compiles. Three small targets precompile them once each:
#   lmt_pch_core     QtCore, QtNetwork, the standard library
#   lmt_pch_widgets  and QtWidgets, for the windows
#   lmt_pch_test     and GoogleTest, for the test programs
# and every other target reuses the one that matches what it links. All
# targets compile with the same flags, which is what reuse asks; -Winvalid-pch
# says so should one ever not. LMT_PRECOMPILED_HEADERS=OFF builds without.
option(LMT_PRECOMPILED_HEADERS "Precompile Qt's headers once per build" ON)

# ccache caches a compile that uses a precompiled header only when allowed to
# (it cannot see __TIME__ or #defines through one; the suite uses neither).
# Then it also caches the header itself, so a fresh clone gets the same bytes
# and every compile that reuses them is a hit as well.
# A precompiled header is some 200 MB, and ccache hashes every file a compile
# reads: without its inode cache that costs about a second per compile, hit or
# miss, more than a hit itself. The inode cache keeps the header's hash for as
# long as the file is unchanged (inode, size, times).
if(LMT_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_INODECACHE=true
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# Whether `target` links `wanted`, directly or through our own libraries.
function(lmt_links_transitively target wanted result)
  set(todo ${target})
  set(seen "")
  set(found FALSE)
  while(todo)
    list(POP_FRONT todo current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(libs ${current} LINK_LIBRARIES)
    if(libs)
      list(APPEND todo ${libs})
    endif()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

function(lmt_all_targets dir result)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    lmt_all_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

# The libraries and programs the suite compiles (not the precompiled headers'
# own targets), once every target is known.
function(lmt_compiled_targets result)
  lmt_all_targets(${PROJECT_SOURCE_DIR} all)
  set(compiled "")
  foreach(target IN LISTS all)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" AND NOT target MATCHES "^lmt_pch_")
      list(APPEND compiled ${target})
    endif()
  endforeach()
  set(${result} ${compiled} PARENT_SCOPE)
endfunction()

# Call once, after every subsystem has defined its targets.
function(lmt_precompile_headers)
  if(NOT LMT_PRECOMPILED_HEADERS)
    return()
  endif()
  set(pch ${PROJECT_SOURCE_DIR}/cmake/pch)
  # GCC takes a precompiled header only where every macro it was made with is
  # defined the same way. So the owners define no more than every user does:
  # QtCore's (and GoogleTest's for the tests); of the other modules they take
  # the headers only. No header precompiled here asks for QT_GUI_LIB and the like.
  set(owners core widgets)
  set(headers_core QtCoreHeaders.h)
  set(modules_core Qt6::Network)
  set(headers_widgets QtWidgetsHeaders.h)
  set(modules_widgets Qt6::Network Qt6::Gui Qt6::Widgets)
  if(TARGET GTest::gtest)
    list(APPEND owners test)
    set(headers_test TestHeaders.h)
    set(modules_test Qt6::Network Qt6::Gui Qt6::Widgets GTest::gtest)
  endif()
  foreach(owner IN LISTS owners)
    add_library(lmt_pch_${owner} STATIC ${pch}/Empty.cpp)
    target_link_libraries(lmt_pch_${owner} PRIVATE Qt6::Core)
    foreach(module IN LISTS modules_${owner})
      target_include_directories(lmt_pch_${owner} SYSTEM PRIVATE
                                 $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    if(owner STREQUAL "test")
      target_compile_options(lmt_pch_test PRIVATE $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_OPTIONS>)
    endif()
    target_precompile_headers(lmt_pch_${owner} PRIVATE ${pch}/${headers_${owner}})
  endforeach()

  lmt_compiled_targets(targets)
  foreach(target IN LISTS targets)
    lmt_links_transitively(${target} Qt6::Core qt)
    if(NOT qt)
      continue()
    endif()
    set(kind core)
    lmt_links_transitively(${target} Qt6::Widgets widgets)
    if(widgets)
      set(kind widgets)
    endif()
    lmt_links_transitively(${target} GTest::gtest tests)
    if(tests AND "test" IN_LIST owners)
      set(kind test)
    endif()
    target_precompile_headers(${target} REUSE_FROM lmt_pch_${kind})
  endforeach()
endfunction()
