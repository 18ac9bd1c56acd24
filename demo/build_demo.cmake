# Builds the demo's install folder from demo/src: each folder of src named like a data source
# (DATA, PXF, PXS, SE, BGM, VOICE) becomes an archive of that name packed by pelorus-data. The
# sources use different layouts so that all three are exercised by the demo. Member names must fit
# their layout: at most 12 bytes in SE and BGM (VX2ARC10), 19 in PXF and VOICE (PXCFILE); DATA and
# PXS (QVPAK, which has names like "SCENELIST.PXS") take any length.
# Called with -DPELORUS_DATA=<tool> -DSRC=<demo/src> -DOUT=<install folder>, and optionally
# -DPYTHON=<python3> -DPICTURES=<make_pictures.py> and -DFFMPEG=<ffmpeg>.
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

# The screens' pictures are drawn by make_pictures.py (-DPYTHON, -DPICTURES): its PNG files become
# PXF members through pelorus-data pxf-encode, its hit maps DATA members.
foreach(source DATA PXF PXS SE BGM VOICE)
  set(generated_${source})
endforeach()
if(PYTHON AND PICTURES)
  set(drawn ${work}/drawn)
  execute_process(COMMAND ${PYTHON} ${PICTURES} ${drawn} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "demo: drawing the pictures failed")
  endif()
  file(MAKE_DIRECTORY ${work}/PXF)
  file(GLOB pngs ${drawn}/PXF/*.png)
  foreach(png ${pngs})
    get_filename_component(stem ${png} NAME_WE)
    set(cells)
    if(EXISTS ${drawn}/PXF/${stem}.cells)
      set(cells --cells ${drawn}/PXF/${stem}.cells)
    endif()
    execute_process(COMMAND ${PELORUS_DATA} pxf-encode ${png} ${work}/PXF/${stem}.PXF ${cells} --encoding rlx
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "demo: encoding ${stem} failed")
    endif()
    list(APPEND generated_PXF ${work}/PXF/${stem}.PXF)
  endforeach()
  file(GLOB maps ${drawn}/DATA/*.BMP)
  list(APPEND generated_DATA ${maps})
endif()

# The option screen's test sounds and the title music, made by ffmpeg (-DFFMPEG) from tones.
if(FFMPEG)
  set(sounds
    "SE|TEST.OGG|sine=frequency=880:duration=0.35|afade=t=out:st=0.05:d=0.3"
    "VOICE|TEST.OGG|sine=frequency=330:duration=0.8|vibrato=f=6:d=0.5,afade=t=out:st=0.5:d=0.3"
    "BGM|M01.OGG|sine=frequency=220:duration=8|tremolo=f=0.5:d=0.6")
  foreach(entry ${sounds})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 source)
    list(GET parts 1 name)
    list(GET parts 2 tone)
    list(GET parts 3 filter)
    file(MAKE_DIRECTORY ${work}/${source})
    execute_process(COMMAND ${FFMPEG} -nostdin -hide_banner -loglevel error -y -f lavfi -i ${tone} -af ${filter}
                            -ac 1 -ar 22050 -c:a libvorbis -q:a 2 -fflags +bitexact -flags +bitexact
                            ${work}/${source}/${name}
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "demo: making ${source}/${name} failed")
    endif()
    list(APPEND generated_${source} ${work}/${source}/${name})
  endforeach()
endif()

foreach(source DATA PXF PXS SE BGM VOICE)
  file(GLOB files LIST_DIRECTORIES false ${SRC}/${source}/*)
  set(members ${generated_${source}})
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
