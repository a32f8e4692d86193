# Writes a pack: one line of JSON naming the files and their lengths in
# bytes, [["name", bytes], ...], then the files' bytes back to back in that
# order. The first LEAD files (default none) are the ones the page opens
# on, marked ["name", bytes, 1]. The page reads it as it streams in
# (page/pack.js): one request for many files.
#   cmake -DOUT=file -DFILES="a|b|c" [-DLEAD=n] -P pack.cmake
string(REPLACE "|" ";" files "${FILES}")
if(NOT DEFINED LEAD OR LEAD STREQUAL "")
  set(LEAD 0)
endif()
set(index)
set(i 0)
foreach(f ${files})
  get_filename_component(n ${f} NAME)
  file(SIZE ${f} size)
  if(i LESS LEAD)
    list(APPEND index "[\"${n}\",${size},1]")
  else()
    list(APPEND index "[\"${n}\",${size}]")
  endif()
  math(EXPR i "${i} + 1")
endforeach()
list(JOIN index "," index)
file(WRITE ${OUT}.head "[${index}]\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${OUT}.head ${files} OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE rc)
file(REMOVE ${OUT}.head)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pack.cmake: could not write ${OUT}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
