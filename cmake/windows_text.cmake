# Writes the text file INPUT as Windows text to OUTPUT: every line ended by CR LF, and only ASCII
# characters, which Notepad and a console of any code page show alike.
# Usage: cmake -DINPUT=README.md -DOUTPUT=README.md -P windows_text.cmake
file(READ "${INPUT}" text)
if(NOT text MATCHES "^[\t\n\r -~]*$")
  message(FATAL_ERROR "${INPUT} holds a character beyond ASCII, which a console would garble")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
