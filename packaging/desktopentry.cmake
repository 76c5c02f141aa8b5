# kestrum_write_desktop_entry(TEMPLATE OUTPUT), run when Kestrum is installed:
# writes the menu entry with KESTRUM_PROGRAM, the installed program's path, in
# its Exec line, quoted as the desktop entry format asks when the path holds
# a character a launcher would otherwise read as a separator or a field code.
function(kestrum_write_desktop_entry template output)
  set(exec "${KESTRUM_PROGRAM}")
  if(NOT exec MATCHES "^[A-Za-z0-9/._+-]+$")
    foreach(special "\\" "\"" "`" "$")
      string(REPLACE "${special}" "\\${special}" exec "${exec}")
    endforeach()
    set(exec "\"${exec}\"")
    # The Exec value is a string too: its backslashes are escaped once more.
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REPLACE "%" "%%" exec "${exec}")
  endif()
  set(KESTRUM_EXEC "${exec}")
  configure_file("${template}" "${output}" @ONLY)
endfunction()
