# Builds the demo's installer folder OUT from the demo's install folder INSTALL (the six data
# sources), the GAME and INSTALLER programs and the settings INI (UTF-8, written in Shift-JIS as
# "installer.ini", the installer's base name).
find_program(ICONV iconv REQUIRED)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
foreach(source BGM DATA PXF PXS SE VOICE)
  file(COPY ${INSTALL}/${source} DESTINATION ${OUT})
endforeach()
file(COPY ${GAME} ${INSTALLER} DESTINATION ${OUT} FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
execute_process(COMMAND ${ICONV} -f UTF-8 -t CP932 ${INI} OUTPUT_FILE ${OUT}/installer.ini RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "demo setup: converting ${INI} failed")
endif()
file(TOUCH ${OUT}.stamp)
