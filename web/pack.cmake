# Writes a pack: one line of JSON naming the files and their lengths in
# bytes, [["name", bytes], ...], then the files' bytes back to back in that
# order. The page reads it as it streams in (page/pack.js): one request for
# many files.
#   cmake -DOUT=file -DFILES="a|b|c" -P pack.cmake
string(REPLACE "|" ";" files "${FILES}")
set(index)
foreach(f ${files})
  get_filename_component(n ${f} NAME)
  file(SIZE ${f} size)
  list(APPEND index "[\"${n}\",${size}]")
endforeach()
list(JOIN index "," index)
file(WRITE ${OUT}.head "[${index}]\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${OUT}.head ${files} OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE rc)
file(REMOVE ${OUT}.head)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pack.cmake: could not write ${OUT}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
