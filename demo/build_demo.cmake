# Builds the demo's install folder from demo/src: each folder of src named like a data source
# (DATA, PXF, PXS, SE, BGM, VOICE) becomes an archive of that name packed by pelorus-data. The
# sources use different layouts so that all three are exercised by the demo. Member names must fit
# their layout: at most 12 bytes in SE and BGM (VX2ARC10), 19 in PXF and VOICE (PXCFILE); DATA and
# PXS (QVPAK, which has names like "SCENELIST.PXS") take any length.
# Called with -DPELORUS_DATA=<tool> -DSRC=<demo/src> -DOUT=<install folder>.
set(layout_DATA qvpak)
set(layout_PXF pxcfile)
set(layout_PXS qvpak)
set(layout_SE vx2arc10)
set(layout_BGM vx2arc10)
set(layout_VOICE pxcfile)

file(MAKE_DIRECTORY ${OUT})
# Scenario texts (*.txt in a source folder) are compiled by pelorus-data snr-build into members of
# the same name with .PXS; every other file is packed as it is.
set(work ${OUT}/../work)
file(REMOVE_RECURSE ${work})
foreach(source DATA PXF PXS SE BGM VOICE)
  file(GLOB files LIST_DIRECTORIES false ${SRC}/${source}/*)
  set(members)
  foreach(f ${files})
    if(f MATCHES "\\.txt$")
      get_filename_component(stem ${f} NAME_WE)
      file(MAKE_DIRECTORY ${work}/${source})
      execute_process(COMMAND ${PELORUS_DATA} snr-build ${f} ${work}/${source}/${stem}.PXS RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "demo: compiling ${f} failed")
      endif()
      list(APPEND members ${work}/${source}/${stem}.PXS)
    else()
      list(APPEND members ${f})
    endif()
  endforeach()
  list(SORT members)
  if(NOT members)
    message(FATAL_ERROR "demo: ${SRC}/${source} has no files to pack")
  endif()
  # An earlier layout of the demo made folders here; an archive takes their place.
  if(IS_DIRECTORY ${OUT}/${source})
    file(REMOVE_RECURSE ${OUT}/${source})
  endif()
  execute_process(
    COMMAND ${PELORUS_DATA} pack --layout ${layout_${source}} ${OUT}/${source} ${members}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "demo: packing ${source} failed")
  endif()
endforeach()
file(TOUCH ${OUT}/.stamp)
