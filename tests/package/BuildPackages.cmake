# The packages afresh in OUT, as ./lmt package builds them:
#   cmake -DCPACK=cpack -DCONFIG=build/CPackConfig.cmake -DOUT=dir -P BuildPackages.cmake
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${OUT} COMMAND_ERROR_IS_FATAL ANY)
