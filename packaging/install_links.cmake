# Runs at install time, when the final prefix is known: the links from
# games/ (where Debian puts games; on its PATH) and to the read-me, and the
# .desktop file naming the prefix.
# Expects KD_APP_ID, KD_README and KD_DESKTOP_IN.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${root}/games" "${root}/share/applications")
file(CREATE_LINK ../lib/kd/kd "${root}/games/kd" SYMBOLIC)
file(CREATE_LINK "../../share/kd/${KD_README}" "${root}/lib/kd/${KD_README}" SYMBOLIC)

# Exec= names the program by its full path, so it starts whatever the prefix
# and whether or not that games/ is on PATH. The desktop entry format quotes an
# argument holding a space or a reserved character, escapes " ` $ \ inside
# the quotes, then escapes \ again as any string value, and doubles %.
set(exec "${CMAKE_INSTALL_PREFIX}/games/kd")
if(exec MATCHES "[] \t\n\"'\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" data_dir "${CMAKE_INSTALL_PREFIX}/share/kd")

file(READ "${KD_DESKTOP_IN}" desktop)
string(REPLACE "@KD_DATA_DIR@" "${data_dir}" desktop "${desktop}")
string(REPLACE "@KD_EXEC@" "${exec}" desktop "${desktop}")
set(out "${root}/share/applications/${KD_APP_ID}.desktop")
file(WRITE "${out}" "${desktop}")
message(STATUS "Installing: ${out}")
