# Builds the demo's install folder from demo/src: each folder of src named like a data source
# (DATA, PXF, PXS, SE, BGM, VOICE) becomes an archive of that name packed by pelorus-data, or a
# folder. The sources use different layouts so that all three and the folder form are exercised by
# the demo. Member names must fit their layout: at most 12 bytes in BGM (VX2ARC10), 19 in PXF
# (PXCFILE); DATA and PXS (QVPAK, which has names like "SCENELIST.PXS") take any length.
# Called with -DPELORUS_DATA=<tool> -DSRC=<demo/src> -DOUT=<install folder>, and optionally
# -DPYTHON=<python3> -DPICTURES=<make_pictures.py> -DVOICES=<make_voices.py> -DESPEAK=<espeak-ng>
# and -DFFMPEG=<ffmpeg>.
set(layout_DATA qvpak)
set(layout_PXF pxcfile)
set(layout_PXS qvpak)
set(layout_SE folder)
set(layout_BGM vx2arc10)
set(layout_VOICE folder)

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

# The option screen's test sounds, the music, the system sounds and the story's effects, made by
# ffmpeg (-DFFMPEG) from tones.
if(FFMPEG)
  set(sounds
    "SE|TEST.OGG|sine=frequency=880:duration=0.35|afade=t=out:st=0.05:d=0.3"
    "VOICE|TEST.OGG|sine=frequency=330:duration=0.8|vibrato=f=6:d=0.5,afade=t=out:st=0.5:d=0.3"
    "BGM|M01.OGG|sine=frequency=220:duration=8|tremolo=f=0.5:d=0.6"
    "BGM|M02.OGG|sine=frequency=262:duration=8|tremolo=f=2:d=0.4,vibrato=f=0.25:d=0.3"
    "BGM|M03.OGG|sine=frequency=196:duration=8|tremolo=f=1:d=0.5,vibrato=f=0.5:d=0.2"
    "SE|SYS_DECIDE.OGG|sine=frequency=1320:duration=0.12|afade=t=out:st=0.02:d=0.1"
    "SE|SYS_CANCEL.OGG|sine=frequency=440:duration=0.15|afade=t=out:st=0.02:d=0.13"
    "SE|SYS_CURSOR.OGG|sine=frequency=990:duration=0.05|afade=t=out:st=0.01:d=0.04"
    "SE|SE01.OGG|sine=frequency=660:duration=1.5|tremolo=f=3:d=0.5,afade=t=out:st=0.5:d=1"
    "SE|SE02.OGG|anoisesrc=d=1.2:c=brown:a=0.8:seed=21|afade=t=out:st=0.1:d=1.1"
    "SE|SE03.OGG|anoisesrc=d=2:c=pink:a=0.3:seed=3|lowpass=f=3000")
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

# The voices the scenario texts name, spoken by espeak-ng where it can (-DVOICES, -DESPEAK).
if(PYTHON AND VOICES AND FFMPEG)
  file(GLOB scenario_texts ${SRC}/PXS/*.txt)
  if(NOT ESPEAK)
    set(ESPEAK -)
  endif()
  execute_process(COMMAND ${PYTHON} ${VOICES} ${ESPEAK} ${FFMPEG} ${work}/voices ${scenario_texts}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "demo: making the voices failed")
  endif()
  file(GLOB voices ${work}/voices/*.OGG)
  list(APPEND generated_VOICE ${voices})
endif()

# The opening movie (the title's and the closing reel) and the shop window's layer movie, MPEG-1
# in the DATA source: flat colours in turn, with a tone under the opening. The filter graphs go
# through files since their semicolons would split a CMake argument.
if(FFMPEG)
  set(graph_OP "")
  set(labels "")
  set(i 0)
  foreach(colour 0x203080 0xE08040 0xF0E0C0)
    string(APPEND graph_OP "color=c=${colour}:s=320x240:r=25:d=0.6[c${i}];")
    string(APPEND labels "[c${i}]")
    math(EXPR i "${i} + 1")
  endforeach()
  string(APPEND graph_OP "${labels}concat=n=3:v=1:a=0[v];")
  string(APPEND graph_OP "aevalsrc=sin(392*2*PI*t)*0.4:s=44100:d=1.8,asetnsamples=n=1152:p=0[a]")
  set(streams_OP -map [v] -map [a] -c:a mp2 -b:a 128k)
  set(graph_TV "testsrc2=s=160x120:r=25:d=1[v]")
  set(streams_TV -map [v])
  file(MAKE_DIRECTORY ${work})
  foreach(name OP TV)
    file(WRITE ${work}/${name}.graph "${graph_${name}}")
    execute_process(COMMAND ${FFMPEG} -nostdin -hide_banner -loglevel error -y -filter_complex_script
                            ${work}/${name}.graph ${streams_${name}} -f mpeg -c:v mpeg1video -q:v 4 -g 15
                            -fflags +bitexact -flags +bitexact ${work}/${name}.MPG
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "demo: making ${name}.MPG failed")
    endif()
    list(APPEND generated_DATA ${work}/${name}.MPG)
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
  # An earlier build may have made the other form here.
  file(REMOVE_RECURSE ${OUT}/${source})
  if(layout_${source} STREQUAL "folder")
    file(MAKE_DIRECTORY ${OUT}/${source})
    file(COPY ${members} DESTINATION ${OUT}/${source})
    continue()
  endif()
  execute_process(
    COMMAND ${PELORUS_DATA} pack --layout ${layout_${source}} ${OUT}/${source} ${members}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "demo: packing ${source} failed")
  endif()
endforeach()
file(TOUCH ${OUT}/.stamp)
