# Builds the demo's install folder from demo/src: each folder of src named like a data source
# (DATA, PXF, PXS, SE, BGM, VOICE) becomes an archive of that name packed by pelorus-data, or a
# folder. The sources use different layouts so that all three and the folder form are exercised by
# the demo. Member names must fit their layout: at most 12 bytes in BGM (VX2ARC10), 19 in PXF
# (PXCFILE); DATA and PXS (QVPAK, which has names like "SCENELIST.PXS") take any length.
# Called with -DPELORUS_DATA=<tool> -DSRC=<demo/src> -DOUT=<install folder>, and optionally
# -DPYTHON=<python3> -DPICTURES=<make_pictures.py> -DVOICES=<make_voices.py> -DESPEAK=<espeak-ng>,
# -DTONE=<pelorus-tone> and -DFFMPEG=<ffmpeg>.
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

# The commands of one execute_process run at the same time (as a pipeline, though none of these
# reads its input or writes output), which keeps the build short; RunAtOnce runs a list of them,
# given as COMMAND ... COMMAND ..., and fails with the message when one fails.
function(RunAtOnce what)
  if(ARGN)
    execute_process(${ARGN} RESULTS_VARIABLE results)
    foreach(result ${results})
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "demo: ${what} failed")
      endif()
    endforeach()
  endif()
endfunction()

# The pictures are drawn by make_pictures.py (-DPYTHON, -DPICTURES): its PNG files become PXF
# members through pelorus-data pxf-encode, its hit maps DATA members. The voices the scenario texts
# name are spoken at the same time by make_voices.py (-DVOICES, -DESPEAK, -DFFMPEG).
foreach(source DATA PXF PXS SE BGM VOICE)
  set(generated_${source})
endforeach()
set(drawn ${work}/drawn)
set(jobs)
if(PYTHON AND PICTURES)
  list(APPEND jobs COMMAND ${PYTHON} ${PICTURES} ${drawn})
endif()
if(PYTHON AND VOICES AND FFMPEG)
  file(GLOB scenario_texts ${SRC}/PXS/*.txt)
  if(NOT ESPEAK)
    set(ESPEAK -)
  endif()
  list(APPEND jobs COMMAND ${PYTHON} ${VOICES} ${ESPEAK} ${FFMPEG} ${work}/voices ${scenario_texts})
endif()
RunAtOnce("drawing the pictures or speaking the voices" ${jobs})
file(GLOB voices ${work}/voices/*.OGG)
list(APPEND generated_VOICE ${voices})
file(MAKE_DIRECTORY ${work}/PXF)
file(GLOB pngs ${drawn}/PXF/*.png)
set(jobs)
foreach(png ${pngs})
  get_filename_component(stem ${png} NAME_WE)
  set(cells)
  if(EXISTS ${drawn}/PXF/${stem}.cells)
    set(cells --cells ${drawn}/PXF/${stem}.cells)
  endif()
  list(APPEND jobs COMMAND ${PELORUS_DATA} pxf-encode ${png} ${work}/PXF/${stem}.PXF ${cells} --encoding rlx)
  list(APPEND generated_PXF ${work}/PXF/${stem}.PXF)
endforeach()
RunAtOnce("encoding the pictures" ${jobs})
file(GLOB maps ${drawn}/DATA/*.BMP)
list(APPEND generated_DATA ${maps})

# The option screen's test sounds, the music, the system sounds and the story's effects, written by
# pelorus-tone (-DTONE) through libvorbisenc: each entry is source|name|arguments, the arguments
# separated by spaces (notes WAVE:HZ[+HZ...]:MS[:GAIN], see tools/pelorus_tone_main.cpp).
if(TONE)
  set(sounds
    "SE|TEST.OGG|sine:880:350"
    "VOICE|TEST.OGG|triangle:330:400 triangle:294:400"
    "BGM|M01.OGG|--channels 2 --repeat 2 sine:220+330:1000:0.6 sine:247+370:1000:0.6 sine:196+294:1000:0.6 sine:220+330:1000:0.6"
    "BGM|M02.OGG|--channels 2 --repeat 2 triangle:523:250 triangle:659:250 triangle:784:500 triangle:659:500 triangle:587:500 triangle:523:1000 sine:392+523:1000:0.4"
    "BGM|M03.OGG|--channels 2 --repeat 2 sine:196+247+294:1500:0.5 sine:175+220+262:1500:0.5 sine:165+196+247:1000:0.5"
    "SE|SYS_DECIDE.OGG|sine:1320:60 sine:1760:80"
    "SE|SYS_CANCEL.OGG|sine:440:80 sine:330:100"
    "SE|SYS_CURSOR.OGG|sine:990:50:0.3"
    "SE|SE01.OGG|sine:659+831:500 sine:587+740:500 sine:523+659:800"
    "SE|SE02.OGG|noise:0:900:0.9 noise:0:400:0.3"
    "SE|SE03.OGG|noise:0:2000:0.2")
  set(jobs)
  foreach(entry ${sounds})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 source)
    list(GET parts 1 name)
    list(GET parts 2 arguments)
    separate_arguments(arguments UNIX_COMMAND "${arguments}")
    file(MAKE_DIRECTORY ${work}/${source})
    list(APPEND jobs COMMAND ${TONE} ${work}/${source}/${name} ${arguments})
    list(APPEND generated_${source} ${work}/${source}/${name})
  endforeach()
  RunAtOnce("making the music and effects" ${jobs})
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
  set(jobs)
  foreach(name OP TV)
    file(WRITE ${work}/${name}.graph "${graph_${name}}")
    list(APPEND jobs COMMAND ${FFMPEG} -nostdin -hide_banner -loglevel error -y -filter_complex_script
                    ${work}/${name}.graph ${streams_${name}} -f mpeg -c:v mpeg1video -q:v 4 -g 15
                    -fflags +bitexact -flags +bitexact ${work}/${name}.MPG)
    list(APPEND generated_DATA ${work}/${name}.MPG)
  endforeach()
  RunAtOnce("making the movies" ${jobs})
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
