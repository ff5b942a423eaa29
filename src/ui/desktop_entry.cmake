# Writes the freedesktop entry for the program installed in FOLDER (the path as the desktop
# will see it, without DESTDIR) to OUTPUT, from the template TEMPLATE.
set(PVX_FOLDER "${FOLDER}")
# Exec takes the path as a quoted argument: \ " ` $ are escaped inside the quotes, then every
# backslash once more for the desktop file's string, and % is doubled.
set(_pvx_exec "${FOLDER}/parlovex")
string(REPLACE "\\" "\\\\" _pvx_exec "${_pvx_exec}")
string(REPLACE "\"" "\\\"" _pvx_exec "${_pvx_exec}")
string(REPLACE "`" "\\`" _pvx_exec "${_pvx_exec}")
string(REPLACE "$" "\\$" _pvx_exec "${_pvx_exec}")
string(REPLACE "\\" "\\\\" _pvx_exec "${_pvx_exec}")
string(REPLACE "%" "%%" _pvx_exec "${_pvx_exec}")
set(PVX_EXEC "\"${_pvx_exec}\"")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
message(STATUS "Desktop entry: ${OUTPUT}")
