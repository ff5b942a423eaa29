# Copies the text file IN to OUT with every line ended by CR LF, the line end of dialogue files,
# whether IN ends its lines with LF (as checked out on Unix) or with CR LF.
#   cmake -DIN=<file> -DOUT=<file> -P crlf_lines.cmake
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
