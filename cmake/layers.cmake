# Each layer sees its own folder and the layers below it, nothing else: its
# include root is a folder of links to exactly those, so an include that runs
# against the layer order does not compile.
#
#   kd_layer(<target> <folder> [<lower folder>...])
function(kd_layer target folder)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(MAKE_DIRECTORY ${root})
  # A folder dropped from the list since the last configure goes too.
  file(GLOB present RELATIVE ${root} ${root}/*)
  foreach(link ${present})
    if(NOT link IN_LIST ARGN AND NOT link STREQUAL folder)
      file(REMOVE ${root}/${link})
    endif()
  endforeach()
  foreach(seen ${folder} ${ARGN})
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${seen})
      message(FATAL_ERROR "kd_layer(${target}): no folder ${seen}")
    endif()
    if(NOT EXISTS ${root}/${seen})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${seen} ${root}/${seen} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
