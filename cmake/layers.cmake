# Each layer sees its own folder and the layers below it, nothing else: its
# include root is a folder of links to exactly those, so an include that runs
# against the layer order does not compile.
#
#   kd_layer(<target> <folder> [<lower folder>...])
function(kd_layer target folder)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(MAKE_DIRECTORY ${root})
  foreach(seen ${folder} ${ARGN})
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${seen})
      message(FATAL_ERROR "kd_layer(${target}): no folder ${seen}")
    endif()
    if(NOT EXISTS ${root}/${seen})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${seen} ${root}/${seen} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL INTERFACE_LIBRARY)
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
