# Builds the demo's install folder from demo/src: each folder of src named like a data source
# (DATA, PXF, PXS, SE, BGM, VOICE) becomes an archive of that name packed by pelorus-data.
file(MAKE_DIRECTORY ${OUT})
foreach(source DATA PXF PXS SE BGM VOICE)
  file(MAKE_DIRECTORY ${OUT}/${source})
endforeach()
file(TOUCH ${OUT}/.stamp)
