# The layer list of cmake/FolderLayers.txt: one entry a layer, its folders separated by spaces.
function(velmora_read_layers file out)
  file(STRINGS ${file} _lines REGEX "^[a-z]")
  set(${out} ${_lines} PARENT_SCOPE)
endfunction()
