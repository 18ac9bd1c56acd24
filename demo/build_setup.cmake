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
# The install list: every file copied above but the installer, which installs its own copy; sorted,
# with "\" between folder and name.
file(GLOB_RECURSE copied RELATIVE ${OUT} ${OUT}/*)
get_filename_component(installer_name ${INSTALLER} NAME)
list(REMOVE_ITEM copied ${installer_name})
list(SORT copied)
list(LENGTH copied count)
set(list "NumFile=${count}\n")
set(i 0)
foreach(f ${copied})
  string(REPLACE "/" "\\" f "${f}")
  if(i LESS 10)
    string(APPEND list "File0${i}=${f}\n")
  else()
    string(APPEND list "File${i}=${f}\n")
  endif()
  math(EXPR i "${i} + 1")
endforeach()
file(READ ${INI} ini)
string(REPLACE "[InstInfo]\n" "[InstInfo]\n${list}" ini "${ini}")
file(WRITE ${OUT}/installer.utf8.ini "${ini}")
execute_process(COMMAND ${ICONV} -f UTF-8 -t CP932 ${OUT}/installer.utf8.ini OUTPUT_FILE ${OUT}/installer.ini
                RESULT_VARIABLE result)
file(REMOVE ${OUT}/installer.utf8.ini)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "demo setup: converting ${INI} failed")
endif()
file(TOUCH ${OUT}.stamp)
