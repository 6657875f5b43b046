# The [DEVICES] part of lmtsim's manual page: each device's own --help, as
# help2man includes it.
#   cmake -DLMTSIM=path/to/lmtsim -DOUT=devices.h2m -P SimDevices.cmake
set(text "[DEVICES]\n")
foreach(device lmt9 lmt67)
  execute_process(COMMAND ${LMTSIM} ${device} --help
    OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)
  # Text for roff: backslashes and minus signs escaped, no line taken for a request.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REPLACE "-" "\\-" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  # The description as a paragraph (the heading says the usage); the tables
  # as they stand.
  string(FIND "${help}" "\n" usage_end)
  string(FIND "${help}" "\n\n" blank)
  math(EXPR head_at "${usage_end} + 1")
  math(EXPR head_length "${blank} - ${head_at}")
  math(EXPR rest_at "${blank} + 2")
  string(SUBSTRING "${help}" ${head_at} ${head_length} head)
  string(SUBSTRING "${help}" ${rest_at} -1 rest)
  string(APPEND text ".SS \"lmtsim ${device} [options]\"\n${head}\n.PP\n.nf\n${rest}.fi\n")
endforeach()
file(WRITE ${OUT} "${text}")
